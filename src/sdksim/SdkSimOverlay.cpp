/*
 * Builds the simulated SDK's screens from engine UI objects and closes them on a button press or
 * when their time is up. Each show method fetches or creates the shared root, replaces an earlier
 * view of its kind and stores what the close needs: an end time, a callback or both. Frame() then
 * refreshes the countdowns and ends what has run out. Times are absolute, so the clock given to
 * Frame() must be the one given when the view was shown. Views are held by references that read as
 * null once the scene has destroyed them, and each use checks for that.
 */
#include "sdksim/SdkSimOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::TextAnchor;
using engine::Vector2;

namespace {

// The game's palette: bright flat colours, soft backdrops.
constexpr Color kBackdrop{0.08f, 0.10f, 0.18f, 0.92f};
// At 0.55 alpha the game stays visible behind interstitials and dialogs; the video's kBackdrop, at
// 0.92, nearly hides it.
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kCream{1.0f, 0.973f, 0.90f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.24f, 0.27f, 0.35f, 1.0f};
constexpr Color kSoftInk{0.45f, 0.49f, 0.58f, 1.0f};
constexpr Color kSky{0.47f, 0.76f, 0.96f, 1.0f};
constexpr Color kSkyDeep{0.30f, 0.58f, 0.88f, 1.0f};
constexpr Color kGold{1.0f, 0.78f, 0.24f, 1.0f};
constexpr Color kOrange{1.0f, 0.55f, 0.24f, 1.0f};
// SdkSimulator.cpp repeats this green and kGrey as literals for its dialog buttons, since these
// names are local to this file; change them together.
constexpr Color kGreen{0.30f, 0.78f, 0.42f, 1.0f};
constexpr Color kGrey{0.62f, 0.66f, 0.72f, 1.0f};
constexpr Color kPink{1.0f, 0.44f, 0.56f, 1.0f};

// A UI object under `parent`, anchored at `anchor` (both corners), centred on
// `pos` with `size`.
GameObject* Rect(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* g = parent->scene()->CreateGameObject(name, parent);
    RectTransform* rt = g->ReplaceTransform<RectTransform>();
    // With both anchors on one point, the size delta is the full size and does not depend on the
    // parent's size.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return g;
}

// Stretched over the whole parent.
GameObject* Fill(GameObject* parent, const std::string& name) {
    GameObject* g = parent->scene()->CreateGameObject(name, parent);
    RectTransform* rt = g->ReplaceTransform<RectTransform>();
    // With the anchors on the parent's opposite corners, a size delta of zero means exactly the
    // parent's size, and the object follows when that changes.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return g;
}

Image* Paint(GameObject* g, Color c, Image::Shape shape = Image::Shape::RoundedRectangle, float radius = 32) {
    Image* img = g->AddComponent<Image>();
    img->SetColor(c);
    img->SetShape(shape);
    img->SetCornerRadius(radius);
    return img;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, int size, Color c, bool bold,
            Vector2 anchor, Vector2 pos, Vector2 box, TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject* g = Rect(parent, name, anchor, pos, box);
    Text* t = g->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetBold(bold);
    t->SetColor(c);
    t->SetAlignment(align);
    // A label lies on top of its button's image; as a raycast target it would take the press meant
    // for the button.
    t->SetRaycastTarget(false);
    return t;
}

// A big pill button with a white bold label.
engine::Button* Pill(GameObject* parent, const std::string& name, const std::string& label, Color c, Vector2 anchor,
                     Vector2 pos, Vector2 size) {
    GameObject* g = Rect(parent, name, anchor, pos, size);
    // A radius of half the height makes the ends semicircles: 50 for a pill 100 high.
    Paint(g, c, Image::Shape::RoundedRectangle, size.y / 2);
    engine::Button* b = g->AddComponent<engine::Button>();
    Label(g, "Text", label, 36, kWhite, true, {0.5f, 0.5f}, {0, 0}, size);
    return b;
}

// A full-screen layer that swallows presses meant for the game below.
GameObject* Layer(GameObject* root, const std::string& name, Color c) {
    GameObject* g = Fill(root, name);
    // A plain rectangle, since rounded corners would leave the screen's corners uncovered. The
    // image is also what catches the presses.
    Paint(g, c, Image::Shape::Rectangle, 0);
    return g;
}

// Rounds up, so 2.1 s left reads "3" and "1" stays until the very end; "0" appears when the time
// is up, and a late frame's negative remainder is held there too.
std::string Seconds(double left) { return fmt::format("{}", static_cast<int>(std::ceil(std::max(0.0, left)))); }

}  // namespace

