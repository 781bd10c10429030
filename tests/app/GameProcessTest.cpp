// The real game process, driven through its script interface.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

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
