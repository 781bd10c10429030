#include "LevelCheck.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/DeviceServices.h"
#include "level/BucketsManager.h"
#include "level/GameManager.h"
#include "level/OperateManager.h"
#include "sdk/SdkRecorder.h"

namespace fs = std::filesystem;

namespace levelcheck {

const char* Usage() {
    return "usage: levelcheck [--assets DIR] [LEVEL ...]\n"
           "       levelcheck [--assets DIR] --solve LEVEL [--write]\n"
           "Replays each level's recorded solution (default: every level of levels/list.json)\n"
           "and tries careless programs to show it can be lost; --solve searches simple drag\n"
           "programs for a win and --write stores it under levels/solutions/.\n";
}

Options ParseArgs(const std::vector<std::string>& args, const fs::path& defaultAssets) {
    Options o;
    o.assets = defaultAssets;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].front() == '-')
                throw UsageError(a + " needs " + what);
            return args[++i];
        };
        if (a == "--assets") {
            o.assets = value("a folder");
        } else if (a == "--solve") {
            if (!o.solve.empty()) throw UsageError("--solve takes one level");
            o.solve = value("a level");
        } else if (a == "--write") {
            o.write = true;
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
    return o;
}

std::string TemplateName(const std::string& level) {
    std::string s = level;
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    if (s.find('/') == std::string::npos) s = "levels/" + s;
    return s;
}

std::string ShortName(const std::string& templateName) {
    size_t slash = templateName.find_last_of('/');
    return slash == std::string::npos ? templateName : templateName.substr(slash + 1);
}

std::vector<std::string> ReadLevelList(const fs::path& assets) {
    fs::path file = assets / "levels" / "list.json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    nlohmann::json j;
    try {
        in >> j;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": not JSON (" + e.what() + ")");
    }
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

fs::path SolutionPath(const fs::path& assets, const std::string& templateName) {
    return assets / "levels" / "solutions" / (ShortName(templateName) + ".txt");
}

std::vector<std::string> ReadSolution(const fs::path& assets, const std::string& templateName) {
    fs::path file = SolutionPath(assets, templateName);
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_last_not_of(" \t\r");
        lines.push_back(line.substr(b, e - b + 1));
    }
    if (lines.empty()) throw std::runtime_error(file.string() + ": holds no command");
    return lines;
}

const char* ResultName(Result r) {
    switch (r) {
        case Result::Won: return "won";
        case Result::Lost: return "lost";
        case Result::Undecided: return "undecided";
    }
    return "?";
}

namespace {

// Notes the first frame at which the run is won or lost.
class ResultWatch : public engine::EngineSystem {
public:
    void Arm(double start) {
        start_ = start;
        armed_ = true;
    }
    void EndOfFrame() override {
        if (!armed_ || result_ != Result::Undecided) return;
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        if (gm->LevelFailed) result_ = Result::Lost;
        else if (gm->LevelCompleted) result_ = Result::Won;
        else return;
        at_ = engine::Time::time() - start_;
    }
    Result result() const { return result_; }
    double at() const { return at_; }

private:
    bool armed_ = false;
    double start_ = 0;
    Result result_ = Result::Undecided;
    double at_ = -1;
};

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "cupdrop-levelcheck-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The object a player presses to turn the level: the container's bottom (a
// container without one is pressed itself), else the pad of a turned group.
std::string PressPath(engine::GameObject& level) {
    auto buckets = level.GetComponentsInChildren<BucketsManager>();
    if (!buckets.empty()) {
        engine::GameObject* g = buckets.front()->gameObject();
        if (engine::GameObject* bottom = g->FindByRelativePath("Bottom")) return bottom->Path();
        return g->Path();
    }
    auto pads = level.GetComponentsInChildren<OperateManager>();
    if (!pads.empty()) return pads.front()->gameObject()->Path();
    return {};
}

std::string Fill(std::string line, const std::string& press) {
    const std::string token = "{press}";
    for (size_t at; (at = line.find(token)) != std::string::npos;) line.replace(at, token.size(), press);
    return line;
}

std::string FailedAnswer(const std::string& answers) {
    std::istringstream in(answers);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"ok\":false") != std::string::npos) return line;
    return answers;
}

}  // namespace

