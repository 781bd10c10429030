// The real game process, driven through its script interface.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <nlohmann/json.hpp>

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
    explicit GameProcess(const fs::path& dataDir) {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(CUPDROP_EXE, CUPDROP_EXE, "--script", "-", "--seed", "1", "--data-dir", dataDir.c_str(),
                  static_cast<char*>(nullptr));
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

struct GameRun {
    int exitCode = -1;  // -2: killed after the time limit
    std::string errors;
};

// One game with an empty script (standard input at its end) and these extra
// arguments; what it wrote to standard error.
GameRun RunGame(const std::vector<std::string>& extra, const fs::path& dataDir) {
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
    GameRun good = RunGame({"--assets", assets.string(), "--scene", "hostile/ok.json"}, data);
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
        GameRun run = RunGame({"--assets", assets.string(), "--scene", c.scene}, data);
        EXPECT_EQ(run.exitCode, 2) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    fs::remove_all(root);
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

}  // namespace
