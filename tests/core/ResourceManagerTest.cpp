/*
 * Checks the resource manager's cache, atlas lookup, model templates and asynchronous loads
 * against a temporary asset folder of tiny files. Each test gets a fresh engine with a manager on
 * an object in its scene, while the resource loader is one shared instance whose root is pointed
 * at the folder. Caching is observed from outside, by comparing returned pointers and counting
 * requests to the loader. Asynchronous results arrive only as a test pumps the loader and runs
 * frames.
 */
#include "core/ResourceManager.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../engine/platform/TempDir.h"
#include "app/GameRegistry.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/ResourceLoader.h"

using namespace engine;

namespace {

// A PNG's signature and header chunk: enough for its size to be read.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The explicit length matters: built from the literal alone, the string would end at its first
    // zero byte and be empty.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores sizes with the high byte first, so 256 is written as 00 00 01 00.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    // The last four zeros fill the chunk's checksum field and are not a computed value, so only a
    // reader that ignores the checksum accepts this header.
    s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return s;
}

class ResourceManagerTest : public ::testing::Test {
protected:
    // The captured log is cleared last, so lines written while the engine starts cannot count
    // towards a test's expectations.
    void SetUp() override {
        Log::Init(true);
        RegisterGameTypes();
        dir.Write("Image/Model/char_1001.png", PngHeader(256, 256));
        dir.Write("Atlas/a.png", PngHeader(100, 50));
        dir.Write("Atlas/b.png", PngHeader(10, 10));
        // Both atlases define "coin" with different proportions: 50 of 100 pixels wide here, 10 of
        // 10 in the second, so the uv width tells which one was found.
        dir.Write("Atlas/first.json", R"({"texture": "Atlas/a.png", "sprites": {"coin": [0, 0, 50, 50], "gem": [50, 0, 50, 50]}})");
        dir.Write("Atlas/second.json", R"({"texture": "Atlas/b.png", "sprites": {"coin": [0, 0, 10, 10]}})");
        dir.Write("prefab/Model/char_1001.json", R"({"name": "Skin", "tag": "Player", "children": [{"name": "Bottom"}]})");
        ResourceLoader::Instance().SetRoot(dir.path());
        engine_ = std::make_unique<Engine>(true);
        rm = engine_->scene().CreateGameObject("Resources")->AddComponent<ResourceManager>();
        Log::ClearCaptured();
    }
    // The engine goes first, while its asset root still exists; then the shared loader gets its
    // normal root back for later tests.
    void TearDown() override {
        engine_.reset();
        ResourceLoader::Instance().SetRoot(CUPDROP_ASSET_DIR);
    }
    // Counts matching lines, not matches: a line holding the text twice adds one.
    static int LinesWith(const std::string& text) {
        int n = 0;
        for (const auto& line : Log::TakeCaptured()) n += line.find(text) != std::string::npos;
        return n;
    }

    // Declared first and therefore destroyed last, after anything that might still read from the
    // folder.
    engine::test::TempDir dir;
    std::unique_ptr<Engine> engine_;
    // Borrowed from the engine's scene, so it dangles once the engine is reset.
    ResourceManager* rm = nullptr;
};

TEST_F(ResourceManagerTest, ASkinPictureIsFetchedOnceThenComesFromTheCache) {
    auto first = rm->LoadSkin("char_1001");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->texture, "Image/Model/char_1001.png");
    EXPECT_EQ(first->pixelSize.x, 256);
    auto again = rm->LoadSkin("char_1001");
    EXPECT_EQ(again, first);
    EXPECT_EQ(rm->loaderRequests(), 1);
}

TEST_F(ResourceManagerTest, ACachedPathAskedAsAnotherKindGivesNothingAndStays) {
    ASSERT_TRUE(rm->LoadSkin("char_1001"));
    // The path alone finds the entry, and the stored sprite is not a texture asset, so the answer
    // is null without a new request.
    EXPECT_FALSE(rm->Load<TextureAsset>("Image/Model/char_1001"));
    EXPECT_TRUE(rm->Load<engine::Sprite>("Image/Model/char_1001"));
    EXPECT_EQ(rm->loaderRequests(), 1);
}

