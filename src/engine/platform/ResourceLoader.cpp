/*
 * Finds asset files under one root folder, reads them and turns their bytes into shared objects
 * through a loader chosen by type, caching the results by type and requested path. A synchronous
 * load does all of this in the calling thread. An asynchronous one leaves finding and reading to a
 * single worker, while PumpCompleted() parses, caches and runs the callbacks, so none run until it
 * is called. The mutex covers only the job queue, the finished list and the stop flag; the cache,
 * loader table and waiting callbacks have no lock and must stay with one thread.
 */
#include "engine/platform/ResourceLoader.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/RelativePath.h"

namespace engine {
namespace {

// The error_code overload makes a missing or unreadable path count as "no file" instead of
// throwing.
bool IsRegularFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

ResourceLoader::ResourceLoader() { RegisterBuiltIns(); }

ResourceLoader::ResourceLoader(std::filesystem::path root) : root_(std::move(root)), rootResolved_(true) {
    RegisterBuiltIns();
}

// Destroying a thread that is still joinable would terminate the program. Callbacks still waiting
// at this point are dropped without being called.
ResourceLoader::~ResourceLoader() { StopWorker(); }

ResourceLoader& ResourceLoader::Instance() {
    static ResourceLoader loader;
    return loader;
}

// The order of extensions is the order of search: with both "a.txt" and "a.json" present, "a"
// loaded as a string gives "a.txt" and loaded as JSON gives "a.json".
void ResourceLoader::RegisterBuiltIns() {
    RegisterType<Bytes>(
        [](const AssetSource& src) { return std::make_shared<Bytes>(src.bytes.begin(), src.bytes.end()); },
        {".bytes"});
    RegisterType<std::string>(
        [](const AssetSource& src) {
            return std::make_shared<std::string>(reinterpret_cast<const char*>(src.bytes.data()), src.bytes.size());
        },
        {".txt", ".json", ".bytes"});
    // Invalid JSON throws here; Parse() catches it and turns it into a logged null.
    RegisterType<nlohmann::json>(
        [](const AssetSource& src) { return std::make_shared<nlohmann::json>(nlohmann::json::parse(src.bytes)); },
        {".json"});
}

void ResourceLoader::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    rootResolved_ = true;
    // Cache keys hold the path but not the root, so entries from the old root would otherwise
    // answer for files in the new one.
    cache_.clear();
}

const std::filesystem::path& ResourceLoader::root() {
    if (!rootResolved_) {
        root_ = DefaultRoot();
        rootResolved_ = true;
        spdlog::debug("assets from {}", root_.string());
    }
    return root_;
}

// The first match wins: the environment variable (taken without checking that the folder exists),
// the folder fixed at build time if it is there, "assets" beside the executable, then "assets" in
// the working directory.
std::filesystem::path ResourceLoader::DefaultRoot() {
    if (const char* env = std::getenv("CUPDROP_ASSETS"); env && *env) return env;
#ifdef CUPDROP_ASSET_DIR
    {
        std::error_code ec;
        // A build moved elsewhere (an installed copy) no longer finds its source tree.
        if (std::filesystem::is_directory(CUPDROP_ASSET_DIR, ec)) return CUPDROP_ASSET_DIR;
    }
#endif
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path() / "assets";
    return "assets";
}

bool ResourceLoader::IsSafePath(std::string_view path) { return IsConfinedRelativePath(path); }

const std::vector<std::string>& ResourceLoader::CommonExtensions() {
    static const std::vector<std::string> extensions = {".bytes", ".json", ".txt", ".png",
                                                        ".jpg",   ".ogg",  ".wav", ".ttf"};
    return extensions;
}

// Uses nothing but its arguments and a constant list, which lets the worker call it without the
// lock. The path must have passed IsSafePath() already, because joining an absolute path would
// discard the root.
std::optional<std::filesystem::path> ResourceLoader::FindIn(const std::filesystem::path& root, std::string_view path,
                                                            const std::vector<std::string>& typeExtensions) {
    std::filesystem::path exact = root / std::filesystem::path(path);
    if (IsRegularFile(exact)) return exact;
    for (const auto* list : {&typeExtensions, &CommonExtensions()})
        for (const std::string& ext : *list) {
            // The extension is appended, not substituted: "level.1" with ".json" tries
            // "level.1.json".
            std::filesystem::path candidate = root / std::filesystem::path(std::string(path) + ext);
            if (IsRegularFile(candidate)) return candidate;
        }
    return std::nullopt;
}

std::optional<std::filesystem::path> ResourceLoader::Find(std::string_view path,
                                                          const std::vector<std::string>& typeExtensions) {
    if (!IsSafePath(path)) return std::nullopt;
    return FindIn(root(), path, typeExtensions);
}

std::optional<ResourceLoader::Bytes> ResourceLoader::ReadFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg() gives -1 when the size cannot be determined, and that must not reach the cast to
    // size_t.
    if (size < 0) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    Bytes bytes(static_cast<size_t>(size));
    // An empty file skips the read and yields empty bytes, which is a success; a file that turns
    // out shorter than measured is an error.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return bytes;
}

