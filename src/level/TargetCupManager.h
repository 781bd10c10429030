// TargetCupManager: a counting cup. Its trigger is the cup's inside; every
// entry of a "Ball" counts towards completion, and one entry more than the cup
// accepts loses the level. Entries are never taken back.
#pragma once

#include <cstdint>

#include "core/GameSound.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/audio/AudioClip.h"

class GameManager;

class TargetCupManager : public engine::Component, public engine::PhysicsCallbacks {
    CUPDROP_COMPONENT(TargetCupManager)
public:
    static void Reflect(engine::TypeBuilder<TargetCupManager>& t);

    int32_t BallsNedded = 1;
    int32_t BallsNeddedIndex = 0;
    engine::Ref<GameManager> gameManager;
    engine::AudioClip DropInCup;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

// Plays a clip once on the object's audio source (one is added when missing).
void PlayOnce(engine::Component& on, const engine::AudioClip& clip, float pitch = 1.0f);
