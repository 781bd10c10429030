// Packaged resources under the asset folder ("Config/", "prefab/Model/",
// "Image/Model/", "sprite/", "Sound/", ...), addressed by relative path.
//
// The asset folder is the one given to SetRoot(), else $CUPDROP_ASSETS, else
// the source tree's assets/ this build was made from (when it still exists),
// else "assets" next to the executable.
//
// A path names a file in one of these ways, tried in this order:
//   1. the path exactly as given ("Config/ShopData.bytes");
//   2. the path plus each extension the asset type registered, in order;
//   3. the path plus each of CommonExtensions(), in order
//      (".bytes", ".json", ".txt", ".png", ".jpg", ".ogg", ".wav", ".ttf").
// So "Config/ShopData" finds "Config/ShopData.bytes".
//
// Typed assets go through a loader function registered per type; they are
// cached by (type, path) until Unload or Clear. Byte arrays, text and JSON are
// registered from the start.
//
// Missing or unreadable assets, refused paths and loader failures are logged at
// error level and give a null result; nothing throws to the caller.
//
// Main thread only, except for the internal reader thread of LoadAsync.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class ResourceLoader;

// What a type's loader gets: the asset path as asked for, the file it names,
// its bytes (valid only during the call), and the loader itself for assets
// that pull in others.
struct AssetSource {
    std::string_view path;
    const std::filesystem::path& file;
    std::span<const std::uint8_t> bytes;
    ResourceLoader& loader;
};

class ResourceLoader {
public:
    using Bytes = std::vector<std::uint8_t>;
    template <class T>
    using TypeLoader = std::function<std::shared_ptr<T>(const AssetSource&)>;

    // The asset folder is looked up at first use.
    ResourceLoader();
    explicit ResourceLoader(std::filesystem::path root);
    // Stops the reader thread; background loads still under way never call back.
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Process-wide loader game code uses.
    static ResourceLoader& Instance();

    // Empties the cache: what it holds came from the old folder.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root();
    // $CUPDROP_ASSETS, the build's asset folder, or "assets" next to the executable.
    static std::filesystem::path DefaultRoot();

    static bool IsSafePath(std::string_view path);
    static const std::vector<std::string>& CommonExtensions();
    // The file `path` names (see the order above), or none. `typeExtensions` go first.
    std::optional<std::filesystem::path> Find(std::string_view path,
                                              const std::vector<std::string>& typeExtensions = {});

    // Uncached reads.
    std::optional<Bytes> LoadBytes(std::string_view path);
    std::optional<std::string> LoadText(std::string_view path);
    std::optional<nlohmann::json> LoadJson(std::string_view path);

    // Replaces the loader of T. `extensions` (with the dot) are tried before
    // the common ones. A loader reports failure by throwing (the message should
    // name the place) or by returning null.
    template <class T>
    void RegisterType(TypeLoader<T> loader, std::vector<std::string> extensions = {}) {
        TypeEntry entry;
        entry.name = typeid(T).name();
        entry.extensions = std::move(extensions);
        entry.load = [fn = std::move(loader)](const AssetSource& src) -> std::shared_ptr<void> { return fn(src); };
        RegisterErased(typeid(T), std::move(entry));
    }
    template <class T>
    bool IsRegistered() const {
        return types_.count(typeid(T)) > 0;
    }

    // The asset of type T at `path`, from the cache or loaded now; null when missing.
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }

    // Reads the file on the reader thread; the next PumpCompleted() after the
    // read finishes parses it and calls `done` (with null on failure). `done`
    // is never called from inside LoadAsync, even for a cached asset. Several
    // requests for the same asset while one is under way share one read.
    template <class T>
    void LoadAsync(std::string_view path, std::function<void(std::shared_ptr<T>)> done) {
        Callback erased;
        if (done)
            erased = [fn = std::move(done)](const std::shared_ptr<void>& asset) {
                fn(std::static_pointer_cast<T>(asset));
            };
        LoadAsyncErased(typeid(T), path, std::move(erased));
    }

    // Runs the completions of background loads that have finished. The frame
    // loop calls it once per frame; returns the number of callbacks run.
    size_t PumpCompleted();
    // Background loads not yet handed back.
    size_t pendingLoads() const;

    template <class T>
    bool IsCached(std::string_view path) const {
        return cache_.count(CacheKey(typeid(T), std::string(path))) > 0;
    }
    template <class T>
    void Unload(std::string_view path) {
        cache_.erase(CacheKey(typeid(T), std::string(path)));
    }
    // Every type cached at `path`.
    void Unload(std::string_view path);
    void Clear();
    size_t cachedCount() const { return cache_.size(); }

private:
    using CacheKey = std::pair<std::type_index, std::string>;
    using Callback = std::function<void(const std::shared_ptr<void>&)>;

    struct TypeEntry {
        std::string name;
        std::vector<std::string> extensions;
        std::function<std::shared_ptr<void>(const AssetSource&)> load;
    };
    struct Job {
        CacheKey key;
        std::filesystem::path root;
        std::vector<std::string> extensions;
    };
    struct Finished {
        CacheKey key;
        std::optional<std::filesystem::path> file;
        std::optional<Bytes> bytes;
        std::string error;
    };
    struct Ready {
        Callback done;
        std::shared_ptr<void> asset;
    };

    void RegisterErased(std::type_index type, TypeEntry entry);
    std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path);
    void LoadAsyncErased(std::type_index type, std::string_view path, Callback done);
    std::shared_ptr<void> Parse(const TypeEntry& entry, std::string_view path, const std::filesystem::path& file,
                                const Bytes& bytes);
    void RegisterBuiltIns();
    void StartWorker();
    void WorkerLoop();
    void StopWorker();

    static std::optional<std::filesystem::path> FindIn(const std::filesystem::path& root, std::string_view path,
                                                       const std::vector<std::string>& typeExtensions);
    static std::optional<Bytes> ReadFile(const std::filesystem::path& file, std::string& error);

    std::filesystem::path root_;
    bool rootResolved_ = false;
    std::map<std::type_index, TypeEntry> types_;
    std::map<CacheKey, std::shared_ptr<void>> cache_;
    // Background loads under way, with everyone waiting for each.
    std::map<CacheKey, std::vector<Callback>> inFlight_;
    // Answers known at request time (cache hits, refusals), handed out at the next pump.
    std::vector<Ready> ready_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Finished> finished_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
