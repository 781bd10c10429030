// The screens' texts: every fixed label of the prefabs and the main scene
// names its text in the text table (none is typed into the files), shows it
// in the game's language, and every text the screens show, fixed or set by
// the code, stays inside its label in both languages at a small and a tall
// phone screen.
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <tuple>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "config/ConstStringTools.h"
#include "core/GameTypes.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "core/HintUI.h"
#include "screens/ScreenGame.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The prefab and scene files of the game's screens.
std::vector<fs::path> ScreenFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(CUPDROP_ASSET_DIR) / "prefab" / "UI")) files.push_back(e.path());
    files.push_back(fs::path(CUPDROP_ASSET_DIR) / "scenes" / "main.json");
    std::sort(files.begin(), files.end());
    return files;
}

bool HasHan(const std::string& utf8) {
    for (char32_t c : engine::DecodeUtf8(utf8))
        if (c >= 0x4E00 && c <= 0x9FFF) return true;
    return false;
}

// Texts typed into a label (Chinese, which only the table may hold) and text
// ids of labels, per object path.
void Walk(const Json& node, const std::string& path, std::vector<std::string>& typed, std::vector<uint32_t>& ids) {
    const std::string here = path + "/" + node.value("name", "?");
    for (const Json& c : node.value("components", Json::array())) {
        if (c.value("type", "") == "Text" && HasHan(c.value("text", ""))) typed.push_back(here + ": " + c["text"].get<std::string>());
        if (c.value("type", "") == "ConstStringTools") ids.push_back(c.value("txtId", 0u));
    }
    for (const Json& child : node.value("children", Json::array())) Walk(child, here, typed, ids);
}

TEST(ScreenTextFiles, NoLabelHasItsTextTypedInAndEveryTextIdIsInTheTable) {
    engine::ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
    ConfigManager::Instance().LoadConfig();
    std::vector<std::string> typed;
    std::vector<uint32_t> ids;
    for (const fs::path& file : ScreenFiles()) {
        std::ifstream in(file);
        Json j = Json::parse(in);
        for (const Json& root : j.contains("objects") ? j["objects"] : Json::array({j})) Walk(root, file.filename().string(), typed, ids);
    }
    EXPECT_EQ(typed, std::vector<std::string>{}) << "texts belong in content/tables/ConstStringData.json";
    EXPECT_GE(ids.size(), 50u);
    for (uint32_t id : ids) {
        EXPECT_NE(CommonFunction::GetConstString(id, EAppLanguage::Chinese), "") << id;
        EXPECT_NE(CommonFunction::GetConstString(id, EAppLanguage::English), "") << id;
    }
}

// The main scene's labels wake before the level controller's start-up has
// loaded the tables: the first of them loads them, and the start-up load
// replaces them with fresh ones afterwards.
TEST(LabelsBeforeTheTables, TheFirstLabelLoadsTheTablesAndTheStartUpLoadReplacesThem) {
    char tmpl[] = "/tmp/cupdrop-labels-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    ConfigManager::Instance().ConstStringData.reset();
    engine::DeviceServices::Instance().Reset();
    SdkRecorder::Instance().Reset();
    {
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (root / "data").string();
        o.assetDir = CUPDROP_ASSET_DIR;
        GameApp app(o);
        ASSERT_TRUE(app.Setup());
        auto first = ConfigManager::Instance().ConstStringData;
        ASSERT_NE(first, nullptr) << "no label loaded the tables";
        engine::Scene& scene = app.engine().scene();
        auto textAt = [&](const std::string& path) {
            engine::GameObject* g = scene.FindByPathIncludingInactive(path);
            auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
            return t ? t->text() : std::string("(no label)");
        };
        EXPECT_EQ(textAt("/Canvas/Top/btn_shop/Label"), "商店");

        auto driver = app.MakeDriver();
        std::istringstream script("frames 1\n");
        std::ostringstream out;
        driver->Run(script, out);
        EXPECT_NE(ConfigManager::Instance().ConstStringData, first);
        EXPECT_EQ(textAt("/Canvas/Top/btn_shop/Label"), "商店");

        // The failed panel's labels fill when it first shows, from the table.
        scene.FindByPathIncludingInactive("/Canvas/LevelFailedMenu")->SetActive(true);
        EXPECT_EQ(textAt("/Canvas/LevelFailedMenu/Panel/Ribbon/Title"), "关卡失败");
        EXPECT_EQ(textAt("/Canvas/LevelFailedMenu/Panel/btn_retry/Label"), "重试");
    }
    SdkRecorder::Instance().Reset();
    fs::remove_all(root);
}

