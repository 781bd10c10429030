// The real game process, driven through its script interface.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameScenario.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

fs::path TempDir() {
    char tmpl[] = "/tmp/cupdrop-test-XXXXXX";
    return fs::path(mkdtemp(tmpl));
}

// A running game reading its script from a pipe and answering on another.
class GameProcess {
public:
    explicit GameProcess(const fs::path& dataDir, const std::vector<std::string>& extra = {}) {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<std::string> args{CUPDROP_EXE, "--script", "-", "--seed", "1", "--data-dir", dataDir.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CUPDROP_EXE, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toGame_ = fdopen(in[1], "w");
        fromGame_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (toGame_) fclose(toGame_);
        if (fromGame_) fclose(fromGame_);
        if (pid_ > 0) Wait();
    }

    Json Send(const std::string& line) {
        fputs((line + "\n").c_str(), toGame_);
        fflush(toGame_);
        char buf[65536];
        if (!fgets(buf, sizeof buf, fromGame_)) return Json();
        return Json::parse(buf);
    }
    void Kill9() {
        kill(pid_, SIGKILL);
        Wait();
    }
    // Sends `sig` with the script pipe still open and waits at most `limit`
    // for the exit; the exit code, or -2 when the game had to be killed.
    int SignalAndWait(int sig, std::chrono::milliseconds limit) {
        kill(pid_, sig);
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Kill9();
        return -2;
    }
    int CloseAndWait() {
        fclose(toGame_);
        toGame_ = nullptr;
        return Wait();
    }

private:
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
};

// A game run to its end with an empty script: how it ended and what it said.
struct Finished {
    bool exited = false;  // false: ended by a signal (terminate aborts)
    int code = -1;
    std::string output;   // standard output and error
};

Finished RunGame(const std::vector<std::string>& args) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        std::vector<char*> argv{const_cast<char*>(CUPDROP_EXE)};
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(CUPDROP_EXE, argv.data());
        _exit(127);
    }
    close(out[1]);
    Finished f;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) f.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    f.exited = WIFEXITED(status);
    f.code = f.exited ? WEXITSTATUS(status) : -1;
    return f;
}

Finished RunGameOn(const fs::path& dataDir) {
    return RunGame({"--script", "-", "--seed", "1", "--data-dir", dataDir.string()});
}

struct GameRun {
    int exitCode = -1;  // -2: killed after the time limit
    std::string errors;
};

// One game with an empty script (standard input at its end) and these extra
// arguments; what it wrote to standard error.
GameRun RunGameIn(const std::vector<std::string>& extra, const fs::path& dataDir) {
    fs::path errFile = dataDir / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(err, 2);
        std::vector<std::string> args = {CUPDROP_EXE, "--script", "-", "--seed", "1", "--data-dir", dataDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(CUPDROP_EXE, argv.data());
        _exit(127);
    }
    GameRun run;
    // The limit only keeps a game stuck in a read from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.exitCode = -2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(errFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A scene is an asset like any other: a relative path inside the asset
// folder, a regular file, of a bounded size. Everything else is refused with
// an error before anything is read, and the game exits 2.
TEST(GameProcess, SceneOutsideTheAssetsOrNotAFileIsRefused) {
    fs::path root = TempDir();
    // A valid scene, so that loading it would succeed wherever it is.
    const std::string scene = R"({"objects": [{"name": "Lone"}]})";
    std::ofstream(root / "outside.json") << scene;
    fs::path assets = root / "assets";
    fs::create_directories(assets / "hostile");
    for (const auto& e : fs::directory_iterator(CUPDROP_ASSET_DIR))
        fs::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "hostile" / "ok.json") << scene;
    fs::create_symlink("/dev/zero", assets / "hostile" / "zero.json");
    ASSERT_EQ(mkfifo((assets / "hostile" / "pipe.json").c_str(), 0644), 0);
    {
        // Valid JSON, only too big.
        std::ofstream big(assets / "hostile" / "big.json");
        big << R"({"objects": [], "pad": ")" << std::string(17u << 20, 'x') << "\"}";
    }
    fs::path data = root / "data";
    fs::create_directories(data);

    // The control: a scene inside the folder loads and the run ends cleanly.
    GameRun good = RunGameIn({"--assets", assets.string(), "--scene", "hostile/ok.json"}, data);
    ASSERT_EQ(good.exitCode, 0) << good.errors;

    const std::string up = "../../../../../../../../../../";
    struct Case {
        std::string scene;
        std::string says;
    };
    const Case cases[] = {
        {up + (root / "outside.json").relative_path().string(), "refused"},
        {(root / "outside.json").string(), "refused"},
        {"../outside.json", "refused"},
        {"hostile/../../outside.json", "refused"},
        {"hostile/./ok.json", "refused"},
        {"/dev/zero", "refused"},
        {"hostile/zero.json", "not a regular file"},
        {"hostile/pipe.json", "not a regular file"},
        {"hostile", "not a regular file"},
        {"hostile/big.json", "more than"},
        {"hostile/missing.json", "cannot be opened"},
        {"", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--scene '" + c.scene + "'");
        GameRun run = RunGameIn({"--assets", assets.string(), "--scene", c.scene}, data);
        EXPECT_EQ(run.exitCode, 2) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    fs::remove_all(root);
}

// Two games on one folder would each write their own progress over the other's.
TEST(GameProcess, ASecondGameOnTheSameDataFolderSaysWhichAndExits) {
    fs::path dir = TempDir();
    {
        GameProcess first(dir);
        EXPECT_EQ(first.Send("pref set key_playerCoin int 1400")["ok"], true);
        EXPECT_EQ(first.Send("frames 1")["ok"], true);

        Finished second = RunGameOn(dir);
        EXPECT_TRUE(second.exited) << second.output;
        EXPECT_EQ(second.code, 2) << second.output;
        EXPECT_NE(second.output.find(dir.string() + " is in use by another game"), std::string::npos)
            << second.output;

        // The first plays on undisturbed.
        EXPECT_EQ(first.Send("pref get key_playerCoin")["value"], 1400);
        EXPECT_EQ(first.CloseAndWait(), 0);
    }
    // Once the first has ended the folder is free again.
    Finished after = RunGameOn(dir);
    EXPECT_EQ(after.code, 0) << after.output;
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref get key_playerCoin")["value"], 1400);
    }
    fs::remove_all(dir);
}