// The common parent of all views. It is made on first use and again after a scene change has
// destroyed it. Without an active scene it is null, and the show methods then return without
// showing anything.
GameObject* SdkSimOverlay::Root() {
    if (GameObject* r = root_.Get()) return r;
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return nullptr;
    GameObject* r = scene->CreateGameObject(kRootName);
    // The views below anchor themselves to this rectangle, so the root needs a RectTransform as
    // well.
    r->ReplaceTransform<RectTransform>();
    engine::Canvas* canvas = r->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->Refresh();
    root_ = r;
    return r;
}

// A hidden banner is kept for reuse, so its existence alone does not mean it is shown.
bool SdkSimOverlay::bannerShown() const {
    GameObject* b = banner_.Get();
    return b && b->activeSelf();
}

// `onEnd` runs at most once, from CloseVideo() or from Frame(). If there is no root to build
// under, it is dropped without being called.
void SdkSimOverlay::ShowRewardVideo(const std::string& scene, double seconds, double now,
                                    std::function<void(bool)> onEnd) {
    GameObject* root = Root();
    if (!root) return;
    // Removed at once, so two layers don't overlap. The earlier callback is overwritten below
    // without being called; the simulator avoids that by ignoring a show while a video is up.
    if (GameObject* old = video_.Get()) old->scene()->DestroyImmediate(old);
    GameObject* layer = Layer(root, "RewardVideo", kBackdrop);
    video_ = layer;
    // An end time instead of a running remainder: shown at 100 s for 15 s, it ends at 115 s
    // however the frames fall.
    videoEnd_ = now + seconds;
    onVideoEnd_ = std::move(onEnd);

    // Anchored to the top edge with its centre 150 below it, so the ribbon, 96 high, covers 102 to
    // 198 below the edge.
    GameObject* ribbon = Rect(layer, "Ribbon", {0.5f, 1}, {0, -150}, {360, 96});
    Paint(ribbon, kGold, Image::Shape::RoundedRectangle, 48);
    // Dark ink on the gold ribbon: white on gold is barely 1.5:1.
    Label(ribbon, "Title", "奖励视频", 48, kInk, true, {0.5f, 0.5f}, {0, 0}, {360, 96});

    GameObject* screen = Rect(layer, "Screen", {0.5f, 0.5f}, {0, 190}, {640, 360});
    Paint(screen, kSky, Image::Shape::RoundedRectangle, 32);
    GameObject* play = Rect(screen, "Play", {0.5f, 0.5f}, {0, 0}, {160, 160});
    Paint(play, kWhite, Image::Shape::Circle);
    Label(play, "Mark", "▶", 112, kSkyDeep, true, {0.5f, 0.5f}, {8, 4}, {160, 160});
    // The scene is the game's internal name: a small note for the tester,
    // not a headline for the player.
    GameObject* tag = Rect(layer, "SceneTag", {0.5f, 0.5f}, {0, -40}, {520, 48});
    Label(tag, "Scene", "场景：" + scene, 28, kGrey, false, {0.5f, 0.5f}, {0, 0}, {520, 48});

    GameObject* count = Rect(layer, "Countdown", {0.5f, 0.5f}, {0, -200}, {150, 150});
    Paint(count, kOrange, Image::Shape::Circle);
    // Kept so that Frame() can rewrite the number; the first value is set here, so the circle is
    // not blank before that.
    videoCount_ = Label(count, "Seconds", Seconds(seconds), 64, kWhite, true, {0.5f, 0.5f}, {0, 0}, {150, 150});
    Label(layer, "Hint", "看完视频即可获得奖励", 36, kWhite, false, {0.5f, 0.5f}, {0, -330}, {640, 60});

    engine::Button* close = Pill(layer, "btn_close", "关闭（放弃奖励）", kGrey, {0.5f, 0}, {0, 170}, {440, 100});
    // The button reports an early close however little time is left; the full viewing is reported
    // by Frame() alone.
    close->onClick.AddListener([this] { CloseVideo(true); }, layer);
}

