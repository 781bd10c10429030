// TextureCache: textures by asset path, loaded on first use with stb_image
// and stored premultiplied; pictures registered from memory take precedence
// over files. Glyph pages of the UI's atlas are uploaded when they change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Bitmap.h"
#include "engine/render/gl/GlApi.h"

namespace engine {
class GlyphAtlas;
}

namespace engine::gl {

struct Texture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
};

class TextureCache {
public:
    TextureCache(const Api& api, std::filesystem::path assetRoot);
    ~TextureCache();

    // A 1×1 white texture, for untextured draws.
    const Texture& White();
    // The texture at `path` (wrapping for meshes, clamped for the UI); the
    // white texture when it cannot be read (logged once per path).
    const Texture& Get(const std::string& path, bool repeat);
    // Pictures made in memory, found by `path` before any file.
    void Register(const std::string& path, const Bitmap& image);
    // The texture of a glyph page, uploading what changed since last time.
    const Texture& GlyphPage(const GlyphAtlas& atlas, size_t page);

    std::string Resolve(const std::string& path) const;
    size_t loadedCount() const { return textures_.size(); }

private:
    Texture Upload(const Bitmap& image, bool repeat);
    void Release(Texture& t);

    const Api& api_;
    std::filesystem::path root_;
    Texture white_;
    std::map<std::string, Texture> textures_;  // key: path + wrap mode
    std::map<std::string, Bitmap> registered_;
    std::set<std::string> failed_;
    struct Page {
        Texture tex;
        uint64_t version = ~0ull;
    };
    std::vector<Page> pages_;
};

}  // namespace engine::gl