TEST(GameProcess, ASecondGameIsRefusedEvenWhenTheFirstWasKilledMidRun) {
    fs::path dir = TempDir();
    GameProcess first(dir);
    EXPECT_EQ(first.Send("frames 1")["ok"], true);
    EXPECT_EQ(RunGameOn(dir).code, 2);
    // A killed game holds nothing: the lock goes with the process.
    first.Kill9();
    EXPECT_EQ(RunGameOn(dir).code, 0);
    fs::remove_all(dir);
}

// A data folder that cannot be made is a start-up failure, said in one line.
TEST(GameProcess, AnUnusableDataFolderSaysSoAndExits2) {
    fs::path dir = TempDir();
    std::ofstream(dir / "file") << "a file, not a folder";
    for (const fs::path& dataDir : {dir / "file", dir / "file" / "inside"}) {
        Finished f = RunGameOn(dataDir);
        EXPECT_TRUE(f.exited) << dataDir << ": " << f.output;
        EXPECT_EQ(f.code, 2) << dataDir << ": " << f.output;
        EXPECT_NE(f.output.find("data folder " + dataDir.string()), std::string::npos) << f.output;
        EXPECT_EQ(f.output.find("terminate"), std::string::npos) << f.output;
    }
    fs::remove_all(dir);
}

// An asset folder that is missing, a file, or lacks what the start-up reads
// first is a start-up failure like a bad data folder: one line, exit 2.
TEST(GameProcess, AnUnusableAssetFolderSaysSoAndExits2) {
    fs::path dir = TempDir();
    std::ofstream(dir / "file") << "a file, not a folder";
    fs::create_directories(dir / "empty");
    struct Case {
        fs::path assets;
        std::string says;
    };
    for (const Case& c : {Case{dir / "missing", "asset folder " + (dir / "missing").string() + ": not found"},
                          Case{dir / "file", "asset folder " + (dir / "file").string() + ": not a folder"},
                          Case{dir / "empty", "cannot open the remote configuration"}}) {
        Finished f = RunGame({"--script", "-", "--data-dir", (dir / "data").string(), "--assets", c.assets.string()});
        EXPECT_TRUE(f.exited) << c.assets << ": " << f.output;
        EXPECT_EQ(f.code, 2) << c.assets << ": " << f.output;
        EXPECT_NE(f.output.find(c.says), std::string::npos) << f.output;
        EXPECT_EQ(f.output.find("terminate"), std::string::npos) << f.output;
    }
    fs::remove_all(dir);
}