Outcome Play(const fs::path& assets, const std::string& templateName, const std::vector<std::string>& script) {
    engine::Log::Init(true);
    Outcome o;
    TempFolder data;
    engine::DeviceServices::Instance().Reset();
    SdkRecorder::Instance().Reset();
    GameOptions opts;
    opts.headless = true;
    opts.seed = 1;
    opts.dataDir = (data.path() / "data").string();
    opts.assetDir = assets.string();
    GameApp app(opts);
    if (!app.Setup()) {
        o.error = "the main scene did not load";
        return o;
    }
    auto driver = app.MakeDriver();
    auto* watch = app.engine().AddSystem(std::make_unique<ResultWatch>());

    int lineNumber = 0;
    auto run = [&](const std::string& line) {
        std::ostringstream answer;
        bool failed = false;
        bool go = driver->RunLine(line, ++lineNumber, answer, failed);
        if (failed) o.error = line + ": " + FailedAnswer(answer.str());
        return go && !failed;
    };
    if (!run("frames 1")) return o;
    if (!run("level " + templateName)) return o;
    double start = engine::Time::time();
    watch->Arm(start);

    std::string press;
    if (engine::GameObject* parent = app.engine().scene().Find("LevelParent"))
        if (parent->childCount() > 0) press = PressPath(*parent->child(0));
    for (const std::string& raw : script) {
        std::string line = Fill(raw, press);
        o.script.push_back(line);
        if (!run(line)) break;
    }

    o.result = watch->result();
    o.resultTime = watch->at();
    o.endTime = engine::Time::time() - start;
    if (GameManager* gm = GameManager::Instance()) o.cupEntries = gm->TargetCupsAmount;
    o.balls = app.engine().scene().CountWithTag("Ball");
    for (engine::GameObject* ball : app.engine().scene().FindGameObjectsWithTag("Ball")) {
        engine::Vector3 p = ball->transform()->position();
        o.ballPositions.insert(o.ballPositions.end(), {p.x, p.y, p.z});
    }
    return o;
}

std::string FormatLine(const std::string& templateName, const Outcome& o, std::optional<bool> losable) {
    char time[32] = "-";
    if (o.result != Result::Undecided) std::snprintf(time, sizeof time, "%.2f s", o.resultTime);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-10s %-9s %8s  cup entries %d, balls %d", ShortName(templateName).c_str(),
                  ResultName(o.result), time, o.cupEntries, o.balls);
    std::string line = buf;
    if (losable) line += *losable ? "  losable: yes" : "  losable: no";
    if (!o.error.empty()) line += "  error: " + o.error;
    return line;
}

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

std::optional<Program> FirstLosing(const fs::path& assets, const std::string& templateName) {
    for (const Program& p : CarelessPrograms())
        if (Play(assets, templateName, p.script).result == Result::Lost) return p;
    return std::nullopt;
}

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 1000) / 1000);
    return buf;
}

}  // namespace

std::vector<Program> SearchPrograms() {
    // Viewport travel; one unit turns the container by about 170 degrees.
    const double travels[] = {0.3, 0.45, 0.6, 0.75, 0.9};
    const double durations[] = {0.5, 1.5, 3};
    const double holds[] = {0.5, 2.5};
    std::vector<Program> out;
    auto drag = [](double dx, double s) { return "drag {press} " + Num(dx) + " 0 " + Num(s); };
    for (double dir : {1.0, -1.0})
        for (double t : travels)
            for (double s : durations)
                out.push_back({"turn " + Num(dir * t) + " in " + Num(s) + " s", {drag(dir * t, s), "wait 10"}});
    // Two phases: turn, hold, then turn back, half back or on.
    for (double dir : {1.0, -1.0})
        for (double t : travels)
            for (double s : {0.5, 1.5})
                for (double h : holds)
                    for (double back : {-1.0, -0.5, 1.0})
                        out.push_back({"turn, hold, turn " + Num(back),
                                       {drag(dir * t, s), "wait " + Num(h), drag(dir * t * back, 1.0), "wait 10"}});
    return out;
}

std::optional<Found> Solve(const fs::path& assets, const std::string& templateName, int* tries) {
    int n = 0;
    std::optional<Found> found;
    for (const Program& p : SearchPrograms()) {
        ++n;
        Outcome o = Play(assets, templateName, p.script);
        if (!o.error.empty()) break;  // the level itself is broken; every try would say so
        if (o.result == Result::Won) {
            found = Found{p, o, n};
            break;
        }
    }
    if (tries) *tries = n;
    return found;
}

std::string SolutionText(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace levelcheck
