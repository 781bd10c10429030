// Ray and overlap queries.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {

namespace {

// Rays longer than this are cut; it keeps Bullet's fractions meaningful.
constexpr float kMaxRayLength = 1e5f;
// A press area is fitted round the parts it covers, so its face and theirs
// meet the ray at the same distance give or take rounding: within this the
// part is the one hit.
constexpr float kPointerTie = 1e-3f;

// Filters in two stages: AcceptsObject before Bullet tests an object's shape, Accepts once the
// collider that was hit is known.
struct QueryFilter {
    int layerMask;
    bool triggers;

    bool Accepts(const ColliderRecord* rec) const {
        // The mask has one bit per layer, so mask 5 accepts layers 0 and 2. The layer compared is
        // the one last recorded for the collider, and a null record is refused.
        return rec && !rec->removed && (layerMask & (1 << rec->layerSeen)) && (triggers || !rec->trigger);
    }
    // Whole objects: a body's colliders are checked one by one as they are hit.
    bool AcceptsObject(const btCollisionObject* o) const {
        if (o->getUserIndex() == kColliderTag) return Accepts(static_cast<const ColliderRecord*>(o->getUserPointer()));
        if (o->getUserIndex() == kBodyTag) {
            const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
            // A body without colliders has nothing to report, and ColliderOf would give null for
            // it.
            return !b->removed && !b->children.empty();
        }
        return false;
    }
};

// For a compound Bullet puts the child number in m_triangleIndex. For a lone mesh the field is a
// real triangle number, which does no harm because ColliderOf ignores the index when just one
// collider is possible.
int ChildIndexOf(const btCollisionWorld::LocalRayResult& r) {
    return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const WorldImpl& w, QueryFilter f)
        : ClosestRayResultCallback(from, to), world(w), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRecord* rec = world.ColliderOf(r.m_collisionObject, ChildIndexOf(r));
        // Returning the unchanged fraction leaves the ray at its present length, so a refused
        // collider does not hide what lies behind it.
        if (!filter.Accepts(rec)) return m_closestHitFraction;
        // Bullet reports hits nearer than the current closest, so the last accepted record belongs
        // to the fraction and point the base class stores.
        hit = rec;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const WorldImpl& world;
    QueryFilter filter;
    ColliderRecord* hit = nullptr;
};

// Gathers hits along the whole ray, in the order Bullet finds them rather than by distance.
struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
    AllRay(const btVector3& from, const btVector3& to, const WorldImpl& w, QueryFilter f)
        : AllHitsRayResultCallback(from, to), world(w), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRecord* rec = world.ColliderOf(r.m_collisionObject, ChildIndexOf(r));
        if (!filter.Accepts(rec)) return m_closestHitFraction;
        // Kept parallel to the base class's arrays: hits[i] goes with m_hitFractions[i] and the
        // point and normal at i. A refused hit must therefore enter neither.
        hits.push_back(rec);
        return AllHitsRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const WorldImpl& world;
    QueryFilter filter;
    std::vector<ColliderRecord*> hits;
};

RaycastHit MakeHit(const ColliderRecord* rec, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit h;
    h.collider = rec->collider;
    h.rigidbody = rec->body ? rec->body->rigidbody : nullptr;
    // A collider owned by a body reports the body's transform, which may be that of an ancestor
    // object; otherwise its own.
    h.transform = h.rigidbody ? h.rigidbody->transform() : rec->collider->transform();
    h.point = FromBt(point);
    // A normal near zero is passed on as it is, since normalizing it would divide by almost
    // nothing.
    h.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
    h.distance = distance;
    return h;
}

// Returns false for a ray that cannot hit anything, leaving the outputs unset. As the direction is
// normalized, a hit fraction times length is a distance in world units: 0.25 of a length of 40 is
// 10.
bool PrepareRay(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
                float& length) {
    Vector3 dir = direction.Normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. An infinite distance passes and is cut on the next line.
    if (dir == Vector3::Zero() || !(maxDistance > 0)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    to = ToBt(origin + dir * length);
    return true;
}

}  // namespace

// Relies on the children list having the same order as the compound built from it, so changes to
// that list must be applied before a query reads indices.
ColliderRecord* WorldImpl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (b->children.size() == 1) return b->children[0];
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size()) return b->children[childIndex];
    // An index that names no child falls back to the one with the lowest id.
    return b->children[0];
}

