/*
 * Covers the helpers around configured texts and names: looking up a text by id and language,
 * labels that fill themselves in, copying template objects, store links, and the check for plain
 * asset names. Most tests run on ConfigFixture, which provides the scene and the config manager,
 * and set the device language or read the last opened URL through the shared DeviceServices.
 * Tables are loaded only where a test calls for it, because the behaviour before loading is
 * checked too.
 */
#include "config/CommonFunction.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/AssetName.h"
#include "config/ConfigRegistry.h"
#include "config/ConfigUseSample.h"
#include "config/ConstStringTools.h"
#include "engine/core/Reflection.h"
#include "engine/platform/DeviceServices.h"
#include "engine/ui/Text.h"
#include "progress/PlayerData.h"

namespace {

using namespace Assets::Config;
using config_test::ConfigFixture;

// DeviceServices is one instance shared by the whole process, so the language and the URL count
// have to be reset or they would leak into the next test.
class TextsTest : public ConfigFixture {
protected:
    void TearDown() override {
        engine::DeviceServices::Instance().Reset();
        ConfigFixture::TearDown();
    }
};

// Before loading, and for the unknown id 99, the result is an empty string and not a failure.
TEST_F(TextsTest, GetConstStringByLanguage) {
    EXPECT_EQ(CommonFunction::GetConstString(1, EAppLanguage::Chinese), "");  // not loaded yet
    Manager().LoadConfig();
    struct Case {
        uint32_t id;
        EAppLanguage language;
        std::string text;
    };
    // DE and Default give the English text, and so does leaving out the language for id 1 below.
    // The expected Chinese text has real line breaks, where the raw table holds a backslash and an
    // n.
    for (const Case& c : {Case{14, EAppLanguage::Chinese, "金币不足\n请看视频\n"},
                          Case{14, EAppLanguage::English, "Not enough coins"},
                          Case{14, EAppLanguage::DE, "Not enough coins"}, Case{14, EAppLanguage::Default, "Not enough coins"},
                          Case{1, EAppLanguage::Chinese, "第"}, Case{99, EAppLanguage::Chinese, ""}})
        EXPECT_EQ(CommonFunction::GetConstString(c.id, c.language), c.text) << c.id;
    EXPECT_EQ(CommonFunction::GetConstString(1), "Level ");
}

// Chinese adds the suffix _CN; English or no language leaves the name as it is.
TEST_F(TextsTest, SpriteNameOfTheChineseVariant) {
    EXPECT_EQ(CommonFunction::GetSpriteNameByType("icon", EAppLanguage::Chinese), "icon_CN");
    EXPECT_EQ(CommonFunction::GetSpriteNameByType("icon", EAppLanguage::English), "icon");
    EXPECT_EQ(CommonFunction::GetSpriteNameByType("icon"), "icon");
}

// The label stays inactive until its txtId is set, as activation is what looks the text up. The
// manager has no text table up to that point, so the text can only come from a load the label
// started itself.
TEST_F(TextsTest, ALabelLoadsTheTablesItselfAndTheLaterLoadReplacesThem) {
    RegisterConfigTypes();
    engine::GameObject* label = scene->CreateGameObject("Title");
    label->SetActive(false);
    auto* text = label->AddComponent<engine::Text>();
    label->AddComponent<ConstStringTools>()->txtId = 14;
    ASSERT_EQ(Manager().ConstStringData, nullptr);
    label->SetActive(true);
    EXPECT_EQ(text->text(), "金币不足\n请看视频\n");
    auto first = Manager().ConstStringData;
    Manager().LoadConfig();
    // LoadConfig puts a new table object in place even though one was there already, and the label
    // goes on showing the same text.
    EXPECT_NE(Manager().ConstStringData, first);
    EXPECT_EQ(text->text(), "金币不足\n请看视频\n");
}

// Parent and template both get positions other than zero, so an inherited or copied position would
// show. InstantiateObject resets the local position to 0 and the scale to 1, and adds the
// component to the copy only, leaving the template without it. A null template gives null.
TEST_F(TextsTest, InstantiateObjectAddsTheMissingComponentAtTheParentsOrigin) {
    RegisterConfigTypes();
    engine::GameObject* parent = scene->CreateGameObject("Parent");
    parent->transform()->SetLocalPosition({5, 6, 7});
    engine::GameObject* templ = scene->CreateGameObject("Hint");
    templ->transform()->SetLocalPosition({1, 2, 3});
    templ->transform()->SetLocalScale({2, 2, 2});
    auto* added = CommonFunction::InstantiateObject<ConstStringTools>(templ, parent->transform());
    ASSERT_NE(added, nullptr);
    engine::Transform* t = added->transform();
    EXPECT_EQ(t->parent(), parent->transform());
    EXPECT_EQ(t->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(t->localScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(templ->GetComponent<ConstStringTools>(), nullptr);
    EXPECT_EQ(CommonFunction::InstantiateObject<ConstStringTools>(nullptr, parent->transform()), nullptr);

    // InstantiateCopy keeps the template's scale and takes the parent's layer.
    parent->SetLayer(5);
    // The same template with scale 2 keeps it here, where InstantiateObject above reset it to 1.
    // The local position is set to zero in both.
    engine::GameObject* copy = CommonFunction::InstantiateCopy(templ, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(copy->transform()->localScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(CommonFunction::InstantiateCopy(nullptr, parent->transform()), nullptr);
}

// A count of 1 means a single URL was opened, the web page. In the second id, & becomes %26, =
// becomes %3D and the space %20; unencoded, "&b=c d" would be read as a further query parameter.
TEST_F(TextsTest, StoreLinkFallsBackToTheWebPageWithTheIdEncoded) {
    auto& device = engine::DeviceServices::Instance();
    CommonFunction::OpenAPPinMarket("com.example.cupdrop");
    EXPECT_EQ(device.openUrlCount(), 1);
    EXPECT_EQ(device.lastUrl(), "https://play.google.com/store/apps/details?id=com.example.cupdrop");
    CommonFunction::OpenAPPinMarket("a&b=c d");
    EXPECT_EQ(device.lastUrl(), "https://play.google.com/store/apps/details?id=a%26b%3Dc%20d");
    EXPECT_EQ(CommonFunction::MarketDeepLink("x/y"), "market://details?id=x%2Fy");
}

// One record gives both names, so Name has to look at the device language on each call instead of
// keeping its first answer.
TEST_F(TextsTest, ShopItemNameFollowsThePlayersLanguage) {
    ShopData item;
    item.Describe_CN = "小熊";
    item.Describe_EN = "Bear";
    auto& device = engine::DeviceServices::Instance();
    device.SetSystemLanguageText("zh_CN.UTF-8");
    EXPECT_EQ(item.Name(), "小熊");
    device.SetSystemLanguageText("en_US.UTF-8");
    EXPECT_EQ(item.Name(), "Bear");
}

// The table is handed over directly, so nothing has to be loaded. The first two lines list the
// records in the order they were added, 7 before 3, with two spaces before the name; the third is
// record 7 again, with one space.
TEST_F(TextsTest, SampleComponentLogsItsRecords) {
    RegisterConfigTypes();
    engine::GameObject* holder = scene->CreateGameObject("Sample");
    auto* sample = holder->AddComponent<ConfigUseSample>();
    sample->TestConfigData = std::make_shared<TestConfigDataConfig>();
    for (auto [id, name, content] : std::vector<std::tuple<uint32_t, const char*, const char*>>{
             {7, "seven", "s"}, {3, "three", "t"}}) {
        auto r = std::make_shared<TestConfigData>();
        r->ID = id;
        r->Name = name;
        r->Content = content;
        sample->TestConfigData->AddData(r);
    }
    // The whole captured log is compared below, so lines from the setup have to be dropped first.
    engine::Log::ClearCaptured();
    sample->Start();
    EXPECT_EQ(engine::Log::TakeCaptured(),
              (std::vector<std::string>{"info: 7 s  seven", "info: 3 t  three", "info: 7 s seven"}));
}

// A dot within a name, a space and Chinese characters are accepted. The empty name, "." and "..",
// both kinds of slash and control characters such as a line break are refused.
TEST(AssetNameTest, OnlyPlainNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    for (Case c : {Case{"char_1001", true}, Case{"皮肤 1", true}, Case{"a.b", true}, Case{"", false},
                   Case{"..", false}, Case{".", false}, Case{"../x", false}, Case{"/etc/passwd", false},
                   Case{"sub/name", false}, Case{"a\\b", false}, Case{"a\nb", false}})
        EXPECT_EQ(AssetName::IsPlain(c.name), c.plain) << c.name;
    // The length is given explicitly because a plain C string would end at the zero byte and be
    // checked as "a", which is accepted.
    EXPECT_FALSE(AssetName::IsPlain(std::string_view("a\0b", 3)));
}

}  // namespace
