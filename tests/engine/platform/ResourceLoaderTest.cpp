/*
 * Exercises a loader that turns names relative to an asset folder into bytes, text, JSON or
 * registered types. The fixture writes a small asset tree into a temporary folder, points the
 * loader at it and registers a parser that counts its runs, so a test can tell a cache hit from a
 * second parse. Failures show up as empty results plus lines in the captured log. Asynchronous
 * requests deliver their callbacks only from the pump, so those tests must run it themselves.
 */
#include "engine/platform/ResourceLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct Sprite {
    std::string text;
    // The thread that ran the parser. The async test compares it with its own thread to show that
    // parsing is not done by the reader.
    std::thread::id parsedOn;
};

bool LinesContain(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class ResourceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init(true);
        // The length is given because the data starts with a zero byte: built from the literal
        // alone, the string would end there and the file would be empty.
        tmp.Write("assets/Config/ShopData.bytes", std::string("\x00\x01\xff", 3));
        tmp.Write("assets/Config/Note.txt", "hello");
        tmp.Write("assets/levels/level1.json", R"({"balls": 3})");
        tmp.Write("assets/levels/broken.json", R"({"balls": )");
        tmp.Write("assets/Image/Model/1001.png", "picture 1001");
        tmp.Write("assets/Image/Model/1002.png", "picture 1002");
        tmp.Write("assets/Both/thing.bytes", "as bytes");
        tmp.Write("assets/Both/thing.json", R"("as json")");
        tmp.Write("assets/Exact/name", "exact");
        tmp.Write("assets/Exact/name.bytes", "with extension");
        // A real file beside the asset folder, so "../secret.bytes" would find something if the
        // path were not refused.
        tmp.Write("secret.bytes", "outside the asset folder");
        loader.SetRoot(tmp / "assets");
        loader.RegisterType<Sprite>(
            [this](const AssetSource& src) {
                // Counted before the empty check, so a parse that throws counts as well.
                ++parses;
                // A parser reports bad content by throwing. The loader logs the text and returns
                // null, which BadContentLogsAndGivesNothing relies on.
                if (src.bytes.empty()) throw std::runtime_error(src.file.string() + ": empty picture");
                return std::make_shared<Sprite>(
                    Sprite{std::string(src.bytes.begin(), src.bytes.end()), std::this_thread::get_id()});
            },
            {".png"});
        Log::ClearCaptured();
    }

    // Pumps like a frame loop until `done` or a generous bound of frames.
    template <class Pred>
    void PumpUntil(Pred done) {
        // With 1 ms of sleep per frame the bound is at least 20 seconds. A lost callback ends the
        // loop without an error, so callers must check their condition afterwards.
        for (int frame = 0; frame < 20000 && !done(); ++frame) {
            loader.PumpCompleted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Declared before the loader and so destroyed after it: the files are still there while the
    // loader shuts down.
    test::TempDir tmp;
    ResourceLoader loader;
    // A plain int without a lock, so it relies on the parser running on the test's own thread.
    int parses = 0;
};

TEST_F(ResourceLoaderTest, RawBytesTextAndJson) {
    auto bytes = loader.LoadBytes("Config/ShopData.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (ResourceLoader::Bytes{0x00, 0x01, 0xff}));
    EXPECT_EQ(loader.LoadText("Config/Note.txt"), "hello");
    auto json = loader.LoadJson("levels/level1.json");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["balls"], 3);
}

TEST_F(ResourceLoaderTest, ExtensionsAreTriedInTheDocumentedOrder) {
    // No extension: the common list finds ".bytes".
    EXPECT_EQ(loader.LoadBytes("Config/ShopData"), loader.LoadBytes("Config/ShopData.bytes"));
    // Only Note.txt has this name, so the search has to go on past ".bytes" to ".txt".
    EXPECT_EQ(loader.LoadText("Config/Note"), "hello");
    // ".bytes" comes before ".json" in the common list...
    EXPECT_EQ(loader.LoadText("Both/thing"), "as bytes");
    // ...but a type's own extensions come first.
    auto json = loader.Load<nlohmann::json>("Both/thing");
    // Both/thing.bytes is not valid JSON, so this load would fail if the common list were tried
    // first.
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, "as json");
    // The exact name wins over any extension.
    EXPECT_EQ(loader.LoadText("Exact/name"), "exact");
    EXPECT_EQ(loader.Find("Image/Model/1001"), tmp / "assets" / "Image" / "Model" / "1001.png");
}

