// SdkSimOverlay: what the desktop SDK shows over the game: the rewarded-video
// and interstitial screens with their countdowns, the banner strip and the
// small dialogs. Built from engine UI objects under the root object
// "SdkSimulator", on a canvas above every game canvas; rebuilt when the scene
// changes under it.
//
// Main thread only; the simulator drives it once a frame.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Scene;
class Text;
}  // namespace engine

class SdkSimOverlay {
public:
    static constexpr const char* kRootName = "SdkSimulator";
    static constexpr int kSortingOrder = 1000;

    struct Choice {
        std::string label;
        engine::Color color;
    };

    // A rewarded video for `scene` lasting `seconds` of real time; `onEnd` gets
    // true when the player closed it before the end.
    void ShowRewardVideo(const std::string& scene, double seconds, double now, std::function<void(bool)> onEnd);
    // A full-screen interstitial (`title`, the SDK's reason text) that closes
    // itself after `seconds`, or earlier by its close button.
    void ShowInterstitial(const std::string& title, const std::string& reason, double seconds, double now);
    void SetBanner(bool shown, bool bottom);
    // A dialog with one button per choice; `onChoice` gets the index pressed.
    void ShowDialog(const std::string& title, const std::string& body, std::vector<Choice> choices,
                    std::function<void(int)> onChoice);

    // Countdowns; called once a frame with the real-time clock.
    void Frame(double now);
    // Destroys every view.
    void Clear();

    bool videoShowing() const { return video_.Get() != nullptr; }
    bool interstitialShowing() const { return interstitial_.Get() != nullptr; }
    bool dialogShowing() const { return dialog_.Get() != nullptr; }
    bool bannerShown() const;

private:
    engine::GameObject* Root();
    void CloseVideo(bool closedEarly);
    void CloseInterstitial();
    void CloseDialog(int choice);

    engine::Ref<engine::GameObject> root_;
    engine::Ref<engine::GameObject> video_;
    engine::Ref<engine::Text> videoCount_;
    double videoEnd_ = 0;
    std::function<void(bool)> onVideoEnd_;
    engine::Ref<engine::GameObject> interstitial_;
    engine::Ref<engine::Text> interstitialCount_;
    double interstitialEnd_ = 0;
    engine::Ref<engine::GameObject> banner_;
    engine::Ref<engine::GameObject> dialog_;
    std::function<void(int)> onChoice_;
};
