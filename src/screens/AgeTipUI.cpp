#include "screens/AgeTipUI.h"

#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "level/GameManager.h"
#include "screens/ScreenParts.h"

void AgeTipUI::Reflect(engine::TypeBuilder<AgeTipUI>& t) { t.Field("Btn_BtnClose", &AgeTipUI::Btn_BtnClose); }

AgeTipUI* AgeTipUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_AgeTipUI); }

void AgeTipUI::Awake() {
    if (engine::Button* b = Btn_BtnClose.Get()) b->onClick.Add(this, &AgeTipUI::BtnEvnt_BtnClose);
}

void AgeTipUI::OnEnable() { UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this)); }

void AgeTipUI::OnDisable() { UIManager::Instance().CloseUI(UIManager::ScreenName(*this)); }

void AgeTipUI::BtnEvnt_BtnClose() {
    GameManager* gm = GameManager::Instance();
    if (engine::GameObject* notice = gm ? gm->Obj_AgeTipUI.Get() : nullptr) notice->SetActive(false);
}
