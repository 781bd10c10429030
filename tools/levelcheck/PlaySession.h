// Pieces shared by the level checker's runs of the game: the result watch and
// the throw-away data folder every run plays in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelCheck.h"
#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceServices.h"
#include "level/GameManager.h"
#include "sdk/SdkRecorder.h"

namespace levelcheck {

// Forgets what the last game of this process left in the process-wide
// services, so that every run starts as a new process would: the device's
// counters, the recorded SDK calls, and the screens still entered as showing
// (a screen left up when its game ended never leaves the list, and a
// non-empty list stops every container from turning).
inline void ResetProcessState() {
    engine::DeviceServices::Instance().Reset();
    SdkRecorder::Instance().Reset();
    UIManager& ui = UIManager::Instance();
    for (std::string name : std::vector<std::string>(ui.showingViews())) ui.CloseUI(name);
}

// Notes the first frame at which the run is won or lost, and a loss that
// follows a win (a ball bouncing out of its cup after the count was reached).
class ResultWatch : public engine::EngineSystem {
public:
    // Starts watching a new run from game time `start`.
    void Arm(double start) {
        start_ = start;
        armed_ = true;
        result_ = Result::Undecided;
        at_ = -1;
        lostAfterWin_ = false;
    }
    void EndOfFrame() override {
        if (!armed_) return;
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        if (result_ == Result::Won && gm->LevelFailed) lostAfterWin_ = true;
        if (result_ != Result::Undecided) return;
        if (gm->LevelFailed) result_ = Result::Lost;
        else if (gm->LevelCompleted) result_ = Result::Won;
        else return;
        at_ = engine::Time::time() - start_;
    }
    Result result() const { return result_; }
    double at() const { return at_; }
    bool lostAfterWin() const { return lostAfterWin_; }

private:
    bool armed_ = false;
    bool lostAfterWin_ = false;
    double start_ = 0;
    Result result_ = Result::Undecided;
    double at_ = -1;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "cupdrop-levelcheck-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs driver lines one at a time, numbering them; keeps the first failure.
class LineRunner {
public:
    explicit LineRunner(engine::AutomationDriver& driver) : driver_(driver) {}

    // Runs one line; false when it failed or ended the run. The line's answer
    // is kept in `answer` (null when it was not JSON).
    bool Run(const std::string& line) {
        std::ostringstream out;
        bool failed = false;
        bool go = driver_.RunLine(line, ++number_, out, failed);
        std::string text = out.str();
        answer = nlohmann::json::parse(text, nullptr, false);
        if (failed && error.empty()) error = line + ": " + FirstFailure(text);
        return go && !failed;
    }

    nlohmann::json answer;
    std::string error;  // "line: answer" of the first line that failed; empty when none did

private:
    static std::string FirstFailure(const std::string& answers) {
        std::istringstream in(answers);
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ok\":false") != std::string::npos) return line;
        return answers;
    }

    engine::AutomationDriver& driver_;
    int number_ = 0;
};

}  // namespace levelcheck
