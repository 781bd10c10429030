/*
 * Replays level solutions in a headless game and judges how they end, then varies the start, the
 * drags, the skins and the programs to see how firmly the win stands. Play does the work: it
 * builds a fresh game, runs one script and returns an Outcome, which CleanWin turns into pass or
 * fail. CheckLevel gathers the replay, the forgiveness, the careless programs and the skin pairs
 * into one LevelReport. CheckLevels spreads these checks over child processes that hand their
 * reports back as JSON files. Solve works the other way round and searches for a program that wins
 * and survives FirstMiss.
 */
#include "LevelCheck.h"
#include "PlaySession.h"

#include <sched.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/platform/DeviceServices.h"
#include "level/BucketsManager.h"
#include "level/GameManager.h"
#include "level/OperateManager.h"
#include "level/SceneMangment.h"
#include "config/ConfigManager.h"
#include "config/ShopData.h"
#include "engine/physics/Rigidbody.h"
#include "progress/PlayerData.h"
#include "sdk/SdkRecorder.h"

namespace fs = std::filesystem;

namespace levelcheck {

namespace {

// A win that has stood this long (game seconds) is settled: the result screen
// opened 1.5 s after it and its continue button shows about 2 s later.
constexpr double kSettled = 4.0;
// Long waits are played in pieces of this length, to stop once decided.
constexpr double kPiece = 0.5;

// Rounds to three decimals and lets %g drop the trailing zeros, so a computed 0.30000000000000004
// goes into a command line as "0.3". Anything under half a thousandth becomes 0, which the wait
// loop in Play has to allow for.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000);
    return buf;
}

}  // namespace

const char* Usage() {
    return "usage: levelcheck [--assets DIR] [--jobs N] [--skins] [--curve FILE] [LEVEL ...]\n"
           "       levelcheck [--assets DIR] --solve LEVEL [--write]\n"
           "       levelcheck [--assets DIR] --demo [--count N]\n"
           "       levelcheck [--assets DIR] --shots DIR [LEVEL ...]\n"
           "Replays each level's recorded solution (default: every level of levels/list.json)\n"
           "and tries careless programs to show it can be lost, and measures how forgiving each\n"
           "solution is (the share of start and drag variants that still win); --skins also plays\n"
           "every skin pair of the shop and fails on a level left undecided; --curve writes the\n"
           "forgiveness curve as a Markdown table; --jobs checks N levels at once (default: one\n"
           "per usable CPU). --solve searches simple drag\n"
           "programs for a win and --write stores it under levels/solutions/. --demo plays the\n"
           "designed levels in order through the game, as a player would (a fresh player in a\n"
           "temporary folder), and prints each outcome with the coins earned. --shots writes\n"
           "DIR/level_NN.png of each level in the middle of its solution.\n";
}

// Only sorts the words into Options and touches no file. Which options go together is checked
// after the loop, so their order on the command line doesn't matter. Each complaint leaves as a
// UsageError.
Options ParseArgs(const std::vector<std::string>& args, const fs::path& defaultAssets) {
    Options o;
    o.assets = defaultAssets;
    bool counted = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Refuses an empty word or one that starts with a dash, so "--solve --write" complains
        // about the missing level instead of taking "--write" as its name. On success it moves `i`
        // past the value.
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].front() == '-')
                throw UsageError(a + " needs " + what);
            return args[++i];
        };
        // A whole number from 1 up, all of the word.
        auto count = [](const std::string& v, const std::string& complaint) {
            // stoi stops at the first character that isn't part of the number, so for "4x" `used`
            // is 1 while the word has 2 characters, and the word is refused. No digits or an
            // overflow throws; `used` then becomes 0, which can't equal the size because value()
            // gives no empty words.
            size_t used = 0;
            int n = 0;
            try {
                n = std::stoi(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != v.size() || n < 1) throw UsageError(complaint + v);
            return n;
        };
        if (a == "--assets") {
            o.assets = value("a folder");
        } else if (a == "--solve") {
            if (!o.solve.empty()) throw UsageError("--solve takes one level");
            o.solve = value("a level");
        } else if (a == "--write") {
            o.write = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--count") {
            o.count = count(value("a number of levels"), "--count needs a number of levels from 1 up, not ");
            // Remembered apart from the number, so that --count without --demo can be refused once
            // all the words are read.
            counted = true;
        } else if (a == "--skins") {
            o.skins = true;
        } else if (a == "--curve") {
            o.curve = value("a file");
        } else if (a == "--jobs") {
            o.jobs = count(value("a number of jobs"), "--jobs needs a number from 1 up, not ");
        } else if (a == "--shots") {
            o.shots = value("a folder");
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (!a.empty() && a.front() == '-') {
            throw UsageError("unknown option " + a);
        } else {
            o.levels.push_back(a);
        }
    }
    if (o.write && o.solve.empty()) throw UsageError("--write goes with --solve");
    if (!o.solve.empty() && !o.levels.empty()) throw UsageError("--solve takes one level and no others");
    if (counted && !o.demo) throw UsageError("--count goes with --demo");
    if (o.demo && (!o.solve.empty() || !o.shots.empty() || !o.levels.empty()))
        throw UsageError("--demo plays the designed levels in order and takes no levels, --solve or --shots");
    if (!o.shots.empty() && !o.solve.empty()) throw UsageError("--shots and --solve go separately");
    if ((o.skins || o.jobs > 0 || !o.curve.empty()) && (o.demo || !o.solve.empty() || !o.shots.empty()))
        throw UsageError("--skins, --jobs and --curve go with the level check");
    return o;
}