// Numbers the game cannot use are refused by name before anything starts,
// rather than wrapped, capped or quietly replaced by the default.
TEST(GameProcess, OutOfRangeNumbersAreRefused) {
    fs::path dir = TempDir();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case bad[] = {
        {{"--run-seconds", "0"}, "--run-seconds"},
        {{"--run-seconds", "-1.5"}, "--run-seconds"},
        {{"--run-seconds", "nan"}, "--run-seconds"},
        {{"--run-seconds", "inf"}, "--run-seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},  // one past the largest
        {{"--seed", "0x10"}, "--seed"},
        {{"--seed", ""}, "--seed"},
    };
    for (const Case& c : bad) {
        // An empty script: a game that took the number ends at once with 0
        // (a headless run on "inf" seconds would never end).
        std::vector<std::string> args{"--script", "-", "--data-dir", (dir / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Finished f = RunGame(args);
        SCOPED_TRACE(c.args[0] + " '" + c.args[1] + "'");
        EXPECT_TRUE(f.exited) << f.output;
        EXPECT_NE(f.code, 0) << f.output;
        EXPECT_NE(f.output.find(c.says), std::string::npos) << f.output;
    }
    // The ends of the ranges still run.
    Finished ok = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--seed", "18446744073709551615",
                           "--run-seconds", "0.5"});
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_NE(ok.output.find("headless run finished after 0.5 s"), std::string::npos) << ok.output;
    fs::remove_all(dir);
}

// Without a window the screen is the --window size from the first frame: a
// tap lands where it lands after a screenshot has opened the offscreen window.
TEST(GameProcess, AHeadlessScreenHasTheWindowSizeFromTheFirstFrame) {
    fs::path dir = TempDir();
    GameProcess game(dir, {"--window", "720x1280"});
    game.Send("frames 1");  // the start-up, which lays the top bar out
    Json before = game.Send("tap /Canvas/Top/btn_shop");
    ASSERT_EQ(before["ok"], true) << before.dump();
    // Top-left buttons sit near the top: past the default 960 rows only on the taller screen.
    EXPECT_GT(before["y"].get<double>(), 960.0) << before.dump();
    EXPECT_EQ(before["reached"], true) << before.dump();
    const fs::path shot = dir / "shot.png";
    ASSERT_EQ(game.Send("screenshot " + shot.string())["ok"], true);
    Json after = game.Send("tap /Canvas/Top/btn_shop");
    EXPECT_EQ(after["x"], before["x"]) << after.dump();
    EXPECT_EQ(after["y"], before["y"]) << after.dump();
    EXPECT_EQ(game.CloseAndWait(), 0);
    fs::remove_all(dir);
}

TEST(GameProcess, PreferencesSurviveKill9AfterTheFramesCommit) {
    fs::path dir = TempDir();
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref set key_playerCoin int 120")["ok"], true);
        EXPECT_EQ(game.Send("frames 1")["ok"], true);  // the frame's end commits
        EXPECT_EQ(game.Send("pref set key_keyNum int 3")["ok"], true);  // no frame after it: not committed
        game.Kill9();
    }
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref get key_playerCoin")["value"], 120);
        EXPECT_EQ(game.Send("pref get key_keyNum")["value"], nullptr);
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    fs::remove_all(dir);
}

// A game idle on its script pipe (no frame running to see the flag) still
// stops on SIGTERM or SIGINT, and what was set since the last commit is kept.
class GameProcessSignal : public ::testing::TestWithParam<int> {};

TEST_P(GameProcessSignal, EndsAWaitOnTheScriptPipeAndCommits) {
    fs::path dir = TempDir();
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("frames 1")["ok"], true);
        EXPECT_EQ(game.Send("pref set key_playerCoin int 120")["ok"], true);  // not committed yet
        // The limit only keeps a game that ignores the signal from hanging the test.
        EXPECT_EQ(game.SignalAndWait(GetParam(), std::chrono::seconds(10)), 0);
    }
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref get key_playerCoin")["value"], 120);
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Signals, GameProcessSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

TEST(GameProcess, PreferencesSurviveANormalRestart) {
    fs::path dir = TempDir();
    {
        GameProcess game(dir);
        game.Send("pref set key_playerCurSkin int 1003");
        game.Send("quit");
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref get key_playerCurSkin")["value"], 1003);
    }
    fs::remove_all(dir);
}

// Wins the small test level and waits for the level-complete panel.
Json WinToThePanel(GameProcess& game) {
    // The level as built, without the skin models that replace its pieces.
    game.Send("pref set key_playerCurSkin int 0");
    game.Send("pref set key_pinCurSkin int 0");
    game.Send("frames 1");  // the start-up, which builds the first level
    game.Send("level levels/t_win");
    for (int i = 0; i < 600 && game.Send("state")["completed"] != true; ++i) game.Send("step 1");
    game.Send("wait 1.6");
    return game.Send("state");
}

