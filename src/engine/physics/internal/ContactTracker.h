// Which collider pairs touch, step by step, and the callbacks that follow.
// Touching is read from the narrow phase's contact manifolds (the broadphase
// pair list over-reports): a pair starts touching when a point is at distance
// <= 0 and keeps touching while a point stays within kHysteresis, so a ball
// resting on a surface does not flicker between enter and exit.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/internal/Records.h"

class btPersistentManifold;

namespace engine {
class Collider;
class Component;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace engine::physics_internal {

class WorldImpl;

class ContactTracker {
public:
    static constexpr float kHysteresis = 0.005f;

    explicit ContactTracker(WorldImpl& world) : world_(world) {}

    // A collider left the world: its touching pairs become exits for the next batch.
    void ColliderRemoved(const ColliderRecord* rec);
    // Reads the manifolds of the step just taken and delivers the callbacks.
    void Dispatch();
    bool dispatching() const { return dispatching_; }
    void Clear();

private:
    struct Pair {
        uint64_t a = 0, b = 0;  // record ids, a < b
        Ref<Collider> ca, cb;
        Ref<Rigidbody> ba, bb;
        bool trigger = false;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Pair pair;
        Vector3 relativeVelocity{};  // of b relative to a
        Vector3 impulse{};           // applied to a
        uint32_t firstContact = 0, contactCount = 0;  // in contacts_, as seen from a
    };
    struct Touch {
        uint64_t a, b;
        ColliderRecord* ra;
        ColliderRecord* rb;
        float minDistance;
        uint32_t firstManifold, manifoldCount;
    };
    struct ManifoldRef {
        const btPersistentManifold* manifold;
        bool aIs0;
    };

    void Collect();
    void AddEvent(Kind kind, const Pair& pair, const Touch* touch);
    void Deliver(const Event& e);
    void RemovePendingExit(uint64_t a, uint64_t b);
    bool HasHandlers(ColliderRecord* rec);
    // Calls f(handler) on every live, enabled PhysicsCallbacks component of the
    // collider's object and of its Rigidbody's object, until f returns false.
    template <class F>
    void ForEachHandler(Collider* collider, Rigidbody* body, F&& f);
    // The handlers of an object, refreshed if its components changed.
    static const HandlerList& Handlers(HandlerList& cache, const GameObject* object);

    WorldImpl& world_;
    std::vector<Pair> touching_;      // sorted by (a, b)
    std::vector<Pair> pendingExits_;  // in removal order
    std::vector<Pair> next_;
    std::vector<Touch> touches_;
    std::vector<ManifoldRef> manifolds_;
    std::vector<const btPersistentManifold*> predictive_;
    // Pairs a continuous-detection contact held apart in the last step: their
    // surfaces meet one step later, and the speed of impact is the earlier one.
    std::vector<std::pair<uint64_t, uint64_t>> heldApart_, heldApartNow_;
    std::vector<Event> events_;
    std::vector<ContactPoint> contacts_;
    std::vector<ContactPoint> flipped_;
    HandlerList scratch_[2];  // for colliders no longer in the world
    std::vector<std::pair<Ref<Component>, PhysicsCallbacks*>> calling_;
    bool dispatching_ = false;
};

}  // namespace engine::physics_internal