// Makes one form of the ways a level can be typed: "level07", "level07.json" and "levels/level07"
// all become "levels/level07". A name that already has a slash keeps its folder.
std::string TemplateName(const std::string& level) {
    std::string s = level;
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    if (s.find('/') == std::string::npos) s = "levels/" + s;
    return s;
}

// Gives the part after the last slash, "level07" for "levels/level07", used in report lines and
// file names. A name without a slash comes back whole.
std::string ShortName(const std::string& templateName) {
    size_t slash = templateName.find_last_of('/');
    return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

// Keeps the order and any repeats of the file, since RunDemo compares each position with the
// player's level counter. Every failure, down to a single bad entry, throws with the file's name,
// so a caller gets either a full list or none.
std::vector<std::string> ReadLevelList(const fs::path& assets) {
    fs::path file = assets / "levels" / "list.json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    nlohmann::json j;
    // The library's parse error is turned into a runtime_error that names the file, which the
    // original message doesn't do.
    try {
        in >> j;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": not JSON (" + e.what() + ")");
    }
    // The key is tested before it is used: `j` is not const, so j["levels"] on an object without
    // that key would quietly add a null entry.
    if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array())
        throw std::runtime_error(file.string() + ": needs a \"levels\" array");
    std::vector<std::string> out;
    for (size_t i = 0; i < j["levels"].size(); ++i) {
        const auto& e = j["levels"][i];
        if (!e.is_string() || e.get<std::string>().empty())
            throw std::runtime_error(file.string() + ": levels[" + std::to_string(i) + "] is not a level name");
        out.push_back(e.get<std::string>());
    }
    if (out.empty()) throw std::runtime_error(file.string() + ": the list is empty");
    return out;
}

// Only the short name counts, so templates of the same name in different folders share one
// solution file.
fs::path SolutionPath(const fs::path& assets, const std::string& templateName) {
    return assets / "levels" / "solutions" / (ShortName(templateName) + ".txt");
}

// Returns the commands trimmed and in file order, with {press} still in them; Play and Perturbed
// expect that raw form. A file with nothing but blanks and remarks throws, as an empty script
// would only show an undecided level.
std::vector<std::string> ReadSolution(const fs::path& assets, const std::string& templateName) {
    fs::path file = SolutionPath(assets, templateName);
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        size_t b = line.find_first_not_of(" \t\r");
        // A '#' starts a remark only as the first character of a line; further on it stays part of
        // the command. Trimming "\r" as well lets files with Windows line ends work.
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_last_not_of(" \t\r");
        lines.push_back(line.substr(b, e - b + 1));
    }
    if (lines.empty()) throw std::runtime_error(file.string() + ": holds no command");
    return lines;
}

// The switch has no default, so compilers can warn when Result gains a value; the "?" is reached
// only by a number outside the enum.
const char* ResultName(Result r) {
    switch (r) {
        case Result::Won: return "won";
        case Result::Lost: return "lost";
        case Result::Undecided: return "undecided";
    }
    return "?";
}

// Finds what a script's {press} stands for in this level. It tries the first container's "Bottom",
// then a solid part below the container, then the container itself, and without a container the
// first OperateManager. With none of these it returns an empty string.
std::string PressPath(engine::GameObject& level) {
    auto buckets = level.GetComponentsInChildren<BucketsManager>();
    if (!buckets.empty()) {
        engine::GameObject* g = buckets.front()->gameObject();
        if (engine::GameObject* bottom = g->FindByRelativePath("Bottom")) return bottom->Path();
        // A skin may name its parts otherwise: any solid part will do, since a
        // press anywhere on the container turns it (its middle is full of balls).
        for (engine::Collider* c : g->GetComponentsInChildren<engine::Collider>())
            if (!c->isTrigger() && c->gameObject() != g) return c->gameObject()->Path();
        return g->Path();
    }
    auto pads = level.GetComponentsInChildren<OperateManager>();
    if (!pads.empty()) return pads.front()->gameObject()->Path();
    return {};
}

// Searches from the start after each replacement until no token is left, so a line that names
// {press} twice gets both filled in. A line without it comes back unchanged.
std::string FillPress(std::string line, const std::string& press) {
    const std::string token = "{press}";
    for (size_t at; (at = line.find(token)) != std::string::npos;) line.replace(at, token.size(), press);
    return line;
}

// The result screen opens 1.5 s after the win; a ball that bounces out before
// then still spoils it, so the run must have gone on that long.
bool CleanWin(const Outcome& o) {
    // A win at 6.2 s therefore needs a run that lasted at least to 7.7 s. Verdict uses the same
    // 1.5 s, and the two have to change together.
    return o.result == Result::Won && !o.lostAfterWin && o.error.empty() && o.endTime >= o.resultTime + 1.5;
}

// Tells the failed kinds of win apart in the order CleanWin tests them. An error is not looked at
// here, so "won" can stand beside one; FormatLine adds the error text itself.
std::string Verdict(const Outcome& o) {
    if (o.result != Result::Won) return ResultName(o.result);
    if (o.lostAfterWin) return "won, then lost";
    if (o.endTime < o.resultTime + 1.5) return "won too late";
    return "won";
}

