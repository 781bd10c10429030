// Sprite: a picture for the UI: the texture that holds it (an asset path the
// renderer loads), the part of that texture it covers, and its size in pixels.
//
// SpriteLibrary finds sprites by asset path ("sprite/coin"): sprites that were
// registered (atlas entries, generated pictures) first, then the resolver. The
// default resolver, once given an asset folder, looks for the file with the
// usual picture extensions and reads its size from the file header; without an
// asset folder a path is taken on trust with an unknown size. A path that
// cannot be found is logged once at error level and yields no sprite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

struct Sprite {
    std::string texture;          // asset path of the texture
    Rect uv{0, 0, 1, 1};          // covered part, 0..1, origin at the texture's first row
    Vector2 pixelSize;            // (0, 0) when unknown
};

class SpriteLibrary {
public:
    using Resolver = std::function<std::optional<Sprite>(const std::string& path)>;

    // The sprite at path, or null (logged once) when it does not exist. The
    // pointer stays valid until Clear().
    static const Sprite* Find(const std::string& path);
    static void Register(const std::string& path, Sprite sprite);
    // Replaces the resolver (and forgets what it found before).
    static void SetResolver(Resolver resolver);
    // Looks pictures up as files under root.
    static void SetAssetRoot(const std::filesystem::path& root);
    static Resolver FileResolver(std::filesystem::path root);
    // Pixel size of a picture file from its header; nullopt when unreadable.
    static std::optional<Vector2> ReadPictureSize(const std::filesystem::path& file);
    static void Clear();
    // Changes whenever earlier Find results may have gone stale.
    static uint64_t generation();
};

}  // namespace engine
