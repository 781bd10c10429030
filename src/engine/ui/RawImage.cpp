/*
 * Hands the mesh builder one quad covering the component's rectangle; its texture comes from a
 * cached library lookup, and without a usable one the quad goes out with an empty texture.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/Reflection.h"
#include "engine/ui/UIMeshBuilder.h"

namespace engine {

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Property<std::string>(
         "texture", [](const RawImage& i) { return i.texture(); },
         [](RawImage& i, const std::string& v) { i.SetTexture(v); })
        .Field("uvRect", &RawImage::uvRect_);
}

void RawImage::Populate(UIMeshBuilder& mb) {
    UITexture tex;
    if (!texture_.empty()) {
        // A failed lookup is cached too, so a missing texture is searched for again only after the
        // path or library generation changes.
        if (resolvedGeneration_ != SpriteLibrary::generation() || resolvedPath_ != texture_) {
            resolved_ = SpriteLibrary::Find(texture_);
            resolvedPath_ = texture_;
            resolvedGeneration_ = SpriteLibrary::generation();
        }
        if (resolved_) {
            tex.kind = UITextureKind::Asset;
            tex.asset = resolved_->texture;
        }
    }
    mb.AddQuad(mb.rect(), {uvRect_.x, uvRect_.y, uvRect_.z, uvRect_.w}, drawColor(), tex);
}

}  // namespace engine