// One complete run: a new game on an empty data folder, the settings applied, the level built,
// then the script line by line. Callers may run it many times in one process. Trouble in the game
// comes back in Outcome::error rather than as an exception; when it strikes before the level is
// up, the result fields keep their defaults.
Outcome Play(const fs::path& assets, const std::string& templateName, const std::vector<std::string>& script,
             const PlaySettings& settings) {
    engine::Log::Init(true);
    Outcome o;
    // Declared before the app and so destroyed after it: the game still has its data folder while
    // it shuts down.
    TempFolder data;
    // Has to come before the GameApp is built, because managers reached through Instance() could
    // otherwise carry state over from the run before.
    ResetProcessState();
    GameOptions opts;
    opts.headless = true;
    opts.seed = settings.seed;
    opts.dataDir = (data.path() / "data").string();
    opts.assetDir = assets.string();
    opts.sdkSimulator = settings.sdkSimulator;
    GameApp app(opts);
    if (!app.Setup()) {
        o.error = "the main scene did not load";
        return o;
    }
    auto driver = app.MakeDriver();
    // The engine owns the watch; this plain pointer is good for as long as `app` lives.
    auto* watch = app.engine().AddSystem(std::make_unique<ResultWatch>());

    LineRunner lines(*driver);
    // Copies the runner's error after every line, so each early `return o` below already carries
    // the reason.
    auto run = [&](const std::string& line) {
        bool go = lines.Run(line);
        o.error = lines.error;
        return go;
    };
    // A counter of 0 leaves the fresh player's progress alone. The value is stored before the
    // first frame runs.
    if (settings.levelCounter > 0 &&
        !run("pref set " + std::string(PlayerData::key_CurCountLevel) + " int " + std::to_string(settings.levelCounter)))
        return o;
    if (!run("frames 1")) return o;
    // As the shop equips a skin: owned first (a skin not owned is taken back).
    if (PlayerData* data = PlayerData::Instance()) {
        // Skin 0 means the one a fresh player wears, so nothing is bought or put on.
        if (settings.playerSkin != 0) {
            ConfigManager::Instance().SaveShopConfig(settings.playerSkin);
            data->SetPlayerSkin(settings.playerSkin);
        }
        if (settings.pinSkin != 0) {
            ConfigManager::Instance().SaveShopConfig(settings.pinSkin);
            data->SetPinSkin(settings.pinSkin);
        }
    }
    // These frames pass before the level is built, unlike a "frames" line in the script, which
    // runs with the level already standing. StartVariants uses both.
    if (settings.buildAfterFrames > 0 && !run("frames " + std::to_string(settings.buildAfterFrames))) return o;
    if (!run("level " + templateName)) return o;
    // Zero point of the run: resultTime and endTime count from here, so the frames and settings
    // before the level don't lengthen them.
    double start = engine::Time::time();
    watch->Arm(start);
    engine::Scene& scene = app.engine().scene();
    engine::GameObject* key = scene.FindWithTag("Key");
    // As the key rule does it: at once, before the first step.
    if (key && settings.withoutKey) scene.DestroyImmediate(key);
    // After DestroyImmediate the pointer is only tested for null and not followed. A key that was
    // taken away doesn't count as one the run could have picked up.
    o.hadKey = key && !settings.withoutKey;

    std::string press;
    if (SceneMangment* levels = SceneMangment::Instance())
        if (engine::GameObject* level = levels->CurrentLevel()) press = PressPath(*level);
    // Once the run is decided there is nothing left to see: a loss ends it,
    // and so does a win that has stood for kSettled seconds (the result
    // screen is up and the player could leave). Long waits are played in
    // pieces so that the run can stop between them.
    auto decided = [&] {
        // A loss ends the run at once. A win at 6.2 s ends it from 10.2 s on, and until then a
        // ball that bounces out can still turn it into "won, then lost".
        if (watch->result() == Result::Lost || watch->lostAfterWin()) return true;
        return watch->result() == Result::Won && engine::Time::time() - start >= watch->at() + kSettled;
    };
    bool go = true;
    // `decided` is asked before each line, so Outcome::script holds only the lines that were
    // started. A line is noted before it runs, which makes a failing one the last in the list.
    for (size_t i = 0; go && i < script.size() && !decided(); ++i) {
        std::string line = FillPress(script[i], press);
        o.script.push_back(line);
        double seconds = 0;
        // Only a plain "wait N" is cut into pieces: ignore(5) skips "wait ", and eof() demands
        // that nothing follows the number. Everything else goes to the driver as it stands.
        if (std::istringstream in(line); line.rfind("wait ", 0) == 0 && (in.ignore(5) >> seconds) && in.eof()) {
            // The end is fixed first and each piece is taken from what is left, so frames that run
            // over don't add up: "wait 8" is played in pieces of at most 0.5 s until the clock
            // gets there. The 0.001 limit matches Num's three decimals; a smaller rest could be
            // written as "wait 0".
            double end = engine::Time::time() + seconds;
            while (go && !decided() && end - engine::Time::time() >= 0.001)
                go = run("wait " + Num(std::min(kPiece, end - engine::Time::time())));
        } else {
            go = run(line);
        }
    }

    o.result = watch->result();
    o.resultTime = watch->at();
    o.lostAfterWin = watch->lostAfterWin();
    o.endTime = engine::Time::time() - start;
    if (GameManager* gm = GameManager::Instance()) o.cupEntries = gm->TargetCupsAmount;
    o.balls = app.engine().scene().CountWithTag("Ball");
    if (PlayerData* data = PlayerData::Instance()) o.keys = data->GetKeyNum();
    // Starts true only when there are balls, and one moving ball is enough to clear it.
    o.atRest = o.balls > 0;
    for (engine::GameObject* ball : app.engine().scene().FindGameObjectsWithTag("Ball")) {
        engine::Vector3 p = ball->transform()->position();
        // Flat list of x, y, z per ball; readers step through it in threes.
        o.ballPositions.insert(o.ballPositions.end(), {p.x, p.y, p.z});
        // Resting balls still tremble a little on their contacts.
        if (engine::Rigidbody* body = ball->GetComponent<engine::Rigidbody>()) {
            engine::Vector3 v = body->velocity();
            if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 0.05) o.atRest = false;
        }
    }
    return o;
}

