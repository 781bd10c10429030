/*
 * Turns asset paths, in-memory bitmaps and glyph pages into GL textures, and owns each of them
 * until it is replaced or the cache is destroyed. Get looks in the uploaded textures, then the
 * registered bitmaps, then on disk, and falls back to White so that callers have a texture to
 * bind. Register drops earlier uploads of its path, so the next Get sends the new picture.
 * GlyphPage works apart from this, comparing page versions to decide what to send. Uploads bind to
 * the active texture unit and leave that binding changed.
 */
#include "engine/render/gl/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/ui/GlyphAtlas.h"

namespace engine::gl {

TextureCache::TextureCache(const Api& api, std::filesystem::path assetRoot) : api_(api), root_(std::move(assetRoot)) {}

// Deletes GL objects, so the context must still be current and the Api object, held by reference,
// still alive.
TextureCache::~TextureCache() {
    Release(white_);
    for (auto& [k, t] : textures_) Release(t);
    for (auto& p : pages_) Release(p.tex);
}

// Resetting the struct makes a second Release of the same texture do nothing and marks it as not
// uploaded for the id checks elsewhere.
void TextureCache::Release(Texture& t) {
    if (t.id) api_.DeleteTextures(1, &t.id);
    t = {};
}

// Expects four bytes per pixel and width × height pixels. Works on a copy, so a registered bitmap
// keeps its straight alpha and can be uploaded again with the other wrap mode.
Texture TextureCache::Upload(const Bitmap& image, bool repeat) {
    std::vector<uint8_t> px(image.rgba);
    // Premultiplied texels filter without dark fringes at transparent edges.
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned a = px[i + 3];
        // Adding 127 rounds the division to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Alpha 255 leaves the colour unchanged, alpha 0 makes it black.
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>((px[i + c] * a + 127) / 255);
    }
    Texture t;
    t.width = image.width;
    t.height = image.height;
    api_.GenTextures(1, &t.id);
    api_.BindTexture(GL_TEXTURE_2D, t.id);
    api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The minifying filter below reads mip levels; without them the texture would be incomplete
    // and would not sample properly.
    api_.GenerateMipmap(GL_TEXTURE_2D);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

const Texture& TextureCache::White() {
    if (!white_.id) {
        Bitmap w;
        w.width = w.height = 1;
        w.rgba = {255, 255, 255, 255};
        white_ = Upload(w, true);
    }
    return white_;
}

std::string TextureCache::Resolve(const std::string& path) const {
    std::filesystem::path p = path;
    if (p.is_relative()) p = root_ / p;
    // Only a path without an extension is guessed at, in this order, so a .png wins over a .jpg of
    // the same name. If nothing matches, the bare path is returned and loading it reports the
    // failure.
    if (!p.has_extension() && !std::filesystem::exists(p)) {
        for (const char* ext : {".png", ".jpg", ".jpeg"}) {
            std::filesystem::path q = p;
            q += ext;
            if (std::filesystem::exists(q)) return q.string();
        }
    }
    return p.string();
}

const Texture& TextureCache::Get(const std::string& path, bool repeat) {
    if (path.empty()) return White();
    // Wrap mode is state of the GL texture, so one path used both ways is uploaded twice, under
    // "#r" and "#c".
    std::string key = path + (repeat ? "#r" : "#c");
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    if (auto r = registered_.find(path); r != registered_.end())
        return textures_[key] = Upload(r->second, repeat);
    // Checked after the registered bitmaps and keyed by bare path, so one failed read stops
    // further disk access for both wrap modes until Register clears it.
    if (failed_.count(path)) return White();
    std::string file = Resolve(path);
    std::optional<Bitmap> img = Bitmap::Load(file);
    if (!img) {
        failed_.insert(path);
        spdlog::error("render: cannot read texture {}", file);
        return White();
    }
    return textures_[key] = Upload(*img, repeat);
}

void TextureCache::Register(const std::string& path, const Bitmap& image) {
    registered_[path] = image;
    failed_.erase(path);
    for (const char* suffix : {"#r", "#c"})
        if (auto it = textures_.find(path + suffix); it != textures_.end()) {
            // The GL texture is deleted here, so references and ids obtained from Get for this
            // path must not be kept across a Register.
            Release(it->second);
            textures_.erase(it);
        }
}

const Texture& TextureCache::GlyphPage(const GlyphAtlas& atlas, size_t index) {
    if (index >= atlas.pageCount()) return White();
    // Growing the vector can move its elements, so a returned reference is good only until the
    // next GlyphPage call. UIPass reads the id at once.
    if (pages_.size() <= index) pages_.resize(index + 1);
    const engine::GlyphPage& src = atlas.page(index);
    Page& p = pages_[index];
    if (p.version == src.version && p.tex.id) return p.tex;
    api_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new or resized page needs fresh storage and is sent whole; otherwise the existing storage
    // is updated in place.
    if (!p.tex.id || p.tex.width != src.width || p.tex.height != src.height) {
        Release(p.tex);
        p.tex.width = src.width;
        p.tex.height = src.height;
        api_.GenTextures(1, &p.tex.id);
        api_.BindTexture(GL_TEXTURE_2D, p.tex.id);
        api_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, src.width, src.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                        src.pixels.data());
        api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        api_.BindTexture(GL_TEXTURE_2D, p.tex.id);
        // The dirty region covers every write since it was last cleared, so
        // re-sending it is always enough; without one, send the whole page.
        int x0 = 0, y0 = 0, x1 = src.width, y1 = src.height;
        if (src.dirty) {
            x0 = std::max(src.dirtyX0, 0);
            y0 = std::max(src.dirtyY0, 0);
            x1 = std::min(src.dirtyX1, src.width);
            y1 = std::min(src.dirtyY1, src.height);
        }
        if (x1 > x0 && y1 > y0) {
            // These settings let GL pick a rectangle out of the full page. For x 10 to 20 and y 5
            // to 8 on a page 512 wide, it starts at byte 5 × 512 + 10 = 2570, reads 10 bytes and
            // steps 512 to the next row.
            api_.PixelStorei(GL_UNPACK_ROW_LENGTH, src.width);
            api_.PixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
            api_.PixelStorei(GL_UNPACK_SKIP_ROWS, y0);
            api_.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                               src.pixels.data());
            // Unpack state is global to the context; left set, it would skew the next Upload.
            api_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            api_.PixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            api_.PixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        }
    }
    p.version = src.version;
    return p.tex;
}

}  // namespace engine::gl
