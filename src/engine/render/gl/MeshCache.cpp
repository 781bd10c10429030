/*
 * Packs meshes into interleaved vertex buffers and keeps them by mesh address. Get is the way in:
 * it finds or adds the entry, checks that it still belongs to the same mesh, and calls Upload if
 * the version differs or there are no buffers yet. Collect and the destructor hand the GL objects
 * back through Release.
 */
#include "engine/render/gl/MeshCache.h"

#include <cstring>
#include <vector>

namespace engine::gl {

namespace {
// Laid out as the GPU reads it, 12 + 12 + 8 + 4 = 36 bytes; Upload takes stride and offsets from
// here.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

MeshCache::~MeshCache() {
    for (auto& [k, g] : meshes_) Release(g);
}

void MeshCache::Release(GpuMesh& g) {
    if (g.vao) api_.DeleteVertexArrays(1, &g.vao);
    if (g.vbo) api_.DeleteBuffers(1, &g.vbo);
    if (g.ibo) api_.DeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}

void MeshCache::Upload(const Mesh& m, GpuMesh& g) {
    std::vector<Vertex> v(m.vertexCount());
    // Colours count only when there is one per vertex; otherwise all vertices stay white. Missing
    // normals point up and missing UVs are zero.
    const bool hasColors = m.colors.size() == m.vertexCount();
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector3& p = m.positions[i];
        Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::Up();
        Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2{};
        v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {255, 255, 255, 255}};
        if (hasColors) {
            const Color& c = m.colors[i];
            v[i].color[0] = Channel(c.r);
            v[i].color[1] = Channel(c.g);
            v[i].color[2] = Channel(c.b);
            v[i].color[3] = Channel(c.a);
        }
    }
    if (!g.vao) {
        api_.GenVertexArrays(1, &g.vao);
        api_.GenBuffers(1, &g.vbo);
        api_.GenBuffers(1, &g.ibo);
    }
    // Bound first, since the vertex array records the index buffer and attribute pointers set
    // while it is bound.
    api_.BindVertexArray(g.vao);
    api_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    api_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    api_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                    m.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    api_.EnableVertexAttribArray(0);
    api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    api_.EnableVertexAttribArray(1);
    api_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    api_.EnableVertexAttribArray(2);
    api_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    api_.EnableVertexAttribArray(3);
    api_.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    api_.BindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(m.indices.size());
    g.version = m.version();
}

const GpuMesh* MeshCache::Get(const SharedMesh& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    // Map elements don't move when others are added, so returned pointers last until Collect
    // erases the entry.
    GpuMesh& g = meshes_[mesh.get()];
    // An address can come back for a new mesh after the old one was freed.
    if (g.owner.lock() != mesh) {
        g.owner = mesh;
        g.version = 0;
    }
    if (g.version != mesh->version() || !g.vao) Upload(*mesh, g);
    return &g;
}

void MeshCache::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            Release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::gl