std::optional<RaycastHit> WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             int layerMask, QueryTriggerInteraction triggers) {
    btVector3 from, to;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
    // Recorded changes have to reach Bullet before the test, or the ray would meet the earlier
    // arrangement. A ray that is refused above skips this work.
    PrepareQuery();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? settings_.queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    ClosestRay cb(from, to, *this, QueryFilter{layerMask, hitTriggers});
    world_->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return std::nullopt;
    return MakeHit(cb.hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, cb.m_closestHitFraction * length);
}

std::optional<RaycastHit> WorldImpl::PointerRaycast(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance, int layerMask) {
    // The simulated world is asked first, with the global trigger setting. That call also runs
    // PrepareQuery, so the second test below needs no call of its own.
    std::optional<RaycastHit> hit =
        Raycast(origin, direction, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    if (!pointerWorld_) return hit;
    btVector3 from, to;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, from, to, length)) return hit;
    // A press area is a pointer's target whether or not it is also a trigger.
    ClosestRay cb(from, to, *this, QueryFilter{layerMask, true});
    pointerWorld_->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return hit;
    float distance = cb.m_closestHitFraction * length;
    // The simulated hit wins a near tie. With a press area at 2.0, a part at 2.0005 is still the
    // one returned, while a part at 2.01 loses to the press area.
    if (hit && hit->distance <= distance + kPointerTie) return hit;
    return MakeHit(cb.hit, cb.m_hitPointWorld, cb.m_hitNormalWorld, distance);
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              int layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    btVector3 from, to;
    float length;
    if (!PrepareRay(origin, direction, maxDistance, from, to, length)) return out;
    PrepareQuery();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? settings_.queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    AllRay cb(from, to, *this, QueryFilter{layerMask, hitTriggers});
    world_->rayTest(from, to, cb);

    // One hit per collider (a hollow mesh is crossed twice): the nearest.
    struct Found {
        ColliderRecord* rec;
        // Position in the callback's parallel arrays, needed because sorting breaks the link
        // between place and hit data.
        int index;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < cb.hits.size(); ++i) found.push_back({cb.hits[i], static_cast<int>(i)});
    // Nearest first; equal fractions are ordered by collider id, so the result does not depend on
    // the order in which Bullet visits objects.
    std::sort(found.begin(), found.end(), [&](const Found& x, const Found& y) {
        btScalar fx = cb.m_hitFractions[x.index], fy = cb.m_hitFractions[y.index];
        if (fx != fy) return fx < fy;
        return x.rec->id < y.rec->id;
    });
    std::vector<ColliderRecord*> seen;
    for (const Found& f : found) {
        // Because the list is sorted, the first entry for a collider is its nearest, and later
        // ones are dropped.
        if (std::find(seen.begin(), seen.end(), f.rec) != seen.end()) continue;
        seen.push_back(f.rec);
        out.push_back(MakeHit(f.rec, cb.m_hitPointWorld[f.index], cb.m_hitNormalWorld[f.index],
                              cb.m_hitFractions[f.index] * length));
    }
    return out;
}

std::vector<Collider*> WorldImpl::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // Refuses negative and NaN radii. Zero is allowed and becomes a tiny sphere below, so it works
    // as a point test.
    if (!(radius >= 0)) return out;
    PrepareQuery();
    bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? settings_.queriesHitTriggers
                                                                      : triggers == QueryTriggerInteraction::Collide;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is not added to the world; it exists for this one contactTest and goes away with
    // the function.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Overlaps : btCollisionWorld::ContactResultCallback {
        Overlaps(const WorldImpl& w, QueryFilter f, const btCollisionObject* p) : world(w), filter(f), probe(p) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet can also report points where the surfaces are close but still apart; a
            // positive distance marks those. Exact touching, at zero, counts as overlap.
            if (cp.getDistance() > 0) return 0;
            // The probe may be on either side of the pair, so the other object and its child index
            // are taken from the opposite side.
            bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderRecord* rec = world.ColliderOf(other, probeIs0 ? index1 : index0);
            if (filter.Accepts(rec)) found.push_back(rec);
            return 0;
        }
        const WorldImpl& world;
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<ColliderRecord*> found;
    } cb(*this, QueryFilter{layerMask, hitTriggers}, &probe);
    world_->contactTest(&probe, cb);

    // A collider can appear once per contact point. Sorting by id puts its repeats side by side,
    // as std::unique needs, and fixes the order of the result.
    std::sort(cb.found.begin(), cb.found.end(), [](const ColliderRecord* x, const ColliderRecord* y) {
        return x->id < y->id;
    });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (ColliderRecord* rec : cb.found) out.push_back(rec->collider);
    return out;
}

}  // namespace engine::physics_internal