TEST_F(ResourceManagerTest, AMissingPictureIsLoggedByTheLoadAndByTheCategory) {
    EXPECT_FALSE(rm->LoadSkin("char_9999"));
    EXPECT_EQ(LinesWith("Image/Model/char_9999 asset == null pls check the path"), 2);
}

TEST_F(ResourceManagerTest, AtlasSpritesAreFoundInTheOrderTheAtlasesWereAdded) {
    EXPECT_EQ(rm->LoadSpriteForAtlas("coin"), nullptr) << "nothing preloaded";
    // The repeated "first" must not add a third atlas.
    rm->PreloadAtlas(std::vector<std::string>{"first", "second", "first"});
    EXPECT_EQ(rm->_atlas.size(), 2u);
    const engine::Sprite* coin = rm->LoadSpriteForAtlas("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->texture, "Atlas/a.png");
    EXPECT_FLOAT_EQ(coin->uv.width, 0.5f);
    EXPECT_EQ(rm->LoadSpriteForAtlas("none"), nullptr);
}

TEST_F(ResourceManagerTest, UnloadingForgetsTheAssetSoTheNextLoadAsksAgain) {
    // Unloading a path that was never loaded has to be harmless.
    rm->UnloadAsset("Image/Model/never");
    ASSERT_TRUE(rm->LoadSkin("char_1001"));
    rm->UnloadAsset("Image/Model/char_1001");
    EXPECT_TRUE(rm->_loadeds.empty());
    ASSERT_TRUE(rm->LoadSkin("char_1001"));
    EXPECT_EQ(rm->loaderRequests(), 2);
}

TEST_F(ResourceManagerTest, AModelIsATemplateThatCopiesIntoTheScene) {
    auto model = rm->LoadModel("char_1001");
    ASSERT_TRUE(model);
    ASSERT_NE(model->root.Get(), nullptr);
    GameObject* copy = engine_->scene().Instantiate(model->root.Get());
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_NE(copy->FindByRelativePath("Bottom"), nullptr);
}

TEST_F(ResourceManagerTest, AnAsyncLoadCallsBackOnceAndASecondRequestMeanwhileIsDropped) {
    int calls = 0, dropped = 0;
    std::shared_ptr<engine::Sprite> got;
    rm->LoadAsync<engine::Sprite>("Image/Model/char_1001", [&](std::shared_ptr<engine::Sprite> s) {
        ++calls;
        got = s;
        EXPECT_TRUE(rm->_loadeds.empty()) << "the callback runs before the asset is cached";
    });
    rm->LoadAsync<engine::Sprite>("Image/Model/char_1001", [&](std::shared_ptr<engine::Sprite>) { ++dropped; });
    // Bounded to 500 rounds, so a load that never completes fails the check below instead of
    // hanging the run.
    for (int i = 0; i < 500 && calls == 0; ++i) {
        ResourceLoader::Instance().PumpCompleted();
        engine_->RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(got);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(rm->_loadings.empty());
    EXPECT_EQ(rm->Load<engine::Sprite>("Image/Model/char_1001"), got);

    // A cached path answers at once; a missing one calls back with nothing.
    rm->LoadAsync<engine::Sprite>("Image/Model/char_1001", [&](std::shared_ptr<engine::Sprite> s) { got = s; ++calls; });
    // Nothing was pumped since the request, so this callback ran inside the call itself.
    EXPECT_EQ(calls, 2);
    bool missingDone = false;
    rm->LoadAsync<engine::Sprite>("Image/Model/none", [&](std::shared_ptr<engine::Sprite> s) {
        missingDone = true;
        EXPECT_FALSE(s);
    });
    for (int i = 0; i < 500 && !missingDone; ++i) {
        ResourceLoader::Instance().PumpCompleted();
        engine_->RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(missingDone);
}

}  // namespace
