/*
 * Plays one clip for a ball entering the trigger, then clears allow so later balls are silent.
 */
#include "level/SimpleCupTarget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "level/TargetCupManager.h"

void SimpleCupTarget::Reflect(engine::TypeBuilder<SimpleCupTarget>& t) {
    t.Field("DropInCup", &SimpleCupTarget::DropInCup).Field("allow", &SimpleCupTarget::allow);
}

void SimpleCupTarget::OnTriggerEnter(engine::Collider* other) {
    // With sound off, allow stays set, so a later ball can still play.
    if (!other->gameObject()->CompareTag("Ball") || !allow || !SoundOn()) return;
    PlayOnce(*this, DropInCup);
    allow = false;
}
