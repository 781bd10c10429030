// Decides which pairs of simulated objects the broadphase hands on:
//   - never two colliders of one Rigidbody;
//   - never layers the collision matrix keeps apart;
//   - a pair with a trigger needs a Rigidbody (kinematic or not) on one side;
//   - a solid pair needs a dynamic body on one side (static and kinematic
//     colliders pass through each other without a word).
#pragma once

#include <cstdint>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

class btCollisionObject;

namespace engine::physics_internal {

struct ObjectInfo {
    bool valid = false;
    bool dynamic = false;
    bool trigger = false;
    bool hasBody = false;
    bool empty = false;  // a Rigidbody without colliders
    const void* owner = nullptr;
    int layer = 0;
};

ObjectInfo Describe(const btCollisionObject* o);

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const uint32_t* layerMasks) : masks_(layerMasks) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const uint32_t* masks_;
};

}  // namespace engine::physics_internal
