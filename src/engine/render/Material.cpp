/*
 * Stores a material's texture offsets, compares materials, and converts them to and from JSON. The
 * main texture's offset lives in textureOffset, those of other properties in a map. Loading
 * through FieldTraits starts from a fresh Material, which FromJson fills key by key, reporting
 * problems through the LoadContext.
 */
#include "engine/render/Material.h"

namespace engine {

void Material::SetTextureOffset(const std::string& property, const Vector2& offset) {
    // An empty name means the main texture, here and in GetTextureOffset, so both spellings reach
    // the same field.
    if (property.empty() || property == kMainTex)
        textureOffset = offset;
    else
        otherOffsets_[property] = offset;
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
    if (property.empty() || property == kMainTex) return textureOffset;
    auto it = otherOffsets_.find(property);
    // A property never set gives the default offset and adds no entry; an added one would make
    // operator== see a difference.
    return it == otherOffsets_.end() ? Vector2{} : it->second;
}

bool Material::operator==(const Material& o) const {
    return color == o.color && texture == o.texture && textureOffset == o.textureOffset &&
           textureScale == o.textureScale && transparent == o.transparent && glossiness == o.glossiness &&
           unlit == o.unlit && doubleSided == o.doubleSided && otherOffsets_ == o.otherOffsets_;
}

Json Material::ToJson() const {
    Json j = Json::object();
    j["color"] = FieldTraits<Color>::ToJson(color);
    j["texture"] = texture;
    j["textureOffset"] = FieldTraits<Vector2>::ToJson(textureOffset);
    j["textureScale"] = FieldTraits<Vector2>::ToJson(textureScale);
    j["transparent"] = transparent;
    j["glossiness"] = glossiness;
    j["unlit"] = unlit;
    j["doubleSided"] = doubleSided;
    return j;
}

void Material::FromJson(const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a material object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        ctx.Push(k);
        if (k == "color")
            FieldTraits<Color>::FromJson(color, *it, ctx);
        else if (k == "texture")
            FieldTraits<std::string>::FromJson(texture, *it, ctx);
        else if (k == "textureOffset")
            FieldTraits<Vector2>::FromJson(textureOffset, *it, ctx);
        else if (k == "textureScale")
            FieldTraits<Vector2>::FromJson(textureScale, *it, ctx);
        else if (k == "transparent")
            FieldTraits<bool>::FromJson(transparent, *it, ctx);
        else if (k == "glossiness")
            FieldTraits<float>::FromJson(glossiness, *it, ctx);
        else if (k == "unlit")
            FieldTraits<bool>::FromJson(unlit, *it, ctx);
        else if (k == "doubleSided")
            FieldTraits<bool>::FromJson(doubleSided, *it, ctx);
        else
            ctx.Fail("unknown material key '" + k + "'");
        ctx.Pop();
    }
    // Done after the loop, when texture holds its final path. An empty path is not reported, and
    // onAsset may be unset.
    if (!texture.empty() && ctx.onAsset) ctx.onAsset("Texture", texture);
}

void FieldTraits<MaterialPtr>::FromJson(MaterialPtr& m, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        m = nullptr;
        return;
    }
    // A new object rather than the old one refilled: other holders of the old handle see no
    // change, and keys absent from j keep the class defaults.
    auto mat = std::make_shared<Material>();
    mat->FromJson(j, ctx);
    m = std::move(mat);
}

}  // namespace engine
