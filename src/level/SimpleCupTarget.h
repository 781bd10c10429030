// SimpleCupTarget: a cup that only plays its sound at the first ball; it never
// counts and never fails the level.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/audio/AudioClip.h"

class SimpleCupTarget : public engine::Component, public engine::PhysicsCallbacks {
    CUPDROP_COMPONENT(SimpleCupTarget)
public:
    static void Reflect(engine::TypeBuilder<SimpleCupTarget>& t);

    engine::AudioClip DropInCup;
    // The sound has not been played yet.
    bool allow = true;

    void OnTriggerEnter(engine::Collider* other) override;
};
