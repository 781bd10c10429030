// BoxItem: one chest of the chest room. A tap spends a key and opens it on a
// prize drawn at that moment (GachaLogic::OpenBox); 0.45 s later, when the
// lid is off, the chest shows the prize. Its number is its position among its
// siblings plus 1.
#pragma once

#include <memory>
#include <string>

#include "config/GachaPoolItem.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/BoxItemAnimator.h"

class BoxItem : public engine::Component {
    CUPDROP_COMPONENT(BoxItem)
public:
    static void Reflect(engine::TypeBuilder<BoxItem>& t);

    // Time from the tap to the prize showing, while the chest opens.
    static constexpr float kRevealSeconds = 0.45f;

    engine::Ref<engine::Image> Img_model;
    engine::Ref<engine::GameObject> Obj_coinRoot;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<BoxItemAnimator> box;
    engine::Ref<engine::Button> btn_box;
    // The prize this chest shows, or none while it is closed.
    std::shared_ptr<Assets::Config::GachaPoolItem> data;

    // Closed and empty.
    void Defalut();
    // Shows data.
    void Init();
    // The chest button's click handler.
    void Open();
    engine::Coroutine waitForAnimator();

    // 1-based position among the siblings.
    uint32_t BoxNumber() const;

    // A skin picture ("Image/Model/<icon>") at its own size; a missing picture
    // leaves the image empty rather than a plain block.
    static void ShowSkinPicture(engine::Image* image, const std::string& icon);

    void Awake() override;
};
