/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks, one batch per Dispatch.
 * Collect reduces the manifolds to one touch per collider pair, sorted by id, and compares them
 * with the sorted pairs kept in touching_ from the batch before; the differences become events.
 * Deliver then calls the handlers on both sides of each pair. Handlers may destroy or disable
 * objects, so pairs carry ids and Refs, which are looked up again before every call. Pairs broken
 * by a removed collider wait in pendingExits_ for the next Dispatch.
 */
#include "engine/physics/internal/ContactTracker.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_internal {

namespace {

// Orders pairs by first id, then second: (2, 9) comes before (2, 10) and (3, 1). The walk in
// Collect relies on both of its lists having this order.
bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

// Resets the flag even when a handler throws.
struct DispatchScope {
    bool& flag;
    explicit DispatchScope(bool& f) : flag(f) { flag = true; }
    ~DispatchScope() { flag = false; }
};

}  // namespace

// Moves the collider's pairs to pendingExits_, so that their exits are still reported. The others
// are compacted in place without changing their order, which keeps touching_ sorted for Collect.
void ContactTracker::ColliderRemoved(const ColliderRecord* rec) {
    size_t keep = 0;
    for (size_t i = 0; i < touching_.size(); ++i) {
        if (touching_[i].a == rec->id || touching_[i].b == rec->id)
            pendingExits_.push_back(touching_[i]);
        else
            touching_[keep++] = touching_[i];
    }
    touching_.resize(keep);
}

// Forgets the pairs without reporting exits for them.
void ContactTracker::Clear() {
    touching_.clear();
    pendingExits_.clear();
    events_.clear();
}

// Takes back the exit of a pair whose enter was never delivered. The smaller id must come first,
// as in every Pair that Collect makes.
void ContactTracker::RemovePendingExit(uint64_t a, uint64_t b) {
    auto it = std::find_if(pendingExits_.begin(), pendingExits_.end(),
                           [&](const Pair& p) { return p.a == a && p.b == b; });
    if (it != pendingExits_.end()) pendingExits_.erase(it);
}

const HandlerList& ContactTracker::Handlers(HandlerList& cache, const GameObject* object) {
    size_t count = object ? object->componentCount() : 0;
    ObjectId last = count ? object->componentAt(count - 1)->Id() : ObjectId{};
    // The dynamic_cast scan below runs only when this key changes. The count shows an added or
    // removed component, and the last id shows one removed and another appended, which leaves the
    // count the same. Enabling is not part of the key, so ForEachHandler checks it at each call.
    if (cache.object == object && cache.componentCount == count && cache.lastComponent == last) return cache;
    cache.object = object;
    cache.componentCount = count;
    cache.lastComponent = last;
    cache.handlers.clear();
    for (size_t i = 0; i < count; ++i) {
        Component* c = object->componentAt(i);
        // The Ref is kept beside the handler because a bare PhysicsCallbacks pointer cannot tell
        // that its component is gone.
        if (auto* h = dynamic_cast<PhysicsCallbacks*>(c)) cache.handlers.emplace_back(Ref<Component>(c), h);
    }
    return cache;
}

// Looks at the collider's own object and then at its body's object if that is another one, the
// same two places ForEachHandler calls. Disabled handlers count too.
bool ContactTracker::HasHandlers(ColliderRecord* rec) {
    GameObject* bodyObject = rec->body ? rec->body->object : nullptr;
    if (!Handlers(rec->ownHandlers, rec->object).handlers.empty()) return true;
    return bodyObject && bodyObject != rec->object && !Handlers(rec->bodyHandlers, bodyObject).handlers.empty();
}

