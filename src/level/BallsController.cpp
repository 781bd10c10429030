#include "level/BallsController.h"

#include <cmath>

#include "core/ResourceUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "level/BucketsManager.h"
#include "level/GameManager.h"
#include "level/LevelSounds.h"
#include "progress/PlayerData.h"

void BallsController::Reflect(engine::TypeBuilder<BallsController>& t) {
    t.Field("gameMnager", &BallsController::gameMnager);
}

void BallsController::Awake() { gameMnager = scene()->FindObjectOfType<GameManager>(); }

void BallsController::FixedUpdate() {
    engine::Vector3 p = transform()->position();
    if (p.y >= kWorldFloorY && std::abs(p.x) <= kWorldHalfWidth && std::abs(p.z) <= kWorldHalfWidth) return;
    if (metBoundary_) {
        // Lost the ordinary way and still falling behind the result screen: nothing is wrong.
        spdlog::debug("ball {} fell out of the world after a boundary; removed", gameObject()->Path());
    } else {
        spdlog::error("ball {} left the level without touching a boundary at ({:.1f}, {:.1f}, {:.1f}); removed",
                      gameObject()->Path(), p.x, p.y, p.z);
    }
    if (GameManager* gm = gameMnager.Get()) {
        gm->LevelFailed = true;
        gm->ShowLossPoint(p);
    }
    // Off at once, so it is neither counted nor reported again; gone at the frame's end.
    gameObject()->SetActive(false);
    scene()->Destroy(gameObject());
}

void BallsController::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* hit = other->gameObject();
    GameManager* gm = gameMnager.Get();
    if (hit->CompareTag("Key")) {
        // Off at once, so a second ball in the same batch cannot take it too.
        other->SetEnabled(false);
        if (PlayerData* data = PlayerData::Instance()) data->SetKey(1);
        if (ResourceUI* ui = ResourceUI::Instance()) {
            ui->UpdateState();
            ui->FlyKey(hit->transform()->position());
        }
        if (gm) {
            gm->PlayKeyVoice();
            gm->PlayerKeyEffect();
        }
        scene()->Destroy(hit, 0.2f);
        if (PlayerData* data = PlayerData::Instance()) data->SetCurKeyLv();
    }
    if (hit->CompareTag("Boundery")) {
        metBoundary_ = true;
        if (gm) {
            gm->LevelFailed = true;
            gm->ShowLossPoint(transform()->position());
        }
    }
}

void BallsController::OnCollisionEnter(const engine::Collision& collision) { LevelSounds::Knock(*this, collision); }

engine::GameObject* BallsController::PressTarget(const engine::RaycastHit& hit) {
    engine::Vector3 at = transform()->position();
    // A ball on top of a full container pokes out of its area: overlapping counts.
    float radius = hit.collider ? hit.collider->bounds().extents().x : 0.0f;
    engine::GameObject* best = nullptr;
    float bestDistance = 0;
    for (BucketsManager* container : scene()->FindObjectsOfType<BucketsManager>()) {
        if (!container->isActiveAndEnabled() || !container->Holds(at, radius)) continue;
        float d = engine::Vector3::Distance(at, container->transform()->position());
        if (!best || d < bestDistance) {
            best = container->gameObject();
            bestDistance = d;
        }
    }
    return best;
}
