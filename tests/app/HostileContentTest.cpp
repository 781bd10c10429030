// Packaged content that breaks the limits (too many balls or objects, numbers
// out of range, a box table the draws cannot use) is refused at load with a
// clear error; nothing of it reaches the running game.
#include <fstream>
#include <functional>

#include "GameScenario.h"

#include "config/ConfigManager.h"
#include "config/TableStream.h"

using namespace scenario;

namespace {

fs::path TestLevel(const char* name) { return fs::path(CUPDROP_TEST_LEVEL_DIR) / (std::string(name) + ".json"); }

// A file that can't be opened reads as empty input, on which parse throws, so a wrong path ends
// the test instead of giving an empty level.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

// Each case starts from t_win, changes the parsed JSON in place and saves it beside the other
// levels of the fixture's temporary asset folder, where the running game can load it by name.
class HostileLevels : public GameScenario {
protected:
    // t_win changed by `edit`, written as levels/NAME.
    void WriteLevel(const std::string& name, const std::function<void(Json&)>& edit) {
        Json level = ReadJson(TestLevel("t_win"));
        edit(level);
        // The overlay's levels folder is real but its entries are links to the source levels, so
        // `name` must be new: writing under an existing name would follow the link and overwrite
        // the source file. The unnamed stream closes at the end of this statement, so the level is
        // complete on disk before it is loaded.
        std::ofstream(fs::path(options_.assetDir) / "levels" / (name + ".json")) << level.dump();
    }
    // Searches direct children only and returns a reference into `level`, so edits land in the
    // document itself. Adding to the same array may move its elements and leave the reference
    // dangling.
    static Json& Child(Json& level, const std::string& name) {
        for (auto& c : level["children"])
            if (c["name"] == name) return c;
        // A wrong name in an edit ends the test here, so a case can't go on with an unchanged
        // level.
        throw std::runtime_error("no child " + name);
    }
    static Json& ComponentOf(Json& object, const std::string& type) {
        for (auto& c : object["components"])
            if (c["type"] == type) return c;
        throw std::runtime_error("no component " + type);
    }
    std::string Log() {
        std::string lines;
        // Kept in a variable because looping straight over One("log")["lines"] would leave a
        // reference into a destroyed temporary.
        const Json log = One("log");
        for (const auto& line : log["lines"]) lines += line.get<std::string>() + "\n";
        return lines;
    }
};

TEST_F(HostileLevels, ALevelBeyondTheLimitsIsRefusedNamingTheFileAndTheFault) {
    auto balls = [](int n) {
        return [n](Json& level) {
            // A copy, since the push_back below may reallocate the array the original lives in.
            // With the ball t_win already has, the loop from 2 to n gives n in all: 200 adds 199.
            Json ball = Child(level, "Ball1");
            for (int i = 2; i <= n; ++i) {
                ball["name"] = "Ball" + std::to_string(i);
                level["children"].push_back(ball);
            }
        };
    };
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        const char* says;  // null: the level is built
    };
    // The 200 and 201 ball cases pin both sides of the limit. 1e30 still fits a float and is
    // refused by range, while 1e39 is finite as a JSON double but exceeds the largest float, about
    // 3.4e38, hence "inf" in the message. A true infinity could not be used, as dump writes it as
    // null.
    const Case cases[] = {
        {"h_200_balls", balls(200), nullptr},
        {"h_201_balls", balls(201), "the level has 201 balls; a level may have at most 200"},
        {"h_objects",
         [](Json& level) {
             for (int i = 0; i < 2000; ++i) level["children"].push_back(Json{{"name", "Empty"}});
         },
         "more than 2000 objects"},
        {"h_far",
         [](Json& level) { Child(level, "Ball1")["transform"]["position"] = {0, 1e30, 0}; },
         "/Ball1 Transform.position is 1e+30; a level's numbers lie within ±10000"},
        {"h_infinite",
         [](Json& level) { Child(level, "Ball1")["transform"]["position"] = {1e39, 2, 0}; },
         "/Ball1 Transform.position is inf"},
        {"h_huge_collider",
         [](Json& level) { ComponentOf(Child(level, "Ball1"), "SphereCollider")["radius"] = 1e6; },
         "/Ball1 SphereCollider.radius is 1e+06"},
        {"h_mass",
         [](Json& level) { ComponentOf(Child(level, "Ball1"), "Rigidbody")["mass"] = -1e20; },
         "/Ball1 Rigidbody.mass is -1e+20"},
        {"h_mesh_detail",
         [](Json& level) { ComponentOf(Child(level, "Ball1"), "MeshFilter")["segments"] = 1000000; },
         "/Ball1 MeshFilter segments is 1000000; 0 to 256 are allowed"},
        {"h_cup_count",
         [](Json& level) {
             for (auto& c : Child(level, "Cup")["children"])
                 if (c["name"] == "Inside") ComponentOf(c, "TargetCupManager")["BallsNedded"] = -1;
         },
         "/Cup/Inside TargetCupManager.BallsNedded is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLevel(c.name, c.edit);
        // A refusal is an expected answer here, so Run must not count it as a failure. The cases
        // share one running game, which has to go on answering after each refusal.
        Json r = One(std::string("level levels/") + c.name, true);
        const std::string log = Log();
        if (!c.says) {
            EXPECT_EQ(r["ok"], true) << r.dump() << log;
            EXPECT_EQ(State()["balls"], 200);
            continue;
        }
        EXPECT_EQ(r["ok"], false) << r.dump();
        EXPECT_NE(log.find(std::string("levels/") + c.name + ".json"), std::string::npos) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        EXPECT_EQ(app_->engine().templates().Find(std::string("levels/") + c.name), nullptr)
            << "nothing of a refused level is kept";
    }
}

// A packaged box table the draws cannot use stops the start-up with its
// message and exit code 2, where an empty table used to reach the reward popup
// and throw from a click handler.
TEST(HostileTables, ARefusedBoxTableEndsTheStartWithItsMessageAndExitCode2) {
    char tmpl[] = "/tmp/cupdrop-hostile-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    fs::path assets = root / "assets";
    fs::create_directories(assets / "Config");
    for (const auto& e : fs::directory_iterator(CUPDROP_ASSET_DIR))
        if (e.path().filename() != "Config") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    // Config is copied, not linked, because the cases overwrite BoxData.bytes; through a link that
    // would change the packaged table.
    for (const auto& e : fs::directory_iterator(fs::path(CUPDROP_ASSET_DIR) / "Config"))
        fs::copy_file(e.path(), assets / "Config" / e.path().filename());
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> rows;  // ID, Num, Rate, Type
        const char* says;
    };
    const Case cases[] = {
        {"empty", {}, "Config/BoxData: refused, 0 records"},
        {"negative coins",
         {{1, 50, 100, 1}, {2, 100, 50, 1}, {3, 200, 50, 1}, {4, 500, 0, 2}, {5, -100, 0, 3}},
         "Config/BoxData: refused, record 5 pays -100 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets::Config::BoxDataConfig box;
        for (const auto& row : c.rows) {
            auto r = std::make_shared<Assets::Config::BoxData>();
            r->ID = static_cast<uint32_t>(row[0]);
            r->Num = row[1];
            r->Rate = row[2];
            r->Type = row[3];
            box.AddData(r);
        }
        // Written by the game's own table writer, so the rows are at fault and not the encoding.
        // Opening the file truncates it, so the second case fully replaces the first.
        auto bytes = TableStream::Write(box);
        std::ofstream(assets / "Config" / "BoxData.bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        engine::Log::Init(true);
        // Without this, lines left from the case before could satisfy the search below.
        engine::Log::ClearCaptured();
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.runSeconds = 0.5;
        o.dataDir = (root / "data").string();
        o.assetDir = assets.string();
        int rc = -1;
        {
            // Run is called instead of Setup because the exit code is under test. The game is
            // destroyed at the end of this block, before the log is taken and the next case builds
            // its own.
            GameApp app(o);
            rc = app.Run();
        }
        EXPECT_EQ(rc, 2);
        std::string lines;
        for (const auto& line : engine::Log::TakeCaptured()) lines += line + "\n";
        EXPECT_NE(lines.find(c.says), std::string::npos) << lines;
    }
    // The manager is shared by the whole process, so tables loaded from this temporary folder
    // would otherwise stay visible to later tests.
    ConfigManager::Instance().ConstStringData.reset();
    ConfigManager::Instance().ShopData.reset();
    ConfigManager::Instance().BoxData.reset();
    // Removes the links themselves, not the packaged assets they point to.
    fs::remove_all(root);
}

}  // namespace
