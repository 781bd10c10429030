#include "screens/AgeTipUI.h"

#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "level/GameManager.h"

void AgeTipUI::Reflect(engine::TypeBuilder<AgeTipUI>& t) { t.Field("Btn_BtnClose", &AgeTipUI::Btn_BtnClose); }

AgeTipUI* AgeTipUI::Instance() {
    if (AgeTipUI* held = m_Instance.Get()) return held;
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = gm->Obj_AgeTipUI.Get()) m_Instance = obj->GetComponent<AgeTipUI>();
    return m_Instance.Get();
}

void AgeTipUI::Awake() {
    if (engine::Button* b = Btn_BtnClose.Get()) b->onClick.Add(this, &AgeTipUI::BtnEvnt_BtnClose);
}

void AgeTipUI::OnEnable() { UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this)); }

void AgeTipUI::OnDisable() { UIManager::Instance().CloseUI(UIManager::ScreenName(*this)); }

void AgeTipUI::BtnEvnt_BtnClose() {
    GameManager* gm = GameManager::Instance();
    if (engine::GameObject* notice = gm ? gm->Obj_AgeTipUI.Get() : nullptr) notice->SetActive(false);
}