// Builds the report line of one level. An unset optional leaves its column out, because that test
// wasn't made. For `missedFrom` an empty string means the solution held from every start, and
// other text names the start that failed.
std::string FormatLine(const std::string& templateName, const Outcome& o, std::optional<bool> losable,
                       std::optional<std::string> missedFrom) {
    char time[32] = "-";
    if (o.result != Result::Undecided) std::snprintf(time, sizeof time, "%.2f s", o.resultTime);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-10s %-14s %8s  cup entries %d, balls %d", ShortName(templateName).c_str(),
                  Verdict(o).c_str(), time, o.cupEntries, o.balls);
    std::string line = buf;
    if (o.hadKey) line += o.keys > 0 ? "  key taken" : "  key missed";
    if (missedFrom) line += missedFrom->empty() ? "  holds: yes" : "  holds: no (" + *missedFrom + ")";
    if (losable) line += *losable ? "  losable: yes" : "  losable: no";
    if (!o.error.empty()) line += "  error: " + o.error;
    // Positions help only when the run ended without a decision and without an error. Just x and y
    // are printed; z is skipped.
    if (o.result == Result::Undecided && o.error.empty() && !o.ballPositions.empty()) {
        // Where the balls are, to find what holds them.
        line += o.atRest ? "  at rest:" : "  moving:";
        for (size_t i = 0; i + 2 < o.ballPositions.size(); i += 3)
            line += " " + Num(o.ballPositions[i]) + "," + Num(o.ballPositions[i + 1]);
    }
    return line;
}

// Programs a player might try without looking, used to show that a level can be lost. A drag of 1
// turns the container by about 170 degrees, so two of them come close to a full turn. The closing
// wait gives the balls time to fall; Play cuts it short once the run is decided.
std::vector<Program> CarelessPrograms() {
    auto turn = [](const char* dx, const char* seconds) {
        return std::string("drag {press} ") + dx + " 0 " + seconds;
    };
    return {
        {"fast full turn right", {turn("1", "0.3"), turn("1", "0.3"), "wait 8"}},
        {"fast full turn left", {turn("-1", "0.3"), turn("-1", "0.3"), "wait 8"}},
        {"slow full turn right", {turn("1", "2"), turn("1", "2"), "wait 8"}},
        {"slow full turn left", {turn("-1", "2"), turn("-1", "2"), "wait 8"}},
        {"shake", {turn("0.8", "0.3"), turn("-1", "0.3"), turn("1", "0.3"), "wait 8"}},
    };
}

// Stops at the first program that loses, and a win that is spoiled later counts as a loss. No
// value means that none of the programs lost, not that the level can't be lost.
std::optional<Program> FirstLosing(const fs::path& assets, const std::string& templateName) {
    for (const Program& p : CarelessPrograms())
        if (Outcome o = Play(assets, templateName, p.script); o.result == Result::Lost || o.lostAfterWin) return p;
    return std::nullopt;
}



// Gives 150 programs: 2 directions x 5 travels x 3 durations make 30 single turns, and 2 x 5 x 2 x
// 2 x 3 make 120 with a second turn. The single turns come first, so Solve, which takes the first
// that fits, prefers the simpler program.
std::vector<Program> SearchPrograms() {
    // Viewport travel; one unit turns the container by about 170 degrees.
    const double travels[] = {0.3, 0.45, 0.6, 0.75, 0.9};
    const double durations[] = {0.5, 1.5, 3};
    const double holds[] = {0.5, 2.5};
    std::vector<Program> out;
    // The second turn scales the first: direction -1, travel 0.6 and back -0.5 give a drag of
    // -0.6, the hold, then a drag of 0.3. {press} stays unfilled until Play knows the level.
    auto drag = [](double dx, double s) { return "drag {press} " + Num(dx) + " 0 " + Num(s); };
    for (double dir : {1.0, -1.0})
        for (double t : travels)
            for (double s : durations)
                out.push_back({"turn " + Num(dir * t) + " in " + Num(s) + " s", {drag(dir * t, s), "wait 12"}});
    // Two phases: turn, hold, then turn back, half back or on.
    for (double dir : {1.0, -1.0})
        for (double t : travels)
            for (double s : {0.5, 1.5})
                for (double h : holds)
                    for (double back : {-1.0, -0.5, 1.0})
                        out.push_back({"turn, hold, turn " + Num(back),
                                       {drag(dir * t, s), "wait " + Num(h), drag(dir * t * back, 1.0), "wait 12"}});
    return out;
}

