/*
 * Resolves asset paths to sprites through one cache shared by the whole process. Find answers from
 * the cache first, then asks the resolver and stores the outcome, hit or miss. Register puts
 * entries straight into that cache, while SetResolver and Clear empty it. Each of these three
 * raises the generation, which tells holders of Find pointers to look them up again.
 */
#include "engine/ui/Sprite.h"

#include <map>
#include <memory>

#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct SpriteLibraryState {
    SpriteLibrary::Resolver resolver;
    // Null entries remember misses so that each is logged once.
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> cache;
    uint64_t generation = 1;
};

SpriteLibraryState& SpriteState() {
    static SpriteLibraryState s;
    return s;
}

}  // namespace

const Sprite* SpriteLibrary::Find(const std::string& path) {
    if (path.empty()) return nullptr;
    SpriteLibraryState& st = SpriteState();
    auto it = st.cache.find(path);
    if (it != st.cache.end()) return it->second.get();
    std::unique_ptr<Sprite> found;
    // With no resolver set, a non-empty path yields a sprite whose size stays unknown.
    if (!st.resolver) {
        found = std::make_unique<Sprite>();
        found->texture = path;
    } else if (std::optional<Sprite> s = st.resolver(path)) {
        found = std::make_unique<Sprite>(std::move(*s));
    } else {
        spdlog::error("sprite '{}' not found; drawn without it", path);
    }
    // Taken before the move below; the sprite lives on the heap, so later insertions leave the
    // pointer valid.
    const Sprite* raw = found.get();
    st.cache.emplace(path, std::move(found));
    return raw;
}

void SpriteLibrary::Register(const std::string& path, Sprite sprite) {
    SpriteLibraryState& st = SpriteState();
    // Replaces a remembered miss as well as an earlier sprite, whose pointers end here.
    st.cache[path] = std::make_unique<Sprite>(std::move(sprite));
    ++st.generation;
}

void SpriteLibrary::SetResolver(Resolver resolver) {
    SpriteLibraryState& st = SpriteState();
    st.resolver = std::move(resolver);
    // Registered sprites go too, so register them after setting the resolver or asset root.
    st.cache.clear();
    ++st.generation;
}

void SpriteLibrary::SetAssetRoot(const std::filesystem::path& root) { SetResolver(FileResolver(root)); }

std::optional<Vector2> SpriteLibrary::ReadPictureSize(const std::filesystem::path& file) {
    int w = 0, h = 0, comp = 0;
    if (!stbi_info(file.string().c_str(), &w, &h, &comp)) return std::nullopt;
    return Vector2{static_cast<float>(w), static_cast<float>(h)};
}

SpriteLibrary::Resolver SpriteLibrary::FileResolver(std::filesystem::path root) {
    return [root = std::move(root)](const std::string& path) -> std::optional<Sprite> {
        // Asset paths are relative; anything that climbs out of the folder is refused.
        std::filesystem::path rel(path);
        // Joining an absolute path to root would discard root.
        if (rel.is_absolute()) return std::nullopt;
        for (const auto& part : rel)
            if (part == "..") return std::nullopt;
        static const char* kExtensions[] = {"", ".png", ".jpg", ".jpeg"};
        for (const char* ext : kExtensions) {
            // "sprite/coin" is tried as it stands, then as "sprite/coin.png" and so on; the first
            // file with a readable header wins.
            std::filesystem::path file = root / (path + ext);
            // The error_code overload reports file system errors as "not a file" instead of
            // throwing.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            std::optional<Vector2> size = ReadPictureSize(file);
            if (!size) continue;
            Sprite s;
            s.texture = path;
            s.pixelSize = *size;
            return s;
        }
        return std::nullopt;
    };
}

void SpriteLibrary::Clear() {
    SpriteLibraryState& st = SpriteState();
    st.cache.clear();
    ++st.generation;
}

uint64_t SpriteLibrary::generation() { return SpriteState().generation; }

}  // namespace engine