// Bypasses the cache, so each call reads the file again.
std::optional<ResourceLoader::Bytes> ResourceLoader::LoadBytes(std::string_view path) {
    if (!IsSafePath(path)) {
        spdlog::error("resource \"{}\": refused, asset paths stay inside the asset folder", path);
        return std::nullopt;
    }
    auto file = FindIn(root(), path, {});
    if (!file) {
        spdlog::error("resource {}: not found under {}", path, root().string());
        return std::nullopt;
    }
    std::string error;
    auto bytes = ReadFile(*file, error);
    if (!bytes) spdlog::error("resource {}: {}", path, error);
    return bytes;
}

std::optional<std::string> ResourceLoader::LoadText(std::string_view path) {
    auto bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// The search goes through LoadBytes(), which knows no preferred extension: with "a.bytes" and
// "a.json" both present, "a" reads "a.bytes", as the common list has it first.
std::optional<nlohmann::json> ResourceLoader::LoadJson(std::string_view path) {
    auto bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    try {
        return nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception& e) {
        spdlog::error("resource {}: invalid JSON: {}", path, e.what());
        return std::nullopt;
    }
}

void ResourceLoader::RegisterErased(std::type_index type, TypeEntry entry) { types_[type] = std::move(entry); }

std::shared_ptr<void> ResourceLoader::Parse(const TypeEntry& entry, std::string_view path,
                                            const std::filesystem::path& file, const Bytes& bytes) {
    try {
        // The source only views the bytes, which the caller frees afterwards, so a loader must
        // copy whatever it keeps.
        AssetSource src{path, file, std::span<const std::uint8_t>(bytes), *this};
        std::shared_ptr<void> asset = entry.load(src);
        if (!asset) spdlog::error("resource {}: the {} loader gave nothing for {}", path, entry.name, file.string());
        return asset;
    } catch (const std::exception& e) {
        spdlog::error("resource {}: cannot load as {}: {}", path, entry.name, e.what());
        return nullptr;
    }
}

std::shared_ptr<void> ResourceLoader::LoadErased(std::type_index type, std::string_view path) {
    if (!IsSafePath(path)) {
        spdlog::error("resource \"{}\": refused, asset paths stay inside the asset folder", path);
        return nullptr;
    }
    // The path is kept as requested, so "menu" and "menu.json" are separate entries even when they
    // lead to the same file.
    CacheKey key(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto entry = types_.find(type);
    if (entry == types_.end()) {
        spdlog::error("resource {}: no loader registered for {}", path, type.name());
        return nullptr;
    }
    auto file = FindIn(root(), path, entry->second.extensions);
    if (!file) {
        spdlog::error("resource {}: not found under {}", path, root().string());
        return nullptr;
    }
    std::string error;
    auto bytes = ReadFile(*file, error);
    if (!bytes) {
        spdlog::error("resource {}: {}", path, error);
        return nullptr;
    }
    std::shared_ptr<void> asset = Parse(entry->second, path, *file, *bytes);
    // Failures are not cached, so the next request tries the file again.
    if (asset) cache_[std::move(key)] = asset;
    return asset;
}

// The callback never runs inside this call: refusals and cache hits also wait in ready_ for the
// next PumpCompleted().
void ResourceLoader::LoadAsyncErased(std::type_index type, std::string_view path, Callback done) {
    if (!IsSafePath(path)) {
        spdlog::error("resource \"{}\": refused, asset paths stay inside the asset folder", path);
        ready_.push_back({std::move(done), nullptr});
        return;
    }
    CacheKey key(type, std::string(path));
    if (auto it = cache_.find(key); it != cache_.end()) {
        ready_.push_back({std::move(done), it->second});
        return;
    }
    auto entry = types_.find(type);
    if (entry == types_.end()) {
        spdlog::error("resource {}: no loader registered for {}", path, type.name());
        ready_.push_back({std::move(done), nullptr});
        return;
    }
    // A load already under way is joined: three requests for one key make one job and three
    // callbacks.
    if (auto it = inFlight_.find(key); it != inFlight_.end()) {
        it->second.push_back(std::move(done));
        return;
    }
    inFlight_[key].push_back(std::move(done));
    StartWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The job carries the root and extensions, so the worker never looks into root_ or types_.
        jobs_.push_back({key, root(), entry->second.extensions});
    }
    wake_.notify_one();
}

size_t ResourceLoader::PumpCompleted() {
    std::vector<Finished> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping keeps the lock short; parsing and callbacks then run without it, and the worker
        // can go on delivering.
        finished.swap(finished_);
    }
    std::vector<Ready> ready;
    // A callback may start another load, which appends to ready_; iterating over a separate list
    // keeps that safe and leaves the new entry for the next call.
    ready.swap(ready_);

    size_t calls = 0;
    auto call = [&calls](const Callback& done, const std::shared_ptr<void>& asset) {
        if (!done) return;
        // Counted before the call, so a callback that throws is included; an empty one is not.
        ++calls;
        // One failing callback must not lose the others' completions.
        try {
            done(asset);
        } catch (const std::exception& e) {
            spdlog::error("resource callback failed: {}", e.what());
        }
    };

    for (Ready& r : ready) call(r.done, r.asset);
    for (Finished& f : finished) {
        std::vector<Callback> waiting;
        if (auto it = inFlight_.find(f.key); it != inFlight_.end()) {
            waiting = std::move(it->second);
            // Removed before the callbacks run, so a request made from one of them starts afresh
            // or hits the cache.
            inFlight_.erase(it);
        }
        const std::string& path = f.key.second;
        std::shared_ptr<void> asset;
        if (auto cached = cache_.find(f.key); cached != cache_.end()) {
            // Loaded synchronously meanwhile: keep the one everyone already has.
            asset = cached->second;
        } else if (!f.file) {
            spdlog::error("resource {}: not found under {}", path, root().string());
        } else if (!f.bytes) {
            spdlog::error("resource {}: {}", path, f.error);
        } else if (auto entry = types_.find(f.key.first); entry != types_.end()) {
            asset = Parse(entry->second, path, *f.file, *f.bytes);
            if (asset) cache_[f.key] = asset;
        }
        for (const Callback& done : waiting) call(done, asset);
    }
    return calls;
}