// The 16 small changes a good solution has to survive: 5 delays in frames after the level is
// built, 5 before it, one second's wait, the missing key and 4 slight changes to the drags. Fields
// not set here keep the defaults of Start. FirstMiss plays exactly these, and Measure decides
// `held` by them.
std::vector<Start> StartVariants() {
    auto frames = [](int k) { return std::to_string(k) + " frame" + (k > 1 ? "s" : ""); };
    auto make = [](std::string what) {
        Start s;
        s.what = std::move(what);
        return s;
    };
    std::vector<Start> out;
    for (int k = 1; k <= 5; ++k) {
        out.push_back(make("after " + frames(k)));
        out.back().lines = {"frames " + std::to_string(k)};
    }
    for (int k = 1; k <= 5; ++k) {
        out.push_back(make("built " + frames(k) + " later"));
        out.back().buildAfterFrames = k;
    }
    out.push_back(make("after a second"));
    out.back().lines = {"wait 1"};
    out.push_back(make("without its key"));
    out.back().withoutKey = true;
    for (auto [what, travel, duration] : {std::tuple{"with drags 5% shorter", 0.95, 1.0},
                                          {"with drags 5% longer", 1.05, 1.0},
                                          {"with drags 10% quicker", 1.0, 0.9},
                                          {"with drags 10% slower", 1.0, 1.1}}) {
        out.push_back(make(what));
        out.back().travel = travel;
        out.back().duration = duration;
    }
    return out;
}

// Scales the travel and the duration of every drag and leaves the other lines alone. With travel
// 0.95, "drag {press} 0.6 0 1.5" becomes "drag {press} 0.57 0 1.5". When both factors are exactly
// 1 the solution comes back untouched, without passing through Num's rounding.
std::vector<std::string> Perturbed(const std::vector<std::string>& solution, double travel, double duration) {
    if (travel == 1 && duration == 1) return solution;
    std::vector<std::string> out;
    for (const std::string& line : solution) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // "drag PATH DX DY SECONDS"; every other line stays as it is.
        if (words.size() != 5 || words[0] != "drag") {
            out.push_back(line);
            continue;
        }
        try {
            double dx = std::stod(words[2]) * travel, dy = std::stod(words[3]) * travel;
            double s = std::stod(words[4]) * duration;
            // If a number can't be read, stod throws before this push, so the line goes in once,
            // unchanged, from the handler.
            out.push_back("drag " + words[1] + " " + Num(dx) + " " + Num(dy) + " " + Num(s));
        } catch (const std::exception&) {
            out.push_back(line);
        }
    }
    return out;
}

// Plays the solution from each start variant and stops at the first that is no clean win,
// returning the start together with its outcome. The unchanged solution is not among them; Solve
// has already played it.
std::optional<Miss> FirstMiss(const fs::path& assets, const std::string& templateName,
                              const std::vector<std::string>& solution) {
    for (const Start& start : StartVariants()) {
        // The start's own lines go in front, so "wait 1" or "frames 3" delays the first drag while
        // the level is already running.
        std::vector<std::string> script = start.lines;
        std::vector<std::string> played = Perturbed(solution, start.travel, start.duration);
        script.insert(script.end(), played.begin(), played.end());
        Outcome o = Play(assets, templateName, script,
                         {.withoutKey = start.withoutKey, .buildAfterFrames = start.buildAfterFrames});
        if (!CleanWin(o)) return Miss{start, o};
    }
    return std::nullopt;
}

// Returns the first search program that wins cleanly, holds from all start variants and pleases
// `accept`, if one is given. `tries` may be null; otherwise it gets the number of programs played,
// also when none was found.
std::optional<Found> Solve(const fs::path& assets, const std::string& templateName, int* tries,
                           const std::function<bool(const Program&)>& accept) {
    int n = 0;
    std::optional<Found> found;
    for (const Program& p : SearchPrograms()) {
        ++n;
        Outcome o = Play(assets, templateName, p.script);
        if (!o.error.empty()) break;  // the level itself is broken; every try would say so
        // Ordered by cost: one finished run is looked at first, FirstMiss may need up to 16 more,
        // and the caller's test is asked only about a program that passed both.
        if (CleanWin(o) && !FirstMiss(assets, templateName, p.script) && (!accept || accept(p))) {
            found = Found{p, o, n};
            break;
        }
    }
    if (tries) *tries = n;
    return found;
}

// Cuts the solution after its first drag, lets 0.7 s pass and takes the picture, so the balls are
// caught on their way. A solution without a drag is played to its end first.
std::vector<std::string> ShotScript(const std::vector<std::string>& solution, const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& line : solution) {
        out.push_back(line);
        if (line.rfind("drag ", 0) == 0) break;
    }
    out.push_back("wait 0.7");
    out.push_back("screenshot \"" + file + "\"");
    return out;
}

// "levels/level07" gives "level_07.png". A name that is just "level", or starts otherwise, keeps
// its form, as "bonus.png" for "bonus".
fs::path ShotPath(const fs::path& dir, const std::string& templateName) {
    std::string name = ShortName(templateName);
    if (name.size() > 5 && name.rfind("level", 0) == 0) return dir / ("level_" + name.substr(5) + ".png");
    return dir / (name + ".png");
}


// Adds 16 coarser drag changes to the 16 start variants: 6 of travel, 6 of duration and 4 of both.
// The start variants have to stay in front, because Measure tells the two groups apart by index.
std::vector<Start> ForgivenessVariants() {
    std::vector<Start> out = StartVariants();
    // Rounded rather than cut off: 0.8 - 1 is slightly less than 0.2 in size, and cutting off
    // would print 19%.
    auto pct = [](double f) { return std::to_string(static_cast<int>(std::lround(std::abs(f - 1) * 100))) + "%"; };
    auto add = [&](double travel, double duration) {
        Start s;
        std::string what;
        if (travel != 1) what += "drags " + pct(travel) + (travel < 1 ? " shorter" : " longer");
        // The word "drags" appears once: add(0.75, 1.6) is labelled "drags 25% shorter, 60%
        // slower".
        if (duration != 1) what += (what.empty() ? "drags " : ", ") + pct(duration) + (duration < 1 ? " quicker" : " slower");
        s.what = what;
        s.travel = travel;
        s.duration = duration;
        out.push_back(s);
    };
    // Alone, from a finger's ordinary spread to a careless one; then both together.
    for (double t : {0.65, 0.8, 0.9, 1.1, 1.2, 1.35}) add(t, 1);
    for (double d : {0.45, 0.6, 0.8, 1.25, 1.6, 2.2}) add(1, d);
    for (double t : {0.75, 1.25})
        for (double d : {0.6, 1.6}) add(t, d);
    return out;
}