struct Shape {
    int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// The language is a string, not a pointer, so that the case prints as its text.
class ScreenTexts : public screengame::ScreenGame,
                    public ::testing::WithParamInterface<std::tuple<std::string, Shape>> {
protected:
    std::string FolderName() const override { return "texts"; }
    uint64_t Seed() const override { return 5; }
    bool WithSimulator() const override { return true; }
    void Configure(GameOptions& o) override {
        o.language = std::get<0>(GetParam());
        o.windowWidth = std::get<1>(GetParam()).width;
        o.windowHeight = std::get<1>(GetParam()).height;
    }
    EAppLanguage Language() const {
        return std::get<0>(GetParam()) == "en" ? EAppLanguage::English : EAppLanguage::Chinese;
    }

    std::vector<engine::GameObject*> AllObjects() {
        std::vector<engine::GameObject*> out;
        std::function<void(engine::GameObject*)> add = [&](engine::GameObject* g) {
            out.push_back(g);
            for (size_t i = 0; i < g->childCount(); ++i) add(g->child(i));
        };
        engine::Scene& scene = app_->engine().scene();
        for (size_t i = 0; i < scene.rootCount(); ++i) add(scene.root(i));
        return out;
    }

    // Every glyph of `text` laid out in the label lies inside the label's
    // rectangle (a unit of slack for antialiased edges).
    static ::testing::AssertionResult Fits(engine::Text* label, const std::string& text) {
        label->SetText(text);
        const engine::TextLayoutResult& layout = label->layout();
        const engine::Rect r = label->rectTransform()->rect();
        constexpr float kSlack = 1.5f;
        for (const engine::GlyphQuad& q : layout.quads) {
            if (q.local.x < r.x - kSlack || q.local.x + q.local.width > r.x + r.width + kSlack ||
                q.local.y < r.y - kSlack || q.local.y + q.local.height > r.y + r.height + kSlack)
                return ::testing::AssertionFailure()
                       << label->gameObject()->Path() << ": \"" << text << "\" in " << layout.lineCount << " line(s) leaves its "
                       << r.width << "x" << r.height << " label (glyph " << q.local.x << "," << q.local.y << " " << q.local.width << "x" << q.local.height << " in " << r.x << "," << r.y << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(ScreenTexts, EveryLabelShowsItsTableTextAndEveryTextFitsItsLabel) {
    const EAppLanguage language = Language();
    int fixed = 0;
    for (engine::GameObject* g : AllObjects()) {
        auto* tools = g->GetComponent<ConstStringTools>();
        if (!tools) continue;
        ++fixed;
        auto* label = g->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr) << g->Path();
        const std::string want = CommonFunction::GetConstString(tools->txtId, language);
        // Labels on screen now were filled at their creation; the others fill
        // when their screen first opens.
        if (g->activeInHierarchy()) {
            EXPECT_EQ(label->text(), want) << g->Path();
        }
        EXPECT_TRUE(Fits(label, want));
    }
    EXPECT_GE(fixed, 50);

    // The level title, and the shop's names, follow the language too.
    EXPECT_EQ(Find("/Canvas/Top/txt_level")->GetComponent<engine::Text>()->text(),
              CommonFunction::GetConstString(1, language) + "1");
    auto item = ConfigManager::Instance().ShopData->GetData(1001);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), language == EAppLanguage::English ? item->Describe_EN : item->Describe_CN);
    EXPECT_NE(item->Describe_EN, item->Describe_CN);

    // The texts the code puts in, at their longest.
    auto text = [&](uint32_t id) { return CommonFunction::GetConstString(id, language); };
    const std::string level = text(1) + "188";
    struct Case {
        std::string path;
        std::vector<std::string> texts;
    };
    engine::GameObject* hint = HintUI::Instance()->Gobj_HintItem.Get();
    ASSERT_NE(hint, nullptr);
    const std::string toast = hint->Path() + "/Txt_info";
    for (const Case& c : {Case{"/Canvas/Top/txt_level", {level}},
                          Case{"/Canvas/LevelFailedMenu/Panel/LevelFail", {level}},
                          Case{"/Canvas/LvlCompletedMenu/Panel/Ribbon/txt_title", {level}},
                          Case{"/Canvas/LuckySkinUI/Panel/Ribbon/txt_title", {text(18), text(19)}},
                          Case{"/Canvas/ShopUI/Panel/txt_tips", {text(32), text(33)}},
                          Case{"/Canvas/ShopUI/Panel/Obj_hadRoot", {text(13), text(15)}},
                          Case{"/Canvas/ShopUI/Panel/btn_get/Label", {std::regex_replace(text(34), std::regex("\\{0\\}"), "500")}},
                          Case{"/Canvas/SkinShopUI/Panel/midChild/btn_buy/txt_price", {text(6)}},
                          Case{toast, {text(14), text(31)}}}) {
        engine::GameObject* g = Find(c.path);
        ASSERT_NE(g, nullptr) << c.path;
        auto* label = g->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr) << c.path;
        for (const std::string& t : c.texts) {
            EXPECT_NE(t, "") << c.path;
            EXPECT_TRUE(Fits(label, t));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTexts,
                         ::testing::Combine(::testing::Values(std::string("zh"), std::string("en")),
                                            ::testing::Values(Shape{540, 960}, Shape{1080, 2340})),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" +
                                    std::to_string(std::get<1>(info.param).width) + "x" +
                                    std::to_string(std::get<1>(info.param).height);
                         });

}  // namespace
