// UI costs per frame: laying out labels (first time, after a number changes,
// unchanged) and building the draw list and raycasting for a 200-element screen.
// The "rasterized" counter is glyph bitmaps made per iteration: after a label's
// first frame it stays at 0.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UIDrawListBuilder.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace {

struct UIScene {
    Scene scene{"Bench", true};
    GameObject* canvas = nullptr;
    UIScene() {
        RegisterUITypes();
        Screen::SetSize(540, 960);
        Scene::SetActive(&scene);
        canvas = CreateUIObject(scene, "Canvas");
        canvas->AddComponent<Canvas>();
    }
    ~UIScene() { Scene::SetActive(nullptr); }
    GameObject* Node(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = CreateUIObject(scene, name, parent ? parent : canvas);
        auto* rt = static_cast<RectTransform*>(g->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return g;
    }
    Text* Label(GameObject* parent, const std::string& text, Vector2 pos) {
        Text* t = Node("Label", parent, pos, {300, 60})->AddComponent<Text>();
        t->SetText(text);
        t->SetAlignment(TextAnchor::MiddleCenter);
        return t;
    }
};

// A label's first frame: eight characters never drawn before, so each is rasterised.
void BM_LabelFirstLayout(benchmark::State& state) {
    Font* font = FontLibrary::Get();
    if (!font) {
        state.SkipWithError("default font missing");
        return;
    }
    GlyphAtlas& atlas = FontLibrary::atlas();
    char32_t next = 0x4E00;
    TextLayoutParams p;
    p.fontSize = 36;
    p.scale = 0.75f;
    p.alignment = TextAnchor::MiddleCenter;
    TextLayoutResult out;
    const uint64_t before = atlas.rasterizedCount();
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            char32_t c = next++;
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
        LayoutText(text, *font, atlas, {-150, -30, 300, 60}, p, out);
        benchmark::DoNotOptimize(out.quads.data());
    }
    state.counters["rasterized"] =
        benchmark::Counter(static_cast<double>(atlas.rasterizedCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LabelFirstLayout)->Iterations(1000);

// The coin counter changes: only that label is laid out again, from glyphs already in the atlas.
void BM_LabelRelayoutAfterNumberChange(benchmark::State& state) {
    UIScene ui;
    Text* coins = ui.Label(nullptr, "0123456789", {0, 400});
    coins->layout();
    GlyphAtlas& atlas = FontLibrary::atlas();
    const uint64_t before = atlas.rasterizedCount();
    const uint64_t layoutsBefore = coins->layoutCount();
    int n = 1000;
    for (auto _ : state) {
        coins->SetText(std::to_string(n++));
        benchmark::DoNotOptimize(coins->layout().quads.data());
    }
    state.counters["rasterized"] =
        benchmark::Counter(static_cast<double>(atlas.rasterizedCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["layouts"] = benchmark::Counter(static_cast<double>(coins->layoutCount() - layoutsBefore),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LabelRelayoutAfterNumberChange);

// A frame where the label did not change: the cached layout is reused.
void BM_LabelUnchanged(benchmark::State& state) {
    UIScene ui;
    Text* title = ui.Label(nullptr, "选中使用金币购买", {0, 400});
    title->layout();
    const uint64_t layoutsBefore = title->layoutCount();
    for (auto _ : state) benchmark::DoNotOptimize(title->layout().quads.data());
    state.counters["layouts"] = benchmark::Counter(static_cast<double>(title->layoutCount() - layoutsBefore),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LabelUnchanged);

// A busy screen of 200 graphics: 40 rounded panels, 40 pill buttons with
// labels, 40 coin discs, 40 filled bars.
struct BusyScreen : UIScene {
    BusyScreen() {
        for (int i = 0; i < 40; ++i) {
            float y = 560.0f - 28.0f * i;
            GameObject* panel = Node("Panel", nullptr, {-180, y}, {320, 24});
            auto* pi = panel->AddComponent<Image>();
            pi->SetShape(Image::Shape::RoundedRectangle);
            pi->SetColor({1, 0.97f, 0.9f, 1});
            GameObject* btn = Node("Button", nullptr, {150, y}, {200, 24});
            auto* bi = btn->AddComponent<Image>();
            bi->SetShape(Image::Shape::RoundedRectangle);
            bi->SetCornerRadius(12);
            bi->SetColor({0.3f, 0.8f, 0.3f, 1});
            btn->AddComponent<Button>();
            Text* t = Label(btn, "领取 " + std::to_string(i * 10), {0, 0});
            t->SetFontSize(24);
            t->SetBold(true);
            GameObject* coin = Node("Coin", panel, {-140, 0}, {24, 24});
            auto* ci = coin->AddComponent<Image>();
            ci->SetShape(Image::Shape::Circle);
            ci->SetColor({1, 0.8f, 0.1f, 1});
            GameObject* bar = Node("Bar", panel, {20, 0}, {200, 12});
            auto* fi = bar->AddComponent<Image>();
            fi->SetType(Image::ImageType::Filled);
            fi->SetFillAmount(i / 40.0f);
            fi->SetShape(Image::Shape::RoundedRectangle);
        }
    }
};

void BM_DrawList200Elements(benchmark::State& state) {
    BusyScreen ui;
    UIDrawList list;
    size_t drawn = UIDrawListBuilder::Build(ui.scene, list);  // first frame lays the labels out
    const uint64_t before = FontLibrary::atlas().rasterizedCount();
    for (auto _ : state) {
        drawn = UIDrawListBuilder::Build(ui.scene, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["graphics"] = static_cast<double>(drawn);
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["rasterized"] = benchmark::Counter(
        static_cast<double>(FontLibrary::atlas().rasterizedCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawList200Elements)->Unit(benchmark::kMicrosecond);

// The pointer's raycast into the busy screen's middle, once per iteration.
void TimeRaycast(benchmark::State& state, Scene& scene) {
    EventSystem events;
    events.SceneChanged(&scene);
    size_t hits = 0;
    for (auto _ : state) {
        hits = events.Raycast({400, 480}).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_Raycast200Elements(benchmark::State& state) {
    BusyScreen ui;
    TimeRaycast(state, ui.scene);
}
BENCHMARK(BM_Raycast200Elements)->Unit(benchmark::kMicrosecond);

// The same screen beside a level's worth of objects that are not UI (a level
// has its pieces, balls and their holders at the scene's root): the pointer's
// pass each frame should cost the UI, not the rest of the scene.
void BM_RaycastBesideLevelObjects(benchmark::State& state) {
    BusyScreen ui;
    for (int64_t i = 0; i < state.range(0) / 4; ++i) {
        GameObject* holder = ui.scene.CreateGameObject("Piece");
        for (int k = 0; k < 3; ++k) ui.scene.CreateGameObject("Part", holder);
    }
    TimeRaycast(state, ui.scene);
    state.counters["objects"] = static_cast<double>(ui.scene.objectCount());
}
BENCHMARK(BM_RaycastBesideLevelObjects)->Arg(0)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
