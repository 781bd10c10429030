// MeshCache: GPU buffers of the meshes being drawn, made on first draw and
// remade when a mesh's version changes; freed once the mesh itself is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Mesh.h"
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> owner;
};

class MeshCache {
public:
    explicit MeshCache(const Api& api) : api_(api) {}
    ~MeshCache();

    const GpuMesh* Get(const SharedMesh& mesh);
    // Frees buffers of meshes that no longer exist.
    void Collect();
    size_t size() const { return meshes_.size(); }

private:
    void Upload(const Mesh& m, GpuMesh& g);
    void Release(GpuMesh& g);

    const Api& api_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
};

}  // namespace engine::gl
