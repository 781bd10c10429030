#include "core/HintItem.h"

#include <algorithm>

#include "core/ResourceManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace {

// The background hugs the text row with this much room on each side.
constexpr float kBgPadding = 48.0f;
constexpr float kBgMinWidth = 320.0f;

engine::Color Transparent(engine::Color c) {
    c.a = 0;
    return c;
}

// The labels are as wide as their text, so the icon (anchored at the main
// text's right edge) and the text after it follow the words.
float FitWidth(engine::Text* text) {
    engine::RectTransform* rect = text ? text->rectTransform() : nullptr;
    if (!rect) return 0;
    const float w = text->preferredWidth();
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
    return w;
}

float WidthOf(const engine::Graphic* g) {
    engine::RectTransform* rect = g ? g->rectTransform() : nullptr;
    return rect ? rect->size().x : 0;
}

bool ActiveSelf(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }

}  // namespace

void HintItem::Reflect(engine::TypeBuilder<HintItem>& t) {
    t.Field("Img_BG", &HintItem::Img_BG)
        .Field("Txt_info", &HintItem::Txt_info)
        .Field("Img_ItemIcon", &HintItem::Img_ItemIcon)
        .Field("Txt_info2", &HintItem::Txt_info2)
        .Field("isUsed", &HintItem::isUsed)
        .Field("isEnd", &HintItem::isEnd)
        .Field("currentTime", &HintItem::currentTime);
}

void HintItem::SetInfo(const std::string& info, const std::string& iconName, const std::string& Info2,
                       Callback callback) {
    engine::Text* txt = Txt_info.Get();
    engine::Text* txt2 = Txt_info2.Get();
    engine::Image* icon = Img_ItemIcon.Get();
    if (txt) {
        txt->SetText(info);
        txt->SetColor(Transparent(txt->color()));
    }
    const float textWidth = FitWidth(txt);

    float w = 0;
    if (icon) {
        if (iconName.empty()) {
            icon->gameObject()->SetActive(false);
        } else {
            icon->gameObject()->SetActive(true);
            ResourceManager* resources = ResourceManager::Instance();
            auto sprite = resources ? resources->LoadSprite(iconName) : nullptr;
            // A missing sprite leaves the icon without a picture (the loader logged it).
            icon->SetSprite(sprite ? sprite->texture : std::string());
            icon->SetColor(Transparent(engine::Color::White()));
            icon->SetNativeSize();
            w = WidthOf(icon);
            if (txt2) {
                if (Info2.empty()) {
                    txt2->SetText("");
                } else {
                    txt2->SetText(Info2);
                    txt2->SetColor(Transparent(txt2->color()));
                    w += FitWidth(txt2);
                }
            }
        }
    }

    // The main text moves left by half the icon row, so text and row are centred together.
    if (txt) txt->transform()->SetLocalPosition(engine::Vector3{-w / 2, 0, 0});

    if (engine::Image* bg = Img_BG.Get()) {
        bg->SetColor(Transparent(engine::Color::White()));
        if (engine::RectTransform* rect = bg->rectTransform())
            rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                            std::max(kBgMinWidth, textWidth + w + 2 * kBgPadding));
    }

    hideCallBack = std::move(callback);
    currentTime = engine::Time::time();
    isUsed = true;
    isEnd = false;
    StartAnimation();
}

void HintItem::StartAnimation() {
    StopAnimations();
    FadeParts(1.0f, inAniTime);
}

void HintItem::EndAnimation(Callback callbcak) {
    isEnd = true;
    isUsed = false;
    // A fade-in still running would fight the fade-out, and an earlier end
    // would hand the object back a second time.
    StopAnimations();
    FadeParts(0.0f, outAniTime);

    engine::Transform* t = transform();
    engine::Ref<HintItem> self(this);
    tweens_.push_back(engine::Tween::LocalMoveY(t, t->localPosition().y + kFlyHeight, outAniTime)
                          .SetEase(engine::Ease::Linear)
                          .OnComplete([self, callbcak = std::move(callbcak)] {
                              HintItem* item = self.Get();
                              if (!item) return;
                              item->gameObject()->SetActive(false);
                              if (callbcak) callbcak(item);
                          }));
}

void HintItem::FixedUpdate() {
    if (isUsed && engine::Time::time() - currentTime >= MAX_DISPLAY_TIME) EndAnimation(hideCallBack);
}

void HintItem::FadeParts(float alpha, float duration) {
    if (engine::Image* bg = Img_BG.Get()) tweens_.push_back(engine::Tween::Fade(bg, alpha, duration));
    if (engine::Text* txt = Txt_info.Get()) tweens_.push_back(engine::Tween::Fade(txt, alpha, duration));
    // Parts switched off in the template or for this toast stay as they are.
    if (engine::Text* txt2 = Txt_info2.Get(); ActiveSelf(txt2)) tweens_.push_back(engine::Tween::Fade(txt2, alpha, duration));
    if (engine::Image* icon = Img_ItemIcon.Get(); ActiveSelf(icon)) tweens_.push_back(engine::Tween::Fade(icon, alpha, duration));
}

void HintItem::StopAnimations() {
    for (engine::Tween& tw : tweens_) tw.Kill();
    tweens_.clear();
}
