#include "level/BallsController.h"

#include "core/ResourceUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"

void BallsController::Reflect(engine::TypeBuilder<BallsController>& t) {
    t.Field("gameMnager", &BallsController::gameMnager);
}

void BallsController::Awake() { gameMnager = scene()->FindObjectOfType<GameManager>(); }

void BallsController::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* hit = other->gameObject();
    GameManager* gm = gameMnager.Get();
    if (hit->CompareTag("Key")) {
        // Off at once, so a second ball in the same batch cannot take it too.
        other->SetEnabled(false);
        if (PlayerData* data = PlayerData::Instance()) data->SetKey(1);
        if (ResourceUI* ui = ResourceUI::Instance()) ui->UpdateState();
        if (gm) {
            gm->PlayKeyVoice();
            gm->PlayerKeyEffect();
        }
        scene()->Destroy(hit, 0.2f);
        if (PlayerData* data = PlayerData::Instance()) data->SetCurKeyLv();
    }
    if (hit->CompareTag("Boundery") && gm) gm->LevelFailed = true;
}