// Plays the solution once unchanged for its win time, then all 32 variants, which makes 33 runs
// per level. Unlike FirstMiss it goes on after a failure, because the share of wins is what it is
// after.
Forgiveness Measure(const fs::path& assets, const std::string& templateName, const std::vector<std::string>& solution) {
    Forgiveness f;
    Outcome own = Play(assets, templateName, solution);
    if (CleanWin(own)) f.winTime = own.resultTime;
    // The boundary in `variants`: below it are the small changes that `held` demands, from it on
    // the coarse ones that only count towards the share.
    const size_t starts = StartVariants().size();
    std::vector<Start> variants = ForgivenessVariants();
    f.held = true;
    for (size_t i = 0; i < variants.size(); ++i) {
        const Start& start = variants[i];
        std::vector<std::string> script = start.lines;
        std::vector<std::string> played = Perturbed(solution, start.travel, start.duration);
        script.insert(script.end(), played.begin(), played.end());
        Outcome o = Play(assets, templateName, script,
                         {.withoutKey = start.withoutKey, .buildAfterFrames = start.buildAfterFrames});
        ++f.tried;
        if (CleanWin(o)) {
            ++f.won;
            f.latestWin = std::max(f.latestWin, o.resultTime);
        } else if (i < starts && f.held) {
            // Clearing `held` closes this branch, so `missedFrom` keeps the first failing start,
            // for example "after 3 frames: lost".
            f.held = false;
            f.missedFrom = start.what + ": " + Verdict(o);
        }
    }
    return f;
}

// Starts the game only to read its shop table and plays no level. Every Type 1 skin is paired with
// every Type 2 skin, so 4 and 3 of them give 12 pairs; if either kind is missing the list is
// empty. A main scene that doesn't load throws.
std::vector<std::pair<uint32_t, uint32_t>> SkinPairs(const fs::path& assets) {
    engine::Log::Init(true);
    TempFolder data;
    ResetProcessState();
    GameOptions opts;
    opts.headless = true;
    opts.dataDir = (data.path() / "data").string();
    opts.assetDir = assets.string();
    GameApp app(opts);
    if (!app.Setup()) throw std::runtime_error("the main scene did not load");
    std::vector<uint32_t> players, pins;
    if (auto& shop = ConfigManager::Instance().ShopData)
        for (const auto& record : shop->GetDataList()) {
            if (record->Type == 1) players.push_back(record->ID);
            if (record->Type == 2) pins.push_back(record->ID);
        }
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t a : players)
        for (uint32_t b : pins) out.emplace_back(a, b);
    return out;
}

// Turns the container one way and back, then the other way and back, with waits between. The
// travels 1, -1, -1, 1 add up to 0, so it ends about where it began.
std::vector<std::string> RescueLines() {
    return {"drag {press} 1 0 1", "wait 1", "drag {press} -1 0 1", "wait 3", "drag {press} -1 0 1", "wait 1",
            "drag {press} 1 0 1", "wait 5"};
}

// Looks for skin pairs that leave a level hanging. Winning and losing are both fine here; only a
// run without a decision or with an error is kept. The rescue lines follow the solution, and as
// Play stops once a run is decided, they matter just for pairs that are still open.
std::vector<Jam> Jams(const fs::path& assets, const std::string& templateName, const std::vector<std::string>& solution,
                      const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    std::vector<std::string> script = solution;
    for (const std::string& l : RescueLines()) script.push_back(l);
    std::vector<Jam> out;
    for (auto [player, pin] : pairs) {
        Outcome o = Play(assets, templateName, script, {.playerSkin = player, .pinSkin = pin});
        if (o.result == Result::Undecided || !o.error.empty()) out.push_back({player, pin, o});
    }
    return out;
}

namespace {

// The pieces of a level template, counted from its file.
void CountPieces(const fs::path& assets, const std::string& templateName, LevelReport& r) {
    // Parsed without exceptions: a file that is absent or not JSON gives a discarded value, and
    // the counts in the report stay as they were.
    std::ifstream in(assets / (templateName + ".json"));
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return;
    bool teleport = false, cap = false, chime = false;
    // A std::function, because a lambda held in `auto` can't call itself by name; it goes down
    // through the children of each object.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        bool turned = o.value("tag", "") == "Player";
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            // Compared letter for letter with the type names in the template file, so the
            // spellings below have to match that file, odd ones included.
            std::string t = c.value("type", "");
            turned = turned || t == "BucketsManager";
            r.cups += t == "TargetCupManager";
            teleport = teleport || t == "Tansporter";
            cap = cap || t == "CapAphla";
            chime = chime || t == "SimpleCupTarget";
        }
        // Added once per object: one that has the Player tag and a BucketsManager is still a
        // single container.
        r.containers += turned;
        for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
    };
    walk(j);
    // Lists each kind once, in this order and with spaces between, such as "teleport chime",
    // however often it occurs in the level.
    for (auto [has, name] : {std::pair{teleport, "teleport"}, {cap, "cap"}, {chime, "chime"}})
        if (has) r.pieces += std::string(r.pieces.empty() ? "" : " ") + name;
}

}  // namespace

