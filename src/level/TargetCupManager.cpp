#include "level/TargetCupManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/sdl/AudioSource.h"
#include "level/CupFillLook.h"
#include "level/GameManager.h"

bool SoundOn() { return engine::PreferencesStore::Instance().GetInt("sfxindex") == 0; }

void PlayOnce(engine::Component& on, const engine::AudioClip& clip) {
    engine::AudioSource* source = on.gameObject()->GetComponent<engine::AudioSource>();
    if (!source) source = on.gameObject()->AddComponent<engine::AudioSource>();
    source->PlayOneShot(clip);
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
    if (SoundOn()) PlayOnce(*this, DropInCup);
    GameManager* gm = gameManager.Get();
    if (gm) ++gm->TargetCupsAmount;
    ++BallsNeddedIndex;
    if (BallsNeddedIndex > BallsNedded && gm) gm->LevelFailed = true;
    if (engine::Transform* cup = transform()->parent())
        CupFillLook::Show(cup->gameObject(), BallsNeddedIndex, BallsNedded);
}
