/*
 * Loads prefabs and a scene from JSON held in memory and checks the object trees that come out.
 * The fixture's source callback looks each prefab name up in the files map, so a nested prefab
 * goes through the same map as the outer one. Valid input is checked for fields, overrides and
 * resolved references. Broken input must raise a LoadError that names the file and the place in
 * the JSON, and must leave the template scene with as many roots as before.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestComponents.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"

using namespace engine;
using coretest::Holder;
using coretest::Recorder;

namespace {

class PrefabLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::RegisterTestTypes();
        // The callback reads the map at load time, so a test can fill files after SetUp has run.
        loader.SetSource([this](const std::string& name, std::string& label) {
            // The label is set before the lookup, so the error for an absent name can already
            // carry it, as in "nowhere.json: cannot be opened".
            label = name + ".json";
            auto it = files.find(name);
            if (it == files.end()) throw LoadError(label + ": cannot be opened");
            return Json::parse(it->second);
        });
    }
    GameObject* Load(const std::string& name) { return loader.LoadPrefab(engine.templates(), name); }

    Engine engine{true};
    PrefabLoader loader{"unused"};
    std::map<std::string, std::string> files;
};

TEST_F(PrefabLoaderTest, BuildsObjectsComponentsAndReferences) {
    // References come in two forms here, a plain path string and an object with a ref key. Paths
    // are relative to the object that holds the component, and "." is that object itself.
    files["level"] = R"({
      "name": "Level", "tag": "Player",
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
      "components": [{"type": "Holder", "inside": "Cups/Cup", "recorder": {"ref": "Cups/Cup"},
                      "list": [".", "Cups"], "speed": 4}],
      "children": [{"name": "Cups", "children": [
          {"name": "Cup", "active": false, "components": [{"type": "Recorder", "label": "cup", "count": 3}]}]}]
    })";
    GameObject* g = Load("level");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->tag(), "Player");
    EXPECT_EQ(g->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_NEAR(g->transform()->localEulerAngles().y, 90, 1e-3);
    GameObject* cup = g->FindByRelativePath("Cups/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_FALSE(cup->activeSelf());
    auto* h = g->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    // Cups/Cup appears in the JSON after the component that names it, so this holds only if
    // references are resolved once the children exist.
    EXPECT_EQ(h->inside.Get(), cup);
    EXPECT_EQ(h->recorder.Get(), cup->GetComponent<Recorder>());
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[0].Get(), g);
    EXPECT_EQ(h->list[1].Get(), g->FindChild("Cups"));
    EXPECT_FLOAT_EQ(h->speed, 4);
    EXPECT_EQ(cup->GetComponent<Recorder>()->count, 3);

    // Templates never wake; a copy in the live scene does.
    coretest::Events().clear();
    GameObject* copy = engine.scene().Instantiate(g);
    EXPECT_TRUE(coretest::Events().empty()) << "the copied cup is inactive";
    // Only the cup carries a Recorder and it is inactive itself, so waking the rest of the copy
    // records nothing until this call.
    copy->FindByRelativePath("Cups/Cup")->SetActive(true);
    EXPECT_EQ(coretest::Events(), (std::vector<std::string>{"cup:Awake", "cup:OnEnable"}));
}

TEST_F(PrefabLoaderTest, NestedPrefabWithOverrides) {
    files["ball"] = R"({"name": "Ball", "tag": "Ball", "components": [{"type": "Recorder", "count": 1}]})";
    // Keys beside "prefab" override the nested root: B1 gets its own name and position but keeps
    // the tag Ball from the prefab.
    files["level"] = R"({"name": "L", "children": [
        {"prefab": "ball", "name": "B1", "transform": {"position": [0, 5, 0]}},
        {"prefab": "ball", "name": "B2"}]})";
    GameObject* g = Load("level");
    ASSERT_EQ(g->childCount(), 2u);
    EXPECT_EQ(g->child(0)->name(), "B1");
    EXPECT_EQ(g->child(0)->tag(), "Ball");
    EXPECT_EQ(g->child(0)->transform()->localPosition(), (Vector3{0, 5, 0}));
    EXPECT_NE(g->child(1)->GetComponent<Recorder>(), nullptr);
}

// One broken prefab, loaded under the name "bad", with a piece of text that the error must
// contain.
struct BadCase {
    const char* name;
    const char* json;
    const char* expectInMessage;
};
// GoogleTest picks this overload up by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class PrefabLoaderBad : public PrefabLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PrefabLoaderBad, ErrorNamesFileAndJsonPath) {
    files["bad"] = GetParam().json;
    // Used by the PrefabLoop case, where the loop starts one level down: bad includes self, which
    // includes itself.
    files["self"] = R"({"children": [{"prefab": "self"}]})";
    size_t before = engine.templates().rootCount();
    try {
        Load("bad");
        FAIL() << "expected a LoadError";
    } catch (const LoadError& e) {
        std::string msg = e.what();
        // The outer file must be named even when the fault sits in a nested prefab, as in
        // PrefabLoop.
        EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().expectInMessage), std::string::npos) << msg;
    }
    EXPECT_EQ(engine.templates().rootCount(), before) << "a failed load leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, PrefabLoaderBad,
    ::testing::Values(
        BadCase{"UnknownType", R"({"children": [{"components": [{"type": "Nope"}]}]})",
                "/children/0/components/0/type: unknown component type 'Nope'"},
        BadCase{"UnknownField", R"({"components": [{"type": "Recorder", "lable": "x"}]})",
                "/components/0/lable: unknown field of Recorder"},
        BadCase{"MistypedField", R"({"components": [{"type": "Recorder", "count": "three"}]})",
                "/components/0/count: expected an integer"},
        BadCase{"MistypedVector", R"({"transform": {"position": [1, 2]}})", "/transform/position: expected [x, y, z]"},
        BadCase{"UnresolvedReference", R"({"components": [{"type": "Holder", "inside": "Missing/Child"}]})",
                "/components/0/inside: reference 'Missing/Child' does not resolve"},
        BadCase{"ReferenceLacksComponent", R"({"components": [{"type": "Holder", "recorder": "."}]})",
                "lacks the referenced component"},
        BadCase{"UnknownObjectKey", R"({"childs": []})", "/childs: unknown key"},
        BadCase{"PrefabLoop", R"({"children": [{"prefab": "self"}]})", "prefab includes itself"},
        BadCase{"MissingNestedPrefab", R"({"children": [{"prefab": "nowhere"}]})", "/children/0/prefab"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(PrefabLoaderTest, SceneFileReferencesAcrossRoots) {
    // A leading slash makes the path start at the scene's roots. Game Manager is listed before
    // Canvas, so its reference can resolve only after both roots are built.
    Json scene = Json::parse(R"({"objects": [
        {"name": "Game Manager", "components": [{"type": "Holder", "inside": "/Canvas/Top"}]},
        {"name": "Canvas", "children": [{"name": "Top"}]}]})");
    auto roots = loader.LoadScene(engine.scene(), engine.templates(), scene, "main.json");
    ASSERT_EQ(roots.size(), 2u);
    auto* h = engine.scene().FindByPath("/Game Manager")->GetComponent<Holder>();
    // The reference must point at the object in the live scene, not at the staging copy it was
    // first built as.
    EXPECT_EQ(h->inside.Get(), engine.scene().FindByPath("/Canvas/Top"));
    EXPECT_EQ(engine.templates().rootCount(), 0u) << "the staging copies are gone";
}

}  // namespace