// Tests one level and puts everything into a LevelReport. A solution that can't be read or a run
// with an error skips the further tests and shows in the line instead of throwing. Whether the
// level can be lost is tested even when the solution doesn't win, but forgiveness is measured only
// after a clean win.
LevelReport CheckLevel(const fs::path& assets, const std::string& templateName, bool withSkins) {
    LevelReport r;
    r.level = templateName;
    CountPieces(assets, templateName, r);
    Outcome out;
    std::vector<std::string> solution;
    try {
        solution = ReadSolution(assets, templateName);
        out = Play(assets, templateName, solution);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    r.balls = out.balls;
    std::optional<bool> canLose;
    std::optional<std::string> missedFrom;
    if (out.error.empty()) {
        r.won = CleanWin(out);
        if (r.won) {
            r.forgiveness = Measure(assets, templateName, solution);
            r.held = r.forgiveness.held;
            missedFrom = r.forgiveness.missedFrom;
        }
        r.losable = FirstLosing(assets, templateName).has_value();
        canLose = r.losable;
        if (withSkins) {
            auto pairs = SkinPairs(assets);
            r.skinPairs = static_cast<int>(pairs.size());
            for (const Jam& jam : Jams(assets, templateName, solution, pairs))
            {
                // Makes a text such as "5/12: undecided, balls at rest 0.12,3.4": player skin, pin
                // skin, what happened, then x and y of each ball. An error takes the place of all
                // that follows the skins.
                std::string what = jam.outcome.error.empty()
                                       ? std::string(jam.outcome.atRest ? "undecided, balls at rest" : "undecided, balls moving")
                                       : jam.outcome.error;
                if (jam.outcome.error.empty()) {
                    // Where the balls are, to find what holds them.
                    const auto& p = jam.outcome.ballPositions;
                    for (size_t i = 0; i + 2 < p.size(); i += 3) what += " " + Num(p[i]) + "," + Num(p[i + 1]);
                }
                r.jams.push_back(std::to_string(jam.playerSkin) + "/" + std::to_string(jam.pinSkin) + ": " + what);
            }
        }
    }
    r.line = FormatLine(templateName, out, canLose, missedFrom);
    if (r.won) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "  forgiving: %d of %d", r.forgiveness.won, r.forgiveness.tried);
        r.line += buf;
    }
    if (withSkins) {
        // The line shows the number of jams and only the first one; the full list is in `r.jams`.
        r.line += r.jams.empty() ? "  jams: none in " + std::to_string(r.skinPairs) + " skin pairs"
                                 : "  jams: " + std::to_string(r.jams.size()) + " (" + r.jams.front() + ")";
    }
    return r;
}

namespace {

// The form in which a child process passes its report to the parent. FromJson has to read the same
// keys, and "f" is a plain array whose order is its only label, so a new field needs a change in
// both.
nlohmann::json ToJson(const LevelReport& r) {
    const Forgiveness& f = r.forgiveness;
    return {{"level", r.level}, {"line", r.line}, {"won", r.won}, {"held", r.held}, {"losable", r.losable},
            {"balls", r.balls}, {"containers", r.containers}, {"cups", r.cups}, {"pieces", r.pieces},
            {"skinPairs", r.skinPairs}, {"jams", r.jams},
            {"f", {f.tried, f.won, f.held, f.missedFrom, f.winTime, f.latestWin}}};
}

// Expects every key that ToJson writes; CheckLevels calls it only for a file that parsed and a
// child that exited with 0.
LevelReport FromJson(const nlohmann::json& j) {
    LevelReport r;
    r.level = j["level"];
    r.line = j["line"];
    r.won = j["won"];
    r.held = j["held"];
    r.losable = j["losable"];
    r.balls = j["balls"];
    r.containers = j["containers"];
    r.cups = j["cups"];
    r.pieces = j["pieces"];
    r.skinPairs = j["skinPairs"];
    r.jams = j["jams"].get<std::vector<std::string>>();
    const auto& f = j["f"];
    // Filled by position: the array's order must also be the order in which Forgiveness declares
    // its fields.
    r.forgiveness = {f[0], f[1], f[2], f[3], f[4], f[5]};
    return r;
}

}  // namespace

