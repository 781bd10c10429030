#include "engine/render/Bitmap.h"

#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

Color Bitmap::At(int x, int y) const {
    const uint8_t* p = Pixel(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::optional<Bitmap> Bitmap::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}

bool Bitmap::SavePng(const std::string& path) const {
    if (empty() || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // stb's own file writer ignores write errors; a full disk must not pass
    // for a written picture, so every write, the flush and the close count.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    struct Sink {
        std::FILE* file;
        bool ok = true;
    } sink{f};
    auto write = [](void* context, void* data, int size) {
        auto* s = static_cast<Sink*>(context);
        if (s->ok && size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), s->file) != static_cast<size_t>(size))
            s->ok = false;
    };
    bool ok = stbi_write_png_to_func(write, &sink, width, height, 4, rgba.data(), width * 4) != 0 && sink.ok;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace engine
