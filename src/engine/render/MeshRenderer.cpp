/*
 * Holds the materials for one drawable object, finds its mesh through the MeshFilter beside it,
 * and keeps the set of enabled renderers that other code reads through Enabled(). The set stores
 * the component's own address, so OnDisable has to run before the object goes away.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Never destroyed: components may leave it while statics are being torn down.
EnabledSet<MeshRenderer>& RendererSet() {
    static auto* s = new EnabledSet<MeshRenderer>();
    return *s;
}
}  // namespace

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("materials", &MeshRenderer::materials).Field("sortingOrder", &MeshRenderer::sortingOrder);
}

Material& MeshRenderer::material() {
    // An empty list and a null first slot both end with a fresh material in front; later slots
    // keep their places.
    if (materials.empty() || !materials.front()) {
        if (materials.empty()) materials.emplace_back();
        materials.front() = std::make_shared<Material>();
    }
    return *materials.front();
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
    if (materials.empty())
        materials.push_back(std::move(m));
    else
        materials.front() = std::move(m);
}

MeshFilter* MeshRenderer::meshFilter() const { return gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr; }

bool MeshRenderer::worldBounds(Bounds& out) const {
    MeshFilter* f = meshFilter();
    const Mesh* m = f ? f->mesh() : nullptr;
    // A mesh without vertices counts as no mesh, and out keeps its old value.
    if (!m || m->vertexCount() == 0) return false;
    out = m->bounds().Transformed(transform()->localToWorldMatrix());
    return true;
}

void MeshRenderer::OnEnable() { RendererSet().Add(this); }
void MeshRenderer::OnDisable() { RendererSet().Remove(this); }
const EnabledSet<MeshRenderer>& MeshRenderer::Enabled() { return RendererSet(); }

}  // namespace engine
