// The real game process, driven through its script interface.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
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
    EXPECT_NE(std::system(CUPDROP_EXE " --language fr --headless --run-seconds 0 > /dev/null 2>&1"), 0);
}

}  // namespace
