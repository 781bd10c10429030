/*
 * Fills, opens and confirms the prize popup. Init parses its text values, stores the kind and id,
 * and shows the one picture group that fits. Activating the object afterwards runs OnEnable, which
 * reports the screen to UIManager and grows the body; OnDisable undoes both. ConfimOnClick works
 * from the kind and id that Init stored, so Init has to come before the popup is shown. Display
 * and equipping both ask SkinKind for the slot, which keeps the picture and the equipped item in
 * agreement.
 */
#include "core/RewardUI.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "config/ConfigManager.h"
#include "core/GameTypes.h"
#include "core/ResourceManager.h"
#include "core/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"

namespace {

// The result is a view into the caller's text, so that text must outlive it. Blank input gives an
// empty view, which both parsers below reject.
std::string_view Trimmed(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Whole numbers as the text form gives them: optional white space and sign.
int64_t ParseWhole(const std::string& text, int64_t lo, int64_t hi, const char* what) {
    std::string_view s = Trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // The sign is already stripped and from_chars takes none for an unsigned type, so "+-5" fails
    // here. Parsing "12x" stops at the x, and the end check rejects it. A number too large for 64
    // bits passes on to the range check, to be reported as out of range.
    if (s.empty() || end != s.data() + s.size() || ec == std::errc::invalid_argument)
        throw std::invalid_argument(fmt::format("reward popup: \"{}\" is not a valid {}", text, what));
    // The largest magnitude allowed for the sign. Adding 1 before negating keeps even the lowest
    // int64_t from overflowing: lo = -2147483648 gives 2147483647 + 1 = 2147483648. With lo = 0
    // the unsigned sum wraps to 0, so "-0" passes and "-1" is out of range.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        throw std::out_of_range(fmt::format("reward popup: \"{}\" is out of range for {}", text, what));
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

int32_t ParseInt32(const std::string& text) {
    return static_cast<int32_t>(ParseWhole(text, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max(), "prize kind"));
}

uint32_t ParseUInt32(const std::string& text) {
    return static_cast<uint32_t>(ParseWhole(text, 0, std::numeric_limits<uint32_t>::max(), "item id or amount"));
}

// Only the input is lowercased, so the words compared against must be lowercase. "True" from Param
// matches; "1" throws.
bool ParseBool(const std::string& text) {
    std::string_view s = Trimmed(text);
    auto same = [s](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
        return true;
    };
    if (same("true")) return true;
    if (same("false")) return false;
    throw std::invalid_argument(fmt::format("reward popup: \"{}\" is not a valid backdrop flag", text));
}

std::shared_ptr<Assets::Config::ShopData> ShopItem(uint32_t id) {
    const auto& shop = ConfigManager::Instance().ShopData;
    return shop ? shop->GetData(id) : nullptr;
}

void ShowPicture(engine::Image* img, const std::string& icon, bool nativeSize) {
    if (!img) return;
    ResourceManager* resources = icon.empty() ? nullptr : ResourceManager::Instance();
    auto sprite = resources ? resources->LoadSkin(icon) : nullptr;
    // Set even when no sprite was found, so the picture of an earlier prize does not stay on show.
    img->SetSprite(sprite ? sprite->texture : std::string());
    if (nativeSize) img->SetNativeSize();
}

}  // namespace

void RewardUI::Reflect(engine::TypeBuilder<RewardUI>& t) {
    t.Field("Obj_modelRoot", &RewardUI::Obj_modelRoot)
        .Field("Img_model", &RewardUI::Img_model)
        .Field("Obj_pinRoot", &RewardUI::Obj_pinRoot)
        .Field("Img_pin", &RewardUI::Img_pin)
        .Field("Obj_coinRoot", &RewardUI::Obj_coinRoot)
        .Field("txt_coin", &RewardUI::txt_coin)
        .Field("btn_confim", &RewardUI::btn_confim)
        .Field("bg", &RewardUI::bg)
        .Field("root", &RewardUI::root)
        .Field("Obj_bg", &RewardUI::Obj_bg)
        .Field("curSkinId", &RewardUI::curSkinId)
        .Field("curSkinType", &RewardUI::curSkinType)
        .Field("showBg", &RewardUI::showBg);
}

// GameManager is asked only while the kept reference gives null. The result is still null when
// there is no manager, popup object or component.
RewardUI* RewardUI::Instance() {
    if (RewardUI* held = m_Instance.Get()) return held;
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* obj = gm->Obj_RewardUI.Get()) m_Instance = obj->GetComponent<RewardUI>();
    return m_Instance.Get();
}

void RewardUI::Init(const std::vector<Param>& objs, std::function<void()> afterConfim) {
    if (objs.size() < 2) throw std::out_of_range("reward popup: Init needs the prize kind and the item id or amount");
    // Everything is read before anything changes, so a bad value leaves the popup as it was.
    const int32_t kind = ParseInt32(objs[0].text);
    const uint32_t id = ParseUInt32(objs[1].text);
    const bool withBg = objs.size() >= 3 ? ParseBool(objs[2].text) : true;

    // These must be stored before SkinKind is called below, since it reads the members and not the
    // locals.
    curSkinType = kind;
    curSkinId = id;
    showBg = withBg;
    if (engine::GameObject* dim = Obj_bg.Get()) dim->SetActive(showBg);
    // Without the backdrop, a soft shade around the body keeps the screen
    // underneath (a shop's tabs, its buttons) reading as behind the popup.
    if (engine::Transform* body = root.Get())
        if (engine::Transform* shade = body->Find("Backing")) shade->gameObject()->SetActive(!showBg);
    if (afterConfim) act_afterConfim = std::move(afterConfim);

    if (kind == kKindCoin) {
        ShowOnly(Obj_coinRoot.Get());
        if (engine::Text* txt = txt_coin.Get()) txt->SetText(fmt::format("+{0}", id));
        return;
    }
    // An unknown kind shows no group. It stays stored, so confirming equips nothing but still runs
    // the hook and the callback.
    if (kind != kKindModel && kind != kKindPin) {
        ShowOnly(nullptr);
        return;
    }

    auto item = ShopItem(id);
    if (!item) spdlog::error("reward popup: shop item {} not found; shown without its picture", id);
    const std::string icon = item ? item->Icon : std::string();
    if (SkinKind() == kKindPin) {
        ShowOnly(Obj_pinRoot.Get());
        ShowPicture(Img_pin.Get(), icon, false);
    } else {
        ShowOnly(Obj_modelRoot.Get());
        ShowPicture(Img_model.Get(), icon, true);
    }
}

// Chest and prize-bar skins arrive as kind 2 whatever they are, so for a
// skin the item's own type decides where it shows and which slot it equips:
// a character skin never replaces the balls. The kind as given is kept.
int32_t RewardUI::SkinKind() const {
    // For coins curSkinId is an amount: 500 coins must not be looked up as shop item 500.
    if (curSkinType != kKindModel && curSkinType != kKindPin) return curSkinType;
    auto item = ShopItem(curSkinId);
    if (item && (item->Type == static_cast<uint32_t>(ShopType::Skin) || item->Type == static_cast<uint32_t>(ShopType::Pin)))
        return static_cast<int32_t>(item->Type);
    return curSkinType;
}

void RewardUI::ConfimOnClick() {
    // Hidden before the callback runs, so a callback that shows the popup again for another prize
    // is not undone here.
    gameObject()->SetActive(false);
    if (SceneMangment* levels = SceneMangment::Instance()) {
        const int32_t kind = SkinKind();
        if (kind == kKindPin)
            levels->PinSkinId(curSkinId);
        else if (kind == kKindModel)
            levels->PlayerSkinId(curSkinId);
    }
    // Comes before the callback, which may call Init and overwrite curSkinId.
    if (onItemConfirmed) onItemConfirmed(curSkinId);

    // Taken out before the call, so a callback that prepares the next prize
    // with a callback of its own keeps it.
    std::function<void()> after = std::move(act_afterConfim);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // a later confirm could run something left over.
    act_afterConfim = nullptr;
    if (after) after();
}

void RewardUI::Awake() {
    if (engine::Button* btn = btn_confim.Get()) btn->onClick.Add(this, &RewardUI::ConfimOnClick);
}

void RewardUI::OnEnable() {
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    ScaleRoot(1.0f, {});
}

void RewardUI::OnDisable() {
    ribbons_.Restore();
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    for (const auto& group : {Obj_modelRoot, Obj_pinRoot, Obj_coinRoot})
        if (engine::GameObject* g = group.Get()) g->SetActive(false);
    // The shrink finishes half a second later, when the popup may already be destroyed, so the
    // completion holds a Ref and checks it.
    engine::Ref<RewardUI> self(this);
    ScaleRoot(kClosedScale, [self] {
        if (RewardUI* ui = self.Get()) ui->showBg = true;
    });
}

void RewardUI::LateUpdate() { ribbons_.Hide(transform(), root.Get()); }

// Passing null turns all three groups off, since no live group equals it.
void RewardUI::ShowOnly(engine::GameObject* group) {
    for (const auto& g : {Obj_modelRoot, Obj_pinRoot, Obj_coinRoot})
        if (engine::GameObject* o = g.Get()) o->SetActive(o == group);
}

// A popup reopened while its closing still runs must not be shrunk by it.
void RewardUI::ScaleRoot(float to, std::function<void()> done) {
    rootTween_.Kill();
    engine::Transform* body = root.Get();
    // Without a body, done is dropped and not called, so closing then leaves showBg as it was.
    if (!body) return;
    rootTween_ = engine::Tween::Scale(body, to, kScaleSeconds).SetEase(engine::Ease::OutQuad);
    if (done) rootTween_.OnComplete(std::move(done));
}
