// MeshRenderer: draws the MeshFilter's mesh of the same object with its
// materials (one pass per material, as with several materials on one mesh).
//   {"type": "MeshRenderer", "materials": [{"color": "#7FD6FF", "glossiness": 0.9}]}
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/EnabledSet.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
    CUPDROP_COMPONENT(MeshRenderer)
public:
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    std::vector<MaterialPtr> materials;
    // Transparent renderers draw by this first (lower first), then back to front.
    int sortingOrder = 0;

    // The first material; one is made when there is none.
    Material& material();
    MaterialPtr sharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(MaterialPtr m);

    MeshFilter* meshFilter() const;
    // Bounds of the mesh in world space; false without a mesh.
    bool worldBounds(Bounds& out) const;

    void OnEnable() override;
    void OnDisable() override;

    // Renderers enabled in live scenes.
    static const EnabledSet<MeshRenderer>& Enabled();
};

}  // namespace engine
