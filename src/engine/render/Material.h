// Material: how a mesh surface looks. Colours are straight alpha; `transparent`
// turns on alpha blending (drawn after the opaque meshes, back to front).
// Renderers hold materials by shared handle, so code that took a renderer's
// materials changes what that renderer draws; copying an object gives the copy
// materials of its own.
//
// In prefab JSON a material is an object, every key optional:
//   {"color": "#FFB3C7", "texture": "Image/stripes.png", "textureOffset": [0, 0],
//    "textureScale": [1, 1], "transparent": false, "glossiness": 0.8,
//    "unlit": false, "doubleSided": false}
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Material {
public:
    static constexpr const char* kMainTex = "_MainTex";

    Color color = Color::White();
    // Path under the renderer's asset root; empty for none.
    std::string texture;
    // Offset and tiling of the main texture's coordinates (origin bottom-left).
    Vector2 textureOffset{0, 0};
    Vector2 textureScale{1, 1};
    bool transparent = false;
    // 0: matte; 1: a small, bright highlight (the balls).
    float glossiness = 0.2f;
    // Colour (and texture) only, no lighting: backgrounds and flat shapes.
    bool unlit = false;
    // Both sides drawn, lit from the side that faces the camera.
    bool doubleSided = false;

    // By texture property name; "_MainTex" is the texture drawn, others are
    // kept for code that sets them.
    void SetTextureOffset(const std::string& property, const Vector2& offset);
    Vector2 GetTextureOffset(const std::string& property) const;

    bool operator==(const Material& o) const;

    Json ToJson() const;
    // Fills from a JSON object; unknown keys and mistyped values fail through ctx.
    void FromJson(const Json& j, LoadContext& ctx);

private:
    std::map<std::string, Vector2> otherOffsets_;
};

using MaterialPtr = std::shared_ptr<Material>;

template <>
struct FieldTraits<MaterialPtr> {
    static Json ToJson(const MaterialPtr& m) { return m ? m->ToJson() : Json(nullptr); }
    static void FromJson(MaterialPtr& m, const Json& j, LoadContext& ctx);
    static void Copy(MaterialPtr& dst, const MaterialPtr& src, const CopyContext&) {
        dst = src ? std::make_shared<Material>(*src) : nullptr;
    }
};

}  // namespace engine