void SdkSimOverlay::CloseVideo(bool closedEarly) {
    GameObject* v = video_.Get();
    // A second press before the layer is really gone finds video_ already null and ends here, so
    // the callback does not run twice.
    if (!v) return;
    // Destroy() rather than DestroyImmediate(), since the call may come from a button inside this
    // very layer.
    v->scene()->Destroy(v);
    video_ = nullptr;
    // Taken out of the member before it is called: the callback may show another video, whose own
    // callback would be lost if the member were cleared afterwards.
    std::function<void(bool)> done = std::move(onVideoEnd_);
    onVideoEnd_ = nullptr;
    if (done) done(closedEarly);
}

// Unlike a video it has no end callback: nobody is told whether it ran out or was closed.
void SdkSimOverlay::ShowInterstitial(const std::string& title, const std::string& reason, double seconds, double now) {
    GameObject* root = Root();
    if (!root) return;
    if (GameObject* old = interstitial_.Get()) old->scene()->DestroyImmediate(old);
    GameObject* layer = Layer(root, "Interstitial", kDim);
    interstitial_ = layer;
    interstitialEnd_ = now + seconds;

    GameObject* panel = Rect(layer, "Panel", {0.5f, 0.5f}, {0, 40}, {620, 760});
    Paint(panel, kCream, Image::Shape::RoundedRectangle, 32);
    // Centred on the panel's top edge, so half of its height, 50, stands above the panel.
    GameObject* ribbon = Rect(panel, "Ribbon", {0.5f, 1}, {0, 0}, {420, 100});
    Paint(ribbon, kPink, Image::Shape::RoundedRectangle, 50);
    Label(ribbon, "Title", title, 48, kWhite, true, {0.5f, 0.5f}, {0, 0}, {420, 100});
    GameObject* screen = Rect(panel, "Screen", {0.5f, 0.5f}, {0, 80}, {540, 340});
    Paint(screen, kSky, Image::Shape::RoundedRectangle, 32);
    GameObject* play = Rect(screen, "Play", {0.5f, 0.5f}, {0, 0}, {130, 130});
    Paint(play, kWhite, Image::Shape::Circle);
    Label(play, "Mark", "▶", 96, kSkyDeep, true, {0.5f, 0.5f}, {7, 4}, {130, 130});
    Label(panel, "Reason", reason, 36, kInk, true, {0.5f, 0.5f}, {0, -125}, {560, 56});
    interstitialCount_ = Label(panel, "Seconds", Seconds(seconds) + " 秒后关闭", 28, kSoftInk, false, {0.5f, 0.5f},
                               {0, -180}, {560, 44});
    engine::Button* close = Pill(panel, "btn_close", "关闭", kGrey, {0.5f, 0}, {0, 100}, {300, 96});
    close->onClick.AddListener([this] { CloseInterstitial(); }, layer);
}

// Also fine to call with nothing showing; the reference is then just cleared.
void SdkSimOverlay::CloseInterstitial() {
    if (GameObject* i = interstitial_.Get()) i->scene()->Destroy(i);
    interstitial_ = nullptr;
}

// One banner object is built at the first show, then moved and switched on or off, so repeated
// open and close calls build nothing new.
void SdkSimOverlay::SetBanner(bool shown, bool bottom) {
    GameObject* b = banner_.Get();
    // Hiding comes before Root(), so closing a banner that was not opened creates no objects.
    if (!shown) {
        if (b) b->SetActive(false);
        return;
    }
    GameObject* root = Root();
    if (!root) return;
    if (!b) {
        b = Rect(root, "Banner", {0.5f, 0}, {0, 80}, {688, 136});
        Paint(b, kCream, Image::Shape::RoundedRectangle, 32);
        GameObject* badge = Rect(b, "Badge", {0, 0.5f}, {76, 0}, {104, 104});
        Paint(badge, kOrange, Image::Shape::RoundedRectangle, 28);
        Label(badge, "Text", "广告", 32, kWhite, true, {0.5f, 0.5f}, {0, 0}, {104, 104});
        Label(b, "Title", "横幅广告", 36, kInk, true, {0, 0.5f}, {260, 22}, {200, 48}, TextAnchor::MiddleLeft);
        Label(b, "Body", "桌面模拟 SDK", 28, kSoftInk, false, {0, 0.5f}, {260, -26}, {200, 40}, TextAnchor::MiddleLeft);
        GameObject* open = Rect(b, "Open", {1, 0.5f}, {-110, 0}, {180, 96});
        Paint(open, kGreen, Image::Shape::RoundedRectangle, 48);
        Label(open, "Text", "打开", 36, kWhite, true, {0.5f, 0.5f}, {0, 0}, {180, 96});
        banner_ = b;
    }
    // The cast holds because Rect() gave the banner a RectTransform.
    RectTransform* rt = static_cast<RectTransform*>(b->transform());
    Vector2 anchor = bottom ? Vector2{0.5f, 0} : Vector2{0.5f, 1};
    rt->SetAnchors(anchor, anchor);
    // The centre lies 80 inside the chosen edge; at a height of 136 the strip covers 12 to 148
    // from it.
    rt->SetAnchoredPosition({0, bottom ? 80.0f : -80.0f});
    b->SetActive(true);
}