void ContactTracker::Collect() {
    touches_.clear();
    manifolds_.clear();
    predictive_.clear();
    // Predictive manifolds come from Bullet's continuous sweep, for bodies that could hit within
    // the step but may not touch yet. They are sorted by address so that the loop over all
    // manifolds can skip them with a binary search.
    const auto& predictive = world_.world_->predictiveManifolds();
    for (int i = 0; i < predictive.size(); ++i) predictive_.push_back(predictive[i]);
    std::sort(predictive_.begin(), predictive_.end());
    heldApartNow_.clear();
    for (const btPersistentManifold* m : predictive_) {
        bool pushed = false;
        for (int p = 0; p < m->getNumContacts(); ++p) pushed = pushed || m->getContactPoint(p).getAppliedImpulse() > 0;
        // Only a contact that really pushed counts as holding the pair apart. A manifold without
        // points also stops here, so reading point 0 below is valid.
        if (!pushed) continue;
        ColliderRecord* r0 = world_.ColliderOf(m->getBody0(), m->getContactPoint(0).m_index0);
        ColliderRecord* r1 = world_.ColliderOf(m->getBody1(), m->getContactPoint(0).m_index1);
        if (r0 && r1 && r0 != r1) heldApartNow_.emplace_back(std::min(r0->id, r1->id), std::max(r0->id, r1->id));
    }
    std::sort(heldApartNow_.begin(), heldApartNow_.end());

    btDispatcher* dispatcher = world_.dispatcher_.get();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        // Bullet keeps a manifold while the bounding boxes overlap, even with no contact in it.
        if (points == 0) continue;
        if (!predictive_.empty() && std::binary_search(predictive_.begin(), predictive_.end(), m)) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderRecord* r0 = world_.ColliderOf(m->getBody0(), first.m_index0);
        ColliderRecord* r1 = world_.ColliderOf(m->getBody1(), first.m_index1);
        if (!r0 || !r1 || r0 == r1 || r0->removed || r1->removed) continue;
        float minDistance = std::numeric_limits<float>::infinity();
        for (int p = 0; p < points; ++p) minDistance = std::min(minDistance, m->getContactPoint(p).getDistance());
        // The smaller id becomes a, so a pair has the same key whichever way round Bullet holds
        // it: ids 7 and 3 give a = 3, b = 7 and aIs0 = false.
        bool aIs0 = r0->id < r1->id;
        ColliderRecord* ra = aIs0 ? r0 : r1;
        ColliderRecord* rb = aIs0 ? r1 : r0;
        touches_.push_back({ra->id, rb->id, ra, rb, minDistance, static_cast<uint32_t>(manifolds_.size()), 1});
        manifolds_.push_back({m, aIs0});
    }
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        if (x.a != y.a || x.b != y.b) return KeyLess(x.a, x.b, y.a, y.b);
        // The manifold index breaks ties, since std::sort may otherwise reorder the manifolds of
        // one pair.
        return x.firstManifold < y.firstManifold;
    });
    // One entry per pair: the minimum distance over all its manifolds, which
    // stay listed by index in manifolds_ (grouped through `order`).
    std::vector<Touch> merged;
    merged.reserve(touches_.size());
    std::vector<ManifoldRef> ordered;
    ordered.reserve(manifolds_.size());
    for (size_t i = 0; i < touches_.size();) {
        size_t j = i;
        Touch t = touches_[i];
        // From here firstManifold counts into ordered, while the unmerged touches still index
        // manifolds_. Two touches of pair (3, 7) at distances 0.01 and -0.02 become one at -0.02
        // with manifoldCount 2.
        t.firstManifold = static_cast<uint32_t>(ordered.size());
        t.manifoldCount = 0;
        for (; j < touches_.size() && touches_[j].a == t.a && touches_[j].b == t.b; ++j) {
            t.minDistance = std::min(t.minDistance, touches_[j].minDistance);
            ordered.push_back(manifolds_[touches_[j].firstManifold]);
            ++t.manifoldCount;
        }
        merged.push_back(t);
        i = j;
    }
    touches_.swap(merged);
    // Must happen before the walk below, because AddEvent reads manifolds_ through the new
    // indices.
    manifolds_.swap(ordered);

    // Walk the touching pairs of the last step and this step's contacts together.
    next_.clear();
    size_t i = 0, k = 0;
    auto makePair = [](const Touch& t) {
        Pair p;
        p.a = t.a;
        p.b = t.b;
        p.ca = t.ra->ref;
        p.cb = t.rb->ref;
        if (t.ra->body) p.ba = t.ra->body->ref;
        if (t.rb->body) p.bb = t.rb->body->ref;
        p.trigger = t.ra->trigger || t.rb->trigger;
        return p;
    };
    // A merge of two sorted lists. With (1, 2) and (3, 7) touching before and (3, 7) and (4, 5) in
    // contact now, all overlapping, it gives an exit for (1, 2), a stay for (3, 7) and an enter
    // for (4, 5).
    while (i < touches_.size() || k < touching_.size()) {
        bool haveTouch = i < touches_.size();
        bool havePrev = k < touching_.size();
        if (havePrev &&
            (!haveTouch || KeyLess(touching_[k].a, touching_[k].b, touches_[i].a, touches_[i].b))) {
            AddEvent(Kind::Exit, touching_[k], nullptr);
            ++k;
            continue;
        }
        const Touch& t = touches_[i];
        bool was = havePrev && touching_[k].a == t.a && touching_[k].b == t.b;
        if (was) {
            // A pair enters at distance 0 or less but stays until it is more than kHysteresis
            // apart, so a small jitter around 0 does not cause a run of exits and enters.
            if (t.minDistance <= kHysteresis) {
                // Built anew instead of copied from touching_, so that the bodies and the trigger
                // flag are the current ones.
                Pair p = makePair(t);
                AddEvent(Kind::Stay, p, &t);
                next_.push_back(p);
            } else {
                AddEvent(Kind::Exit, touching_[k], nullptr);
            }
            ++k;
        } else if (t.minDistance <= 0) {
            Pair p = makePair(t);
            AddEvent(Kind::Enter, p, &t);
            next_.push_back(p);
        }
        ++i;
    }
    // Pairs without handlers are remembered as well; a handler added later then gets a stay, not
    // an enter.
    touching_.swap(next_);
    // Swapped only after the walk, so AddEvent has tested enters against the pairs held apart in
    // the batch before.
    heldApart_.swap(heldApartNow_);
}

