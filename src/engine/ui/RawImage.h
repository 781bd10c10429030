// RawImage: a whole texture (or the uvRect part of it) stretched over the
// rectangle; with no texture it is a plain colour block, the usual backdrop.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine {

class RawImage : public Graphic {
    CUPDROP_COMPONENT(RawImage)
public:
    static void Reflect(TypeBuilder<RawImage>& t);

    const std::string& texture() const { return texture_; }
    void SetTexture(std::string assetPath) {
        texture_ = std::move(assetPath);
        resolvedGeneration_ = 0;
    }
    // x, y, width, height in 0..1; y from the texture's first row.
    const Vector4& uvRect() const { return uvRect_; }
    void SetUvRect(const Vector4& r) { uvRect_ = r; }

    void Populate(UIMeshBuilder& mb) override;

private:
    std::string texture_;
    Vector4 uvRect_{0, 0, 1, 1};
    mutable const Sprite* resolved_ = nullptr;
    mutable std::string resolvedPath_;
    mutable uint64_t resolvedGeneration_ = 0;
};

}  // namespace engine
