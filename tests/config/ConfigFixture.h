// A game installation for the table tests: a packaged asset folder, a data
// folder that outlives "restarts", a preferences store and a scene with the
// "Game Manager" object PlayerData lives under.
#pragma once

#include <algorithm>
#include <array>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/platform/TempDir.h"
#include "config/BoxData.h"
#include "config/ConfigManager.h"
#include "config/ConstStringData.h"
#include "config/ShopData.h"
#include "config/TableStream.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"

namespace config_test {

using namespace Assets::Config;

// Builds a shop record whose other fields follow from the arguments. Type 1 gets a "char_" icon
// and any other type "pin_", so ID 1002 of type 1 becomes "char_1002", and the model reuses that
// name. Only buyType 1 has a price, 500. An empty name is replaced by one made from the ID in both
// languages.
inline std::shared_ptr<ShopData> ShopItem(uint32_t id, uint32_t buyType, uint32_t type, uint32_t had,
                                          std::string name = "") {
    auto r = std::make_shared<ShopData>();
    r->ID = id;
    r->Describe_CN = name.empty() ? "皮肤" + std::to_string(id) : name;
    r->Describe_EN = name.empty() ? "Skin " + std::to_string(id) : name;
    r->Icon = (type == 1 ? "char_" : "pin_") + std::to_string(id);
    r->Model = r->Icon;
    r->BuyType = buyType;
    r->Price = buyType == 1 ? 500 : 0;
    r->Type = type;
    r->Had = had;
    return r;
}

// A file that is missing or cannot be opened gives an empty vector, not an error, so it looks the
// same as an empty file.
inline std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, creating its folders first. The stream is a temporary that closes at
// the end of the statement, so the bytes can be read back straight after.
inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Init(true);
        // Drops lines captured before this test, which would otherwise count in Logged and
        // CountLogged.
        engine::Log::ClearCaptured();
        engine::ResourceLoader::Instance().SetRoot(assets.path());
        engine::DataFolder::SetOverride(data.path());
        engine::PreferencesStore::Open(data / "prefs.db");
        scene = std::make_unique<engine::Scene>("ConfigTest");
        engine::Scene::SetActive(scene.get());
        scene->CreateGameObject("Game Manager");

        // Packaged shop: the two starting skins owned, coin, video and box items.
        ShopDataConfig shop;
        // Arguments are ID, buyType, type and had. Tests compare query results with this order and
        // with the two owned items, 1001 and 2001, so moving or adding a row changes their
        // expected lists.
        for (auto item : {ShopItem(1001, 1, 1, 1), ShopItem(2001, 1, 2, 1), ShopItem(1002, 1, 1, 0),
                          ShopItem(1003, 5, 1, 0), ShopItem(2002, 5, 2, 0), ShopItem(1004, 2, 1, 0),
                          ShopItem(2003, 5, 2, 0), ShopItem(2004, 1, 2, 0)})
            shop.AddData(item);
        Package(shop, "ShopData");

        BoxDataConfig box;
        // Columns are ID, Num, Rate and Type. The load refuses a box table that breaks its rules,
        // so a changed row must still satisfy them: three records of type 1 first, then at least
        // one each of types 2 and 3.
        for (auto [id, num, rate, type] : std::vector<std::array<int, 4>>{
                 {1, 50, 60, 1}, {2, 100, 50, 1}, {3, 200, 45, 1}, {4, 500, 0, 2}, {5, 80, 0, 3}, {6, 40, 0, 3}}) {
            auto r = std::make_shared<BoxData>();
            r->ID = id;
            r->Num = num;
            r->Rate = rate;
            r->Type = type;
            box.AddData(r);
        }
        Package(box, "BoxData");

        ConstStringDataConfig texts;
        // Text 14 carries both unconverted line break spellings, a backslash with n and "/n", so a
        // test can see that loading turns each into a real one.
        for (auto [id, cn, en] : std::vector<std::tuple<uint32_t, std::string, std::string>>{
                 {1, "第", "Level "}, {14, "金币不足\\n请看视频/n", "Not enough coins"}}) {
            auto r = std::make_shared<ConstStringData>();
            r->ID = id;
            r->CN = cn;
            r->EN = en;
            texts.AddData(r);
        }
        Package(texts, "ConstStringData");
    }

    // The manager is a singleton, so its tables would carry over into the next test unless dropped
    // here. The store is closed while the data folder member still exists, since members are
    // destroyed only after this returns.
    void TearDown() override {
        Manager().ConstStringData.reset();
        Manager().ShopData.reset();
        Manager().BoxData.reset();
        scene.reset();
        engine::Scene::SetActive(nullptr);
        engine::PreferencesStore::CloseInstance();
        engine::DataFolder::SetOverride({});
        engine::ResourceLoader::Instance().SetRoot(engine::ResourceLoader::DefaultRoot());
    }

    // Writes the table where the loader looks for packaged ones. A test may call it again with the
    // same name to replace what SetUp packaged, as long as it does so before loading.
    template <class Table>
    void Package(const Table& table, const std::string& name) {
        WriteBytes(assets / ("Config/" + name + ".bytes"), TableStream::Write(table));
    }

    static ConfigManager& Manager() { return ConfigManager::Instance(); }
    // The player's own copy, in the data folder; the packaged table of the same name is under
    // assets.
    std::filesystem::path ShopFile() const { return data / "ShopData.bytes"; }

    // Matches a whole line, level prefix included, not a part of one. Lines taken from the log are
    // kept in captured, so later questions in the same test still see them. Lines a test takes
    // from the log directly never get there.
    bool Logged(const std::string& line) {
        auto lines = engine::Log::TakeCaptured();
        captured.insert(captured.end(), lines.begin(), lines.end());
        return std::find(captured.begin(), captured.end(), line) != captured.end();
    }
    int CountLogged(const std::string& line) {
        // Called only to pull new lines into captured; the count then covers everything gathered
        // so far in the test.
        Logged(line);
        return static_cast<int>(std::count(captured.begin(), captured.end(), line));
    }

    engine::test::TempDir assets;
    engine::test::TempDir data;
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::string> captured;
};

}  // namespace config_test