void ContactTracker::AddEvent(Kind kind, const Pair& pair, const Touch* touch) {
    Event e{kind, pair};
    if (touch) {
        // Saves gathering contacts nobody would receive. Exits come without a touch and are queued
        // regardless.
        if (!HasHandlers(touch->ra) && !HasHandlers(touch->rb)) return;
        if (!pair.trigger) {
            // A pair that a predictive contact already pushed in the batch before has had its
            // velocities changed by the time it enters, so VelocityOf is asked for the earlier
            // ones.
            bool earlier = kind == Kind::Enter &&
                           std::binary_search(heldApart_.begin(), heldApart_.end(), std::make_pair(pair.a, pair.b));
            e.relativeVelocity = world_.VelocityOf(touch->rb, earlier) - world_.VelocityOf(touch->ra, earlier);
            // An index and not a pointer, because contacts_ may reallocate while later events add
            // to it.
            e.firstContact = static_cast<uint32_t>(contacts_.size());
            Collider* ca = touch->ra->collider;
            Collider* cb = touch->rb->collider;
            btVector3 impulse(0, 0, 0);
            for (uint32_t m = 0; m < touch->manifoldCount; ++m) {
                const ManifoldRef& ref = manifolds_[touch->firstManifold + m];
                for (int p = 0; p < ref.manifold->getNumContacts(); ++p) {
                    const btManifoldPoint& pt = ref.manifold->getContactPoint(p);
                    // Bullet's normal points from body 1 towards body 0.
                    btVector3 n = ref.aIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                    ContactPoint c;
                    c.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
                    c.normal = FromBt(n);
                    c.separation = pt.getDistance();
                    c.thisCollider = ca;
                    c.otherCollider = cb;
                    contacts_.push_back(c);
                    // Sums the push on a: two points with normal (0, 1, 0) and impulses 2 and 3
                    // give (0, 5, 0).
                    impulse += n * pt.getAppliedImpulse();
                }
            }
            e.contactCount = static_cast<uint32_t>(contacts_.size()) - e.firstContact;
            e.impulse = FromBt(impulse);
        }
    }
    events_.push_back(e);
}

// Calls f for each enabled handler on the collider's object, then on the body's object if that is
// a different one. When f returns false, both passes end.
template <class F>
void ContactTracker::ForEachHandler(Collider* collider, Rigidbody* body, F&& f) {
    GameObject* own = collider->gameObject();
    GameObject* other = body && body->gameObject() != own ? body->gameObject() : nullptr;
    // A collider still in the world keeps its lists on its record; one that
    // left (an exit) is looked at afresh.
    ColliderRecord* rec = collider->record_;
    HandlerList& ownCache = rec ? rec->ownHandlers : scratch_[0];
    HandlerList& otherCache = rec ? rec->bodyHandlers : scratch_[1];
    // The scratch lists may still describe the objects of an earlier exit.
    if (!rec) scratch_[0] = scratch_[1] = HandlerList{};
    // Held as a Ref because a handler in the first pass may destroy the body's object.
    Ref<GameObject> second(other);
    // Copied: a handler may add or remove components, which refreshes the cache.
    calling_ = Handlers(ownCache, own).handlers;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            GameObject* g = second.Get();
            if (!g) return;
            calling_ = Handlers(otherCache, g).handlers;
        }
        for (const auto& [ref, handler] : calling_) {
            Component* c = ref.Get();
            // Checked right before each call, since the previous handler may have destroyed or
            // disabled this component.
            if (!c || !c->isActiveAndEnabled()) continue;
            if (!f(handler)) return;
        }
    }
}

