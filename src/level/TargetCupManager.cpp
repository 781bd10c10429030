/*
 * Counts balls entering a cup and passes the result on: each entry raises the cup's own count and
 * GameManager's total, may mark the level failed, and redraws the cup's fill. Awake() must find
 * the manager and prepare the parent cup before the first entry.
 */
#include "level/TargetCupManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "level/CupFillLook.h"
#include "level/GameManager.h"
#include "level/LevelSounds.h"

void PlayOnce(engine::Component& on, const engine::AudioClip& clip, float pitch) {
    engine::AudioSource* source = on.gameObject()->GetComponent<engine::AudioSource>();
    // The added source stays on the object, so the next call finds it.
    if (!source) source = on.gameObject()->AddComponent<engine::AudioSource>();
    source->PlayOneShot(clip, 1.0f, pitch);
}

void TargetCupManager::Reflect(engine::TypeBuilder<TargetCupManager>& t) {
    t.Field("BallsNedded", &TargetCupManager::BallsNedded)
        .Field("BallsNeddedIndex", &TargetCupManager::BallsNeddedIndex)
        .Field("gameManager", &TargetCupManager::gameManager)
        .Field("DropInCup", &TargetCupManager::DropInCup);
}

void TargetCupManager::Awake() {
    gameManager = scene()->FindObjectOfType<GameManager>();
    if (engine::Transform* cup = transform()->parent()) CupFillLook::Prepare(cup->gameObject());
}

void TargetCupManager::OnTriggerEnter(engine::Collider* other) {
    if (!other->gameObject()->CompareTag("Ball")) return;
    // The pitch uses the count before this ball, so the first one passes 0.
    if (SoundOn()) PlayOnce(*this, DropInCup, LevelSounds::CupNotePitch(BallsNeddedIndex));
    GameManager* gm = gameManager.Get();
    if (gm) ++gm->TargetCupsAmount;
    ++BallsNeddedIndex;
    // With 2 needed, the third entry makes 3 > 2 and fails the level.
    if (BallsNeddedIndex > BallsNedded && gm) gm->LevelFailed = true;
    if (engine::Transform* cup = transform()->parent())
        CupFillLook::Show(cup->gameObject(), BallsNeddedIndex, BallsNedded);
}
