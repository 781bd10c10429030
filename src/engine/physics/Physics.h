// The physics queries and settings of the running scene's world, for code that
// has no world at hand (the pointer, game pieces). With no physics world every
// query finds nothing and settings are ignored.
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class PhysicsWorld;

// Whether a query sees trigger colliders; UseGlobal follows queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
public:
    static constexpr int kLayerCount = 32;
    // Colliders on this layer are skipped by the default raycast mask.
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = ~0;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Nearest hit along the ray (direction need not be normalised).
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hit as the pointer's ray sees the world: what Raycast sees
    // plus the pointer-only colliders (press areas). An ordinary collider wins
    // a tie (within a millimetre), so a part flush with a press area's face is
    // still the one named.
    static std::optional<RaycastHit> PointerRaycast(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance = kInfinity,
                                                    int layerMask = kDefaultRaycastLayers);
    // Every collider the ray crosses, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere, in the order they were enabled.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Default (0, -9.81, 0).
    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    // Default true.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);
    // The collision matrix: colliders on layers a and b pass through each other
    // and raise no callbacks.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Pushes transform changes made since the last step to the world now
    // (queries do this themselves).
    static void SyncTransforms();

    // The active scene's world, or null.
    static PhysicsWorld* world();
};

// Registers Rigidbody and the colliders with the TypeRegistry.
void RegisterPhysicsTypes();

}  // namespace engine