// Counts callbacks, not files: three waiting on one file plus one cache hit give 4.
size_t ResourceLoader::pendingLoads() const {
    size_t waiting = 0;
    for (const auto& [key, callbacks] : inFlight_) waiting += callbacks.size();
    return waiting + ready_.size();
}

// The type comes first in the key, so the whole cache is walked to drop the path under every type.
// Whoever still holds the asset keeps it alive.
void ResourceLoader::Unload(std::string_view path) {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->first.second == path)
            it = cache_.erase(it);
        else
            ++it;
    }
}

void ResourceLoader::Clear() { cache_.clear(); }

void ResourceLoader::StartWorker() {
    if (worker_.joinable()) return;
    worker_ = std::thread([this] { WorkerLoop(); });
}

void ResourceLoader::StopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. A read in progress still finishes before the join returns.
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ResourceLoader::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition also covers a job queued before the worker began to wait, when the
        // notification reached nobody.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Disk access happens unlocked, so queuing and pumping never wait for a read.
        lock.unlock();

        Finished done{std::move(job.key), std::nullopt, std::nullopt, {}};
        // The key has been moved into the result, so the path is taken from there. No file means
        // not found; a file without bytes means the read failed, and PumpCompleted() logs the two
        // differently.
        done.file = FindIn(job.root, done.key.second, job.extensions);
        if (done.file) done.bytes = ReadFile(*done.file, done.error);

        lock.lock();
        finished_.push_back(std::move(done));
    }
}

}  // namespace engine
