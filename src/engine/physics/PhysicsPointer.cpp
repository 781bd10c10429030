/*
 * Runs one press at a time as a small state machine: Process starts it with a raycast on the frame
 * the pointer goes down, sends drags while it is held and a release when it comes up. The targets
 * are the hit collider's object and, if different, its Rigidbody's object, unless a handler
 * redirects the press to one other object. Targets are held as Refs and looked up again for each
 * call, because handlers may destroy them.
 */
#include "engine/physics/PhysicsPointer.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void PhysicsPointer::Process(bool held, const Vector3& rayOrigin, const Vector3& rayDirection, bool blocked) {
    lastOrigin_ = rayOrigin;
    lastDirection_ = rayDirection;
    // True only on the frame the pointer goes down: held values of false, true, true give false,
    // true, false. wasHeld_ is updated even when blocked, so a press that began over the UI cannot
    // start later in the same hold.
    bool pressedNow = held && !wasHeld_;
    wasHeld_ = held;

    if (pressing_ && !held) {
        // Sent before the targets are reset, since Send reads them.
        Send(Call::Release, rayOrigin, rayDirection);
        pressing_ = false;
        pressedObject_.Reset();
        pressedBodyObject_.Reset();
        return;
    }
    if (pressing_) {
        // Both targets are gone, so the press ends without a release. No new press starts until
        // the pointer has come up.
        if (!pressedObject_ && !pressedBodyObject_) {
            pressing_ = false;
            return;
        }
        Send(Call::Drag, rayOrigin, rayDirection);
        return;
    }
    if (!pressedNow || blocked) return;

    std::optional<RaycastHit> hit = Physics::PointerRaycast(rayOrigin, rayDirection, maxDistance, layerMask);
    if (!hit) return;
    pressing_ = true;
    pressCollider_ = hit->collider;
    pressBody_ = hit->rigidbody;
    pressedObject_ = hit->collider->gameObject();
    GameObject* bodyObject = hit->rigidbody ? hit->rigidbody->gameObject() : nullptr;
    // Kept only when it differs from the collider's object; otherwise the same handlers would be
    // called twice per event.
    pressedBodyObject_ = bodyObject != hit->collider->gameObject() ? bodyObject : nullptr;
    // RedirectOf reads the two targets set above. A redirect replaces both, while the event still
    // reports the collider and body that were really hit.
    if (GameObject* target = RedirectOf(*hit)) {
        pressedObject_ = target;
        pressedBodyObject_.Reset();
    }
    pressPoint_ = hit->point;
    pressNormal_ = hit->normal;
    pressDistance_ = hit->distance;
    Send(Call::Press, rayOrigin, rayDirection);
}

// Asks the collider's object before the body's. An answer that is null, inactive or the asking
// object itself is passed over and the search goes on.
GameObject* PhysicsPointer::RedirectOf(const RaycastHit& hit) const {
    for (GameObject* g : {pressedObject_.Get(), pressedBodyObject_.Get()}) {
        if (!g || !g->activeInHierarchy()) continue;
        for (size_t i = 0; i < g->componentCount(); ++i) {
            Component* c = g->componentAt(i);
            if (!c->isActiveAndEnabled()) continue;
            auto* h = dynamic_cast<PointerHandler*>(c);
            if (!h) continue;
            // Handed on once only, so two pieces naming each other cannot loop.
            if (GameObject* target = h->PressTarget(hit); target && target != g && target->activeInHierarchy())
                return target;
        }
    }
    return nullptr;
}

// Uses the last ray seen, as the caller gives none. Clearing wasHeld_ means that a pointer still
// down counts as a new press in the next Process.
void PhysicsPointer::Cancel() {
    if (pressing_) Send(Call::Release, lastOrigin_, lastDirection_);
    pressing_ = false;
    wasHeld_ = false;
    pressedObject_.Reset();
    pressedBodyObject_.Reset();
}

void PhysicsPointer::Send(Call call, const Vector3& origin, const Vector3& direction) {
    // Copies, so a handler that calls Cancel and resets the members does not disturb this loop.
    Ref<GameObject> targets[2] = {pressedObject_, pressedBodyObject_};
    for (const Ref<GameObject>& target : targets) {
        GameObject* g = target.Get();
        if (!g || !g->activeInHierarchy()) continue;
        // The component list is copied before any handler runs, since handlers may add or remove
        // components. Each entry is checked again just before its call.
        std::vector<Ref<Component>> comps;
        for (size_t i = 0; i < g->componentCount(); ++i) comps.emplace_back(g->componentAt(i));
        for (const Ref<Component>& ref : comps) {
            Component* c = ref.Get();
            if (!c || !c->isActiveAndEnabled()) continue;
            auto* h = dynamic_cast<PointerHandler*>(c);
            if (!h) continue;
            // Looked up per call: an earlier handler may have destroyed them.
            PhysicsPointerEvent e;
            e.rayOrigin = origin;
            e.rayDirection = direction;
            e.pressHit.collider = pressCollider_.Get();
            e.pressHit.rigidbody = pressBody_.Get();
            e.pressHit.transform = e.pressHit.rigidbody ? e.pressHit.rigidbody->transform()
                                   : e.pressHit.collider ? e.pressHit.collider->transform()
                                                         : nullptr;
            e.pressHit.point = pressPoint_;
            e.pressHit.normal = pressNormal_;
            e.pressHit.distance = pressDistance_;
            if (call == Call::Press)
                h->OnPointerPress(e);
            else if (call == Call::Drag)
                h->OnPointerDrag(e);
            else
                h->OnPointerRelease(e);
        }
    }
}

}  // namespace engine