// Counts the CPUs this process may run on, not those of the machine, so a process pinned to 2 of
// 16 gets 2. If the system call fails the answer is 1.
int UsableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Reports come back in the order of `levels`, whichever check ends first. With one job or one
// level all is done in this process; otherwise each level gets its own, since the game keeps
// process-wide state and two checks can't share it.
std::vector<LevelReport> CheckLevels(const fs::path& assets, const std::vector<std::string>& levels, bool withSkins,
                                     int jobs) {
    std::vector<LevelReport> out(levels.size());
    if (jobs <= 1 || levels.size() <= 1) {
        for (size_t i = 0; i < levels.size(); ++i) out[i] = CheckLevel(assets, levels[i], withSkins);
        return out;
    }
    // One child process per level, at most `jobs` at once; each writes its
    // report as one JSON text to a file of its own.
    TempFolder folder;
    std::vector<pid_t> running;
    std::map<pid_t, size_t> which;
    auto reap = [&] {
        int status = 0;
        // Waits for whichever child ends first. It would also pick up a child started elsewhere in
        // the program, and `which.at` would throw on that unknown pid, so no others may be
        // running.
        pid_t done = waitpid(-1, &status, 0);
        if (done <= 0) throw std::runtime_error(std::string("waiting for a level check: ") + std::strerror(errno));
        running.erase(std::remove(running.begin(), running.end(), done), running.end());
        size_t i = which.at(done);
        std::ifstream in(folder.path() / (std::to_string(i) + ".json"));
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // Covers a missing or cut-off file, a child ended by a signal and a failed exit.
        // WEXITSTATUS means something only after WIFEXITED has said yes. The level still gets a
        // line, so one crash doesn't cost the other reports.
        if (j.is_discarded() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            out[i].level = levels[i];
            out[i].line = ShortName(levels[i]) + "  error: its check ended without a report";
        } else {
            out[i] = FromJson(j);
        }
    };
    // Text still in the buffer would be copied into every child by fork and could be printed more
    // than once.
    std::cout.flush();
    for (size_t i = 0; i < levels.size(); ++i) {
        while (static_cast<int>(running.size()) >= jobs) reap();
        pid_t pid = fork();
        if (pid < 0) throw std::runtime_error(std::string("cannot start a level check: ") + std::strerror(errno));
        if (pid == 0) {
            // Stays 1 until the report has been flushed to its file, so an exception or a failed
            // write reaches the parent as a failed check.
            int code = 1;
            try {
                LevelReport r = CheckLevel(assets, levels[i], withSkins);
                std::ofstream f(folder.path() / (std::to_string(i) + ".json"));
                f << ToJson(r).dump();
                code = f.flush() ? 0 : 1;
            } catch (...) {
            }
            // Leaves without unwinding the stack: the child must not go on with the parent's loop,
            // nor run the destructor of `folder`, whose files the parent still has to read.
            _exit(code);
        }
        running.push_back(pid);
        // The index names the child's file and its place in `out`. Entries aren't removed when a
        // child ends; if the system hands out the same pid again, this assignment replaces the old
        // one.
        which[pid] = i;
    }
    while (!running.empty()) reap();
    return out;
}

// One row per report, as a Markdown table or in aligned columns, followed by a summary in groups
// of ten.
std::string CurveTable(const std::vector<LevelReport>& reports, bool markdown) {
    std::string s;
    char buf[256];
    if (markdown)
        s += "| level | balls | containers | cups | pieces | win at | forgiving | |\n"
             "|---|---:|---:|---:|---|---:|---:|---|\n";
    else
        s += "level      balls cont cups pieces               win at  forgiving\n";
    for (const LevelReport& r : reports) {
        const Forgiveness& f = r.forgiveness;
        int pct = static_cast<int>(std::lround(f.share() * 100));
        // Twenty signs stand for 100%, so each is worth 5%: 25 wins of 32 show as 78% and 16
        // signs.
        std::string bar(static_cast<size_t>(std::lround(f.share() * 20)), '#');
        std::string pieces = r.pieces.empty() ? "-" : r.pieces;
        if (markdown)
            std::snprintf(buf, sizeof buf, "| %s | %d | %d | %d | %s | %.1f s | %d%% (%d/%d) | `%-20s` |\n",
                          ShortName(r.level).c_str(), r.balls, r.containers, r.cups, pieces.c_str(), f.winTime, pct,
                          f.won, f.tried, bar.c_str());
        else
            std::snprintf(buf, sizeof buf, "%-10s %5d %4d %4d %-20s %5.1f s  %3d%%  %s\n", ShortName(r.level).c_str(),
                          r.balls, r.containers, r.cups, pieces.c_str(), f.winTime, pct, bar.c_str());
        s += buf;
    }
    // The curve in tens: how forgiving each stretch of the sequence is on average and at its tightest.
    if (reports.size() >= 10) {
        // Fewer than ten levels get no summary, as one short group would only repeat the rows
        // above.
        s += markdown ? "\n| levels | mean forgiving | tightest | most forgiving | mean balls |\n|---|---:|---:|---:|---:|\n"
                      : "\nlevels    mean  tightest  most  balls\n";
        for (size_t from = 0; from < reports.size(); from += 10) {
            // The last group may be short: 25 reports give 1-10, 11-20 and 21-25, and `n` divides
            // that last one by 5.
            size_t to = std::min(reports.size(), from + 10);
            // `lo` and `hi` start at the opposite ends of a share's range, so the first level of
            // the group sets both.
            double sum = 0, lo = 1, hi = 0, balls = 0;
            for (size_t i = from; i < to; ++i) {
                double share = reports[i].forgiveness.share();
                sum += share;
                lo = std::min(lo, share);
                hi = std::max(hi, share);
                balls += reports[i].balls;
            }
            double n = static_cast<double>(to - from);
            if (markdown)
                std::snprintf(buf, sizeof buf, "| %zu-%zu | %.0f%% | %.0f%% | %.0f%% | %.1f |\n", from + 1, to,
                              sum / n * 100, lo * 100, hi * 100, balls / n);
            else
                std::snprintf(buf, sizeof buf, "%3zu-%-3zu  %4.0f%%  %6.0f%%  %4.0f%%  %5.1f\n", from + 1, to, sum / n * 100,
                              lo * 100, hi * 100, balls / n);
            s += buf;
        }
    }
    return s;
}

// Ends every command with a newline, the last one included, the form ReadSolution takes apart
// again. An empty list gives an empty text, which ReadSolution would refuse.
std::string SolutionText(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace levelcheck