TEST_F(ResourceLoaderTest, MissingAssetsLogAndGiveNothing) {
    EXPECT_FALSE(loader.LoadBytes("Config/Nothing"));
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "Config/Nothing: not found"));
    EXPECT_EQ(loader.Load<Sprite>("Image/Model/9999"), nullptr);
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "Image/Model/9999: not found"));
    // A failed load must leave no entry behind, or the file written next would stay hidden.
    EXPECT_FALSE(loader.IsCached<Sprite>("Image/Model/9999"));

    // A file that turns up later is found: misses are not cached.
    tmp.Write("assets/Image/Model/9999.png", "late");
    auto late = loader.Load<Sprite>("Image/Model/9999");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->text, "late");
}

TEST_F(ResourceLoaderTest, BadContentLogsAndGivesNothing) {
    EXPECT_FALSE(loader.LoadJson("levels/broken.json"));
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "levels/broken.json: invalid JSON"));
    // The typed load reaches the same broken file through the extension search. The parse error
    // must come out as null, not as an exception.
    EXPECT_EQ(loader.Load<nlohmann::json>("levels/broken"), nullptr);

    tmp.Write("assets/Image/Model/empty.png", "");
    EXPECT_EQ(loader.Load<Sprite>("Image/Model/empty"), nullptr);
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "empty picture"));
    EXPECT_FALSE(loader.IsCached<Sprite>("Image/Model/empty"));
}

TEST_F(ResourceLoaderTest, UnregisteredTypeGivesNothing) {
    // Config/ShopData exists, so the missing registration is the only reason for this load to
    // fail.
    struct Unknown {};
    EXPECT_EQ(loader.Load<Unknown>("Config/ShopData"), nullptr);
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "no loader registered"));
}

class ResourceLoaderEscape : public ResourceLoaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ResourceLoaderEscape, IsRefused) {
    const std::string& path = GetParam();
    EXPECT_FALSE(ResourceLoader::IsSafePath(path));
    EXPECT_FALSE(loader.LoadBytes(path));
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "refused"));
    EXPECT_EQ(loader.Load<Sprite>(path), nullptr);
    EXPECT_FALSE(loader.Find(path));

    bool called = false;
    // Starts out non-null, so a null afterwards can only have come from the callback.
    std::shared_ptr<Sprite> got = std::make_shared<Sprite>();
    loader.LoadAsync<Sprite>(path, [&](std::shared_ptr<Sprite> s) {
        called = true;
        got = std::move(s);
    });
    // Even a refusal waits for the pump, so the callback does not run inside the LoadAsync call.
    EXPECT_FALSE(called);
    loader.PumpCompleted();
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(parses, 0);
}

// The form of the name matters, not just where it leads. "Config/../../secret.bytes" steps out of
// Config and then out of assets, while "./Config/Note" stays inside and is refused all the same.
INSTANTIATE_TEST_SUITE_P(Paths, ResourceLoaderEscape,
                         ::testing::Values("../secret.bytes", "../secret", "Config/../../secret.bytes",
                                           (std::filesystem::temp_directory_path() / "x").string(), "", "./Config/Note",
                                           "Config\\..\\..\\secret"));

TEST_F(ResourceLoaderTest, TypedLoadsAreCachedByTypeAndPath) {
    auto first = loader.Load<Sprite>("Image/Model/1001");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "picture 1001");
    // Compares pointers, so it holds only if the very same object comes back.
    EXPECT_EQ(loader.Load<Sprite>("Image/Model/1001"), first);
    EXPECT_EQ(parses, 1);
    EXPECT_TRUE(loader.IsCached<Sprite>("Image/Model/1001"));

    // Same path as another type: a separate entry, the first one untouched.
    auto text = loader.Load<std::string>("Image/Model/1001.png");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "picture 1001");
    EXPECT_EQ(loader.Load<Sprite>("Image/Model/1001"), first);

    loader.Unload<Sprite>("Image/Model/1001");
    EXPECT_FALSE(loader.IsCached<Sprite>("Image/Model/1001"));
    auto again = loader.Load<Sprite>("Image/Model/1001");
    // The old object is still held by first, so the new one cannot land on its address and the
    // comparison is reliable.
    EXPECT_NE(again, first);
    EXPECT_EQ(parses, 2);
    // The old asset stays valid for whoever still holds it.
    EXPECT_EQ(first->text, "picture 1001");

    loader.Load<Sprite>("Image/Model/1002");
    // The form without a type also reaches the Sprite entry, and leaves the other path alone.
    loader.Unload("Image/Model/1002");
    EXPECT_FALSE(loader.IsCached<Sprite>("Image/Model/1002"));
    EXPECT_TRUE(loader.IsCached<Sprite>("Image/Model/1001"));

    loader.Clear();
    EXPECT_EQ(loader.cachedCount(), 0u);
    loader.Load<Sprite>("Image/Model/1001");
    // 1001 was parsed twice and 1002 once before the clear, and this load makes four. The string
    // load does not use the counted parser.
    EXPECT_EQ(parses, 4);
}