void ContactTracker::Deliver(const Event& e) {
    const Pair& p = e.pair;
    Collider* ca = p.ca.Get();
    Collider* cb = p.cb.Get();
    if (!ca || !cb) {
        // The exit may have been queued when the collider was removed in this batch; without its
        // enter it must not be sent.
        if (e.kind == Kind::Enter) RemovePendingExit(p.a, p.b);
        return;
    }
    if (e.kind != Kind::Exit) {
        // The ids must match as well: a collider that left and joined again under another id is
        // not the one that touched. A stay dropped here leaves the pending exit alone, as its
        // enter belongs to an earlier batch.
        bool current = ca->record_ && ca->record_->id == p.a && cb->record_ && cb->record_->id == p.b;
        if (!current) {
            // Switched off earlier in this batch: it never touched, as far as
            // handlers know, so it will not leave either.
            if (e.kind == Kind::Enter) RemovePendingExit(p.a, p.b);
            return;
        }
    }

    // Every call re-reads the handles: an earlier handler may have destroyed either side.
    if (p.trigger) {
        void (PhysicsCallbacks::*method)(Collider*) = e.kind == Kind::Enter  ? &PhysicsCallbacks::OnTriggerEnter
                                                      : e.kind == Kind::Stay ? &PhysicsCallbacks::OnTriggerStay
                                                                             : &PhysicsCallbacks::OnTriggerExit;
        ForEachHandler(ca, p.ba.Get(), [&](PhysicsCallbacks* h) {
            Collider* other = p.cb.Get();
            if (!other || !p.ca.Get()) return false;
            (h->*method)(other);
            return true;
        });
        // The handlers of a may have destroyed either collider, and then b's side is not called.
        ca = p.ca.Get();
        cb = p.cb.Get();
        if (!ca || !cb) return;
        ForEachHandler(cb, p.bb.Get(), [&](PhysicsCallbacks* h) {
            Collider* other = p.ca.Get();
            if (!other || !p.cb.Get()) return false;
            (h->*method)(other);
            return true;
        });
        return;
    }

    void (PhysicsCallbacks::*method)(const Collision&) = e.kind == Kind::Enter  ? &PhysicsCallbacks::OnCollisionEnter
                                                         : e.kind == Kind::Stay ? &PhysicsCallbacks::OnCollisionStay
                                                                                : &PhysicsCallbacks::OnCollisionExit;
    // Stays valid during the calls, as contacts_ grows only in Collect. Exits were given no
    // contacts.
    std::span<const ContactPoint> asA(contacts_.data() + e.firstContact, e.contactCount);
    // The b side gets its own copy with normals and colliders swapped round; its velocity and
    // impulse are negated when the Collision is built, so (0, -4, 0) for a is (0, 4, 0) for b.
    flipped_.assign(asA.begin(), asA.end());
    for (ContactPoint& c : flipped_) {
        c.normal = -c.normal;
        std::swap(c.thisCollider, c.otherCollider);
    }
    auto build = [](Collider* other, Rigidbody* otherBody, const Vector3& relative, const Vector3& impulse,
                    std::span<const ContactPoint> contacts) {
        Collision col;
        col.collider = other;
        col.rigidbody = otherBody;
        col.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
        col.transform = col.gameObject->transform();
        col.relativeVelocity = relative;
        col.impulse = impulse;
        col.contacts = contacts;
        return col;
    };
    ForEachHandler(ca, p.ba.Get(), [&](PhysicsCallbacks* h) {
        Collider* self = p.ca.Get();
        Collider* other = p.cb.Get();
        if (!self || !other) return false;
        (h->*method)(build(other, p.bb.Get(), e.relativeVelocity, e.impulse, asA));
        return true;
    });
    ca = p.ca.Get();
    cb = p.cb.Get();
    if (!ca || !cb) return;
    std::span<const ContactPoint> asB(flipped_.data(), flipped_.size());
    ForEachHandler(cb, p.bb.Get(), [&](PhysicsCallbacks* h) {
        Collider* self = p.cb.Get();
        Collider* other = p.ca.Get();
        if (!self || !other) return false;
        (h->*method)(build(other, p.ba.Get(), -e.relativeVelocity, -e.impulse, asB));
        return true;
    });
}

void ContactTracker::Dispatch() {
    // A handler that leads back here must not start a second batch, which would overwrite events_,
    // contacts_ and calling_ while they are in use.
    if (dispatching_) return;
    {
        DispatchScope scope(dispatching_);
        events_.clear();
        contacts_.clear();
        // Older exits go first, so a collider that left and came back is reported leaving before
        // it enters. The queue is emptied before any handler runs; exits caused by handlers
        // therefore wait for the next Dispatch.
        for (const Pair& p : pendingExits_) events_.push_back(Event{Kind::Exit, p});
        pendingExits_.clear();
        Collect();
        for (size_t i = 0; i < events_.size(); ++i) Deliver(events_[i]);
    }
    // Runs after the scope has ended, with dispatching_ false again. A handler that throws skips
    // this call.
    world_.ApplyPending();
}

}  // namespace engine::physics_internal
