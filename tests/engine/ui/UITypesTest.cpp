/*
 * Checks that the UI components work with the engine's type registry, prefab loader and dump
 * functions. Registration comes first, since the loader finds component types by the names used in
 * the JSON. The prefab test then builds a template from a JSON string, instantiates it under the
 * canvas and taps the copy to see that its references and layout hold. The last test goes the
 * other way and looks for component fields in dumped JSON.
 */
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace engine;
using uitest::UIFixture;

namespace {

TEST(UITypes, EveryComponentIsRegisteredWithItsBase) {
    RegisterUITypes();
    RegisterUITypes();  // twice is harmless
    // Pairs a type with the base it must derive from; nullptr means no base is checked.
    const std::pair<const char*, const char*> types[] = {
        {"RectTransform", "Transform"}, {"Canvas", nullptr},       {"Image", "Graphic"},   {"RawImage", "Graphic"},
        {"Text", "Graphic"},            {"Button", "Selectable"},  {"Toggle", "Selectable"}, {"ToggleGroup", nullptr},
        {"ScrollRect", nullptr},        {"RectMask2D", nullptr},
    };
    for (auto [name, base] : types) {
        const TypeInfo* ti = TypeRegistry::Find(name);
        // Must stop the test on failure, because the lines below dereference the pointer.
        ASSERT_NE(ti, nullptr) << name;
        EXPECT_TRUE(ti->create) << name;
        if (base) {
            EXPECT_TRUE(ti->IsA(TypeRegistry::Find(base))) << name;
        }
    }
    EXPECT_TRUE(TypeRegistry::Find("RectTransform")->isTransform);
    EXPECT_FALSE(TypeRegistry::Find("Graphic")->create);  // abstract
}

class UITypesTest : public UIFixture {};

// Reference paths start at the prefab's root and not at the object holding the component: "." is
// Tabs itself, and "Tab0/Mark" is the mark inside Tab0. Enums are written as numbers, here shape 1
// for RoundedRectangle and alignment 4 for MiddleCenter. Tab1 leaves out "isOn" and is expected to
// start off.
const char* kTabsPrefab = R"({
  "name": "Tabs",
  "transform": { "type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [600, 120] },
  "components": [ { "type": "ToggleGroup" } ],
  "children": [
    { "name": "Tab0",
      "transform": { "type": "RectTransform", "anchoredPosition": [-150, 0], "sizeDelta": [280, 100] },
      "components": [ { "type": "Image", "shape": 1, "cornerRadius": 32, "color": [1, 0.9, 0.6, 1] },
                      { "type": "Toggle", "isOn": true, "group": ".", "graphic": "Tab0/Mark" } ],
      "children": [ { "name": "Mark", "transform": { "type": "RectTransform", "sizeDelta": [40, 40] },
                      "components": [ { "type": "Image", "raycastTarget": false } ] } ] },
    { "name": "Tab1",
      "transform": { "type": "RectTransform", "anchoredPosition": [150, 0], "sizeDelta": [280, 100] },
      "components": [ { "type": "Image", "shape": 1 },
                      { "type": "Toggle", "group": ".", "graphic": "Tab1/Mark" } ],
      "children": [ { "name": "Mark", "transform": { "type": "RectTransform", "sizeDelta": [40, 40] },
                      "components": [ { "type": "Image", "raycastTarget": false },
                                      { "type": "Text", "text": "宝箱获得", "fontSize": 28, "alignment": 4 } ] } ] }
  ]
})";

TEST_F(UITypesTest, APrefabOfTabsLoadsCopiesAndWorks) {
    PrefabLoader loader(std::filesystem::temp_directory_path());
    // The template is built in a scene of its own, apart from the one that runs, and only the copy
    // is placed under the canvas.
    GameObject* tpl = loader.BuildPrefab(engine().templates(), Json::parse(kTabsPrefab), "tabs.json");
    GameObject* tabs = scene().Instantiate(tpl, canvasObject);
    // Lets the copied components start before their state is read.
    Frame();

    GameObject* tab0 = tabs->FindChild("Tab0");
    GameObject* tab1 = tabs->FindChild("Tab1");
    Toggle* t0 = tab0->GetComponent<Toggle>();
    Toggle* t1 = tab1->GetComponent<Toggle>();
    ASSERT_NE(t0, nullptr);
    // References point into the copy, not the template.
    EXPECT_EQ(t0->group(), tabs->GetComponent<ToggleGroup>());
    EXPECT_EQ(t1->graphic(), tab1->FindByRelativePath("Mark")->GetComponent<Image>());
    EXPECT_EQ(tab0->GetComponent<Image>()->shape(), Image::Shape::RoundedRectangle);
    EXPECT_EQ(tab1->FindByRelativePath("Mark")->GetComponent<Text>()->alignment(), TextAnchor::MiddleCenter);
    // The layout survived the copy: Tab1 sits 150 right of centre, 300 above it.
    Vector2 c = CenterOf(tab1);
    // 360 and 640 are the middle of the 720 × 1280 screen, where one layout unit is one pixel. The
    // 300 comes from the Tabs root and the 150 from Tab1 itself.
    EXPECT_NEAR(c.x, 360 + 150, 1e-3f);
    EXPECT_NEAR(c.y, 640 + 300, 1e-3f);

    EXPECT_TRUE(t0->isOn());
    EXPECT_FALSE(t1->isOn());
    // Turning on Tab1 can switch Tab0 off only if both copies joined the same copied group.
    Tap(CenterOf(tab1));
    EXPECT_FALSE(t0->isOn());
    EXPECT_TRUE(t1->isOn());
    // The template is untouched.
    EXPECT_TRUE(tpl->FindChild("Tab0")->GetComponent<Toggle>()->isOn());
}

TEST_F(UITypesTest, DumpsShowTheLayoutAndLookFields) {
    GameObject* g = Box("Panel", nullptr, {10, 20}, {300, 200});
    Json j = DumpObject(*g);
    std::string s = j.dump();
    // Plain substring search over the whole dump, so it shows that a field name is present but not
    // which component wrote it.
    for (const char* key : {"anchoredPosition", "sizeDelta", "anchorMin", "pivot", "sprite", "shape", "color",
                            "raycastTarget", "fillAmount"})
        EXPECT_NE(s.find(key), std::string::npos) << key;
    Json rt = DumpComponent(*g->transform());
    // Vectors are dumped as arrays in x, y order, the same form the prefab JSON uses.
    EXPECT_EQ(rt["anchoredPosition"], Json::array({10.0, 20.0}));
}

}  // namespace
