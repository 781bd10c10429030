/*
 * Awake() hooks the object's button to a handler that activates the notice object held by
 * GameManager; without a button, manager or notice object, nothing happens.
 */
#include "screens/AgeTip.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "level/GameManager.h"

void AgeTip::Reflect(engine::TypeBuilder<AgeTip>&) {}

void AgeTip::Awake() {
    if (engine::Button* b = gameObject()->GetComponent<engine::Button>()) b->onClick.Add(this, &AgeTip::OnClick_AgeTip);
}

void AgeTip::OnClick_AgeTip() {
    GameManager* gm = GameManager::Instance();
    if (engine::GameObject* notice = gm ? gm->Obj_AgeTipUI.Get() : nullptr) notice->SetActive(true);
}