TEST_F(ResourceLoaderTest, AsyncCompletesOnlyInPumpOnTheMainThread) {
    int calls = 0;
    std::shared_ptr<Sprite> got;
    loader.LoadAsync<Sprite>("Image/Model/1001", [&](std::shared_ptr<Sprite> s) {
        ++calls;
        got = std::move(s);
        // Cached before the callback, so a load from inside it is a hit.
        EXPECT_TRUE(loader.IsCached<Sprite>("Image/Model/1001"));
    });
    // A second request while the first is under way shares its read.
    int secondCalls = 0;
    loader.LoadAsync<Sprite>("Image/Model/1001", [&](std::shared_ptr<Sprite>) { ++secondCalls; });
    // Counts requests, not reads: both callbacks are still owed although they share one read.
    EXPECT_EQ(loader.pendingLoads(), 2u);

    // Give the reader every chance to finish: still no callback without a pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);
    // Parsing waits for the pump too, not just the callback.
    EXPECT_EQ(parses, 0);

    PumpUntil([&] { return calls > 0; });
    ASSERT_EQ(calls, 1);
    // PumpUntil stops once the first callback has run, so the second must have been called in the
    // same pump.
    EXPECT_EQ(secondCalls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->text, "picture 1001");
    EXPECT_EQ(got->parsedOn, std::this_thread::get_id());
    EXPECT_EQ(parses, 1);
    EXPECT_EQ(loader.pendingLoads(), 0u);
    EXPECT_EQ(loader.Load<Sprite>("Image/Model/1001"), got);

    loader.PumpCompleted();
    EXPECT_EQ(calls, 1);
}

TEST_F(ResourceLoaderTest, AsyncOfACachedAssetStillWaitsForThePump) {
    auto cached = loader.Load<Sprite>("Image/Model/1002");
    std::shared_ptr<Sprite> got;
    loader.LoadAsync<Sprite>("Image/Model/1002", [&](std::shared_ptr<Sprite> s) { got = std::move(s); });
    EXPECT_EQ(got, nullptr);
    // One pump is enough here, as a cached asset has nothing to wait for.
    EXPECT_EQ(loader.PumpCompleted(), 1u);
    EXPECT_EQ(got, cached);
    EXPECT_EQ(parses, 1);
}

TEST_F(ResourceLoaderTest, AsyncOfAMissingAssetCallsBackWithNothing) {
    bool called = false;
    std::shared_ptr<Sprite> got = std::make_shared<Sprite>();
    loader.LoadAsync<Sprite>("Image/Model/4040", [&](std::shared_ptr<Sprite> s) {
        called = true;
        got = std::move(s);
    });
    PumpUntil([&] { return called; });
    ASSERT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(LinesContain(Log::TakeCaptured(), "Image/Model/4040: not found"));
}

TEST_F(ResourceLoaderTest, DestroyingWithLoadsUnderWayIsSafe) {
    bool called = false;
    {
        ResourceLoader local(tmp / "assets");
        // Odd rounds ask for "Config/ShopData" and even ones for "Config/ShopData.bytes", two
        // spellings of one file. Nothing pumps before the scope ends, so the destructor has to
        // drop the callbacks uncalled.
        for (int i = 0; i < 50; ++i)
            local.LoadAsync<ResourceLoader::Bytes>("Config/ShopData" + std::string(i % 2 ? "" : ".bytes"),
                                                   [&](std::shared_ptr<ResourceLoader::Bytes>) { called = true; });
    }
    EXPECT_FALSE(called);
}

TEST(ResourceLoaderRoot, EnvironmentThenBuildFolder) {
    const char* old = std::getenv("CUPDROP_ASSETS");
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    std::string saved = old ? old : "";
    setenv("CUPDROP_ASSETS", "/opt/cupdrop/assets", 1);
    EXPECT_EQ(ResourceLoader::DefaultRoot(), "/opt/cupdrop/assets");
    unsetenv("CUPDROP_ASSETS");
    if (std::filesystem::is_directory(CUPDROP_ASSET_DIR))
        EXPECT_EQ(ResourceLoader::DefaultRoot(), CUPDROP_ASSET_DIR);
    else
        EXPECT_EQ(ResourceLoader::DefaultRoot().filename(), "assets");
    if (old) setenv("CUPDROP_ASSETS", saved.c_str(), 1);

    test::TempDir tmp;
    tmp.Write("one/a.txt", "from one");
    tmp.Write("two/a.txt", "from two");
    ResourceLoader loader(tmp / "one");
    EXPECT_EQ(*loader.Load<std::string>("a"), "from one");
    // Both roots hold an "a.txt", so a new root must also drop what was cached from the old one,
    // or "a" would still give "from one".
    loader.SetRoot(tmp / "two");
    EXPECT_EQ(*loader.Load<std::string>("a"), "from two");
}

}  // namespace
}  // namespace engine