// Closing the game on the level-complete panel hides it like any other way
// out: the won level is counted, and the prize drawn on the full bar is kept
// for the next visit, which offers it at once.
TEST(GameProcess, QuittingOnTheLevelCompletePanelCountsTheLevelAndKeepsItsPrize) {
    fs::path dir = TempDir();
    const fs::path assets = scenario::MakeAssetOverlay(dir);
    std::string drawn;
    {
        GameProcess game(dir / "data", {"--assets", assets.string()});
        for (const std::string line : {"sdk config fstVideo 999", "sdk config fstAwardVideo 999",
                                       "sdk config levelPercent 5", "pref set key_boxPercen int 100"})
            EXPECT_EQ(game.Send(line)["ok"], true) << line;
        Json s = WinToThePanel(game);
        ASSERT_EQ(s["screens"]["levelCompleted"], true) << s.dump();
        EXPECT_EQ(s["level"], 0);
        drawn = s["boxItem"].get<std::string>();
        EXPECT_NE(drawn, "") << "the full bar drew a prize";
        game.Send("quit");
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    {
        GameProcess game(dir / "data", {"--assets", assets.string()});
        EXPECT_EQ(game.Send("pref get key_CurCountLevel")["value"], 1) << "the won level is not replayed";
        EXPECT_EQ(game.Send("pref get key_boxItemId")["value"], drawn);
        for (const std::string line : {"sdk config fstVideo 999", "sdk config fstAwardVideo 999",
                                       "sdk config levelPercent 5"})
            game.Send(line);
        Json s = WinToThePanel(game);
        ASSERT_EQ(s["screens"]["levelCompleted"], true) << s.dump();
        Json p = s["levelComplete"];
        EXPECT_EQ(p["title"], "关卡 2");
        EXPECT_EQ(p["get"], true) << "the kept prize is offered at once";
        const std::string shown = p["coinPrize"].is_string() ? p["coinPrize"].get<std::string>()
                                                             : p["skinPrize"].get<std::string>();
        EXPECT_NE(shown.find(drawn), std::string::npos) << p.dump();
        game.Send("quit");
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    fs::remove_all(dir);
}

TEST(GameProcess, CorruptPreferencesAreMovedAsideAndTheGameStarts) {
    fs::path dir = TempDir();
    {
        std::ofstream bad(dir / "prefs.db", std::ios::binary);
        bad << "this is not a database, just some bytes that happen to be here";
    }
    {
        GameProcess game(dir);
        Json r = game.Send("pref get key_playerCoin");
        EXPECT_EQ(r["ok"], true);
        EXPECT_EQ(r["value"], nullptr);
        game.Send("pref set key_playerCoin int 5");
        game.Send("frames 1");
        EXPECT_EQ(game.CloseAndWait(), 0);
    }
    bool keptAside = false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.db.corrupt", 0) == 0) keptAside = true;
    EXPECT_TRUE(keptAside) << "the bad file is kept for inspection";
    {
        GameProcess game(dir);
        EXPECT_EQ(game.Send("pref get key_playerCoin")["value"], 5);
    }
    fs::remove_all(dir);
}

TEST(GameProcess, BadScriptLineExitsNonZero) {
    fs::path dir = TempDir();
    GameProcess game(dir);
    Json r = game.Send("fly away");
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["line"], 1);
    EXPECT_NE(game.CloseAndWait(), 0);
    fs::remove_all(dir);
}

// --language picks the texts every label shows; Chinese without it, and a
// language the game lacks is refused.
TEST(GameProcess, TheLanguageOptionChoosesTheLabelsTexts) {
    struct Case {
        std::vector<std::string> options;
        const char* shopButton;
    };
    for (const Case& c : {Case{{}, "商店"}, Case{{"--language", "zh"}, "商店"}, Case{{"--language", "en"}, "Shop"}}) {
        fs::path dir = TempDir();
        GameProcess game(dir, c.options);
        game.Send("frames 1");
        std::string shown;
        const Json dump = game.Send("dump /Canvas/Top/btn_shop/Label");
        for (const Json& comp : dump["object"]["components"])
            if (comp["type"] == "Text") shown = comp.value("text", "");
        EXPECT_EQ(shown, c.shopButton) << dump.dump().substr(0, 300);
        EXPECT_EQ(game.CloseAndWait(), 0);
        fs::remove_all(dir);
    }
    EXPECT_NE(std::system(CUPDROP_EXE " --language fr --headless --run-seconds 0.1 > /dev/null 2>&1"), 0);
}

}  // namespace