// A new dialog replaces an open one, and the replaced one's `onChoice` is dropped uncalled.
void SdkSimOverlay::ShowDialog(const std::string& title, const std::string& body, std::vector<Choice> choices,
                               std::function<void(int)> onChoice) {
    GameObject* root = Root();
    if (!root) return;
    if (GameObject* old = dialog_.Get()) old->scene()->DestroyImmediate(old);
    GameObject* layer = Layer(root, "Dialog", kDim);
    dialog_ = layer;
    onChoice_ = std::move(onChoice);

    GameObject* panel = Rect(layer, "Panel", {0.5f, 0.5f}, {0, 0}, {620, 560});
    Paint(panel, kWhite, Image::Shape::RoundedRectangle, 32);
    GameObject* ribbon = Rect(panel, "Ribbon", {0.5f, 1}, {0, 0}, {440, 100});
    Paint(ribbon, kOrange, Image::Shape::RoundedRectangle, 50);
    Label(ribbon, "Title", title, 48, kWhite, true, {0.5f, 0.5f}, {0, 0}, {440, 100});
    Label(panel, "Body", body, 36, kInk, false, {0.5f, 0.5f}, {0, 40}, {540, 220});
    float width = choices.size() > 1 ? 250.0f : 360.0f;
    float gap = 30.0f;
    float total = static_cast<float>(choices.size()) * width + static_cast<float>(choices.size() - 1) * gap;
    for (size_t i = 0; i < choices.size(); ++i) {
        // Centres the row of buttons. Two choices: total = 2 * 250 + 30 = 530, so x is -265 + 125
        // = -140, then 140. One choice: -180 + 180 = 0.
        float x = -total / 2 + width / 2 + static_cast<float>(i) * (width + gap);
        engine::Button* b = Pill(panel, fmt::format("btn_{}", i), choices[i].label, choices[i].color, {0.5f, 0},
                                 {x, 110}, {width, 100});
        // Copied for the lambda, which runs long after the loop has ended.
        int index = static_cast<int>(i);
        b->onClick.AddListener([this, index] { CloseDialog(index); }, layer);
    }
}

void SdkSimOverlay::CloseDialog(int choice) {
    if (GameObject* d = dialog_.Get()) d->scene()->Destroy(d);
    dialog_ = nullptr;
    // Same order as in CloseVideo(): the member is free before the callback runs, so the callback
    // may open the next dialog.
    std::function<void(int)> done = std::move(onChoice_);
    onChoice_ = nullptr;
    if (done) done(choice);
}

void SdkSimOverlay::Frame(double now) {
    if (video_.Get()) {
        if (Text* t = videoCount_.Get()) t->SetText(Seconds(videoEnd_ - now));
        // The test uses the same `now` as the countdown, so the video ends in the frame that shows
        // "0".
        if (now >= videoEnd_) CloseVideo(false);
    } else if (onVideoEnd_) {
        // The scene went away under the video: it ends unseen.
        std::function<void(bool)> done = std::move(onVideoEnd_);
        onVideoEnd_ = nullptr;
        // Reported as closed early, so no reward is given for a video that was cut off.
        done(true);
    }
    // Checked apart from the video, since both can be up at once. One lost with its scene needs no
    // handling, as nobody waits for it.
    if (interstitial_.Get()) {
        if (Text* t = interstitialCount_.Get()) t->SetText(Seconds(interstitialEnd_ - now) + " 秒后关闭");
        if (now >= interstitialEnd_) CloseInterstitial();
    }
}

// Destroying the root takes all views with it. Pending callbacks are discarded, not called, so
// clearing sends the game no late reply.
void SdkSimOverlay::Clear() {
    if (GameObject* r = root_.Get()) r->scene()->DestroyImmediate(r);
    root_ = nullptr;
    video_ = nullptr;
    interstitial_ = nullptr;
    banner_ = nullptr;
    dialog_ = nullptr;
    onVideoEnd_ = nullptr;
    onChoice_ = nullptr;
}

