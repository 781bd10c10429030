/*
 * Runs the notice panel through its active state: enabling it registers the screen with UIManager
 * and starts the pop and fade, disabling it unregisters the screen. The close button only
 * deactivates the object held by GameManager.
 */
#include "screens/AgeTipUI.h"

#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "level/GameManager.h"
#include "screens/ScreenParts.h"

void AgeTipUI::Reflect(engine::TypeBuilder<AgeTipUI>& t) { t.Field("Btn_BtnClose", &AgeTipUI::Btn_BtnClose); }

AgeTipUI* AgeTipUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_AgeTipUI); }

void AgeTipUI::Awake() {
    if (engine::Button* b = Btn_BtnClose.Get()) b->onClick.Add(this, &AgeTipUI::BtnEvnt_BtnClose);
}

void AgeTipUI::OnEnable() {
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    // The notice pops in (a slight overshoot) while its backdrop fades up.
    if (engine::GameObject* body = gameObject()->FindChild("root")) {
        engine::Transform* t = body->transform();
        // A tween left from an earlier showing would keep changing the scale that is set next.
        engine::Tween::KillAll(t);
        t->SetLocalScale(engine::Vector3{0.6f, 0.6f, 1});
        engine::Tween::Scale(t, engine::Vector3{1, 1, 1}, kShowSeconds).SetEase(engine::Ease::OutBack);
    }
    if (engine::GameObject* dim = gameObject()->FindChild("Dim"))
        if (engine::Image* img = dim->GetComponent<engine::Image>()) {
            // Read once only, while still unset (-1): a later showing may find the alpha part way
            // through a fade and would take that as the target.
            if (dimAlpha_ < 0) dimAlpha_ = img->color().a;
            engine::Tween::KillAll(img);
            engine::Color c = img->color();
            c.a = 0;
            img->SetColor(c);
            engine::Tween::Fade(img, dimAlpha_, kShowSeconds);
        }
}

// Balances the ShowGameUI() call in OnEnable(), however the panel gets deactivated.
void AgeTipUI::OnDisable() { UIManager::Instance().CloseUI(UIManager::ScreenName(*this)); }

void AgeTipUI::BtnEvnt_BtnClose() {
    GameManager* gm = GameManager::Instance();
    if (engine::GameObject* notice = gm ? gm->Obj_AgeTipUI.Get() : nullptr) notice->SetActive(false);
}
