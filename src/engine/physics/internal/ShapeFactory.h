// Builds Bullet shapes for colliders at a given lossy scale. Meshes are
// prepared once per Mesh (triangle tree, hull points) and shared by every
// collider that uses them; a prepared mesh lives while some shape uses it.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

namespace engine {
class Collider;
}

namespace engine::physics_internal {

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const void> data;  // keeps mesh data alive while the shape is
    const Mesh* mesh = nullptr;
    float innerRadius = 0;
    float volume = 0;
    bool concave = false;
};

class ShapeFactory {
public:
    // `movable`: the shape goes on a dynamic body, which cannot take a
    // triangle mesh (a hull is made instead).
    BuiltShape Build(const Collider& collider, const Vector3& lossyScale, bool movable);

private:
    struct MeshData;
    std::shared_ptr<MeshData> Prepare(const SharedMesh& mesh);

    std::unordered_map<const Mesh*, std::weak_ptr<MeshData>> meshes_;
};

}  // namespace engine::physics_internal
