// SdkSimulator: the desktop's publishing SDK. It registers the player activity
// class on the Java bridge and answers every SDK method by name, as the phone's
// SDK would:
//   - remote configuration and "showState" switches from a JSON object
//     (assets/sdk/remote_config.json, or a file given on the command line),
//     changeable at run time; "includeAD" and "channel" live there too;
//   - rewarded videos: a load takes a short while, then one is ready; showing
//     one puts an overlay over the game with the scene name and a countdown;
//     the end of the countdown earns the reward, the close button fails it;
//     tests script the answer of the next video (complete, fail, never);
//   - interstitial overlays, and a banner strip that follows the open and
//     close calls;
//   - analytics calls appended as JSON lines to analytics.jsonl in the data folder;
//   - "pay" and "gotoMarket" answered by small dialogs;
//   - the Android classes a store link needs (java.lang.String, android.net.Uri,
//     android.content.Intent) and the activity's "startActivity": a view
//     intent opens the store dialog while "marketApp" is true, and fails as
//     with no store app installed otherwise.
// Every call is recorded in SdkRecorder. Answers reach the game as bridge
// messages, delivered between frames by the pump that Install adds.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class JavaPeer;
class Scene;
}  // namespace engine

class SdkSimOverlay;

class SdkSimulator {
public:
    using Json = nlohmann::json;

    enum class VideoAnswer { Complete, Fail, Hang };

    static SdkSimulator& Instance();

    // Makes the simulator the Java side of this run: registers the activity
    // and marks the run as a phone player. Loads the packaged remote
    // configuration unless a file was chosen before. Call it before the main
    // scene loads: the bridge keeps the activity it meets first.
    static void Install();
    // Adds the pump that delivers the bridge's messages between frames and
    // moves the simulator on; once per engine.
    static void AttachTo(engine::Engine& engine);
    // Takes the activity off the bridge and forgets every state (tests).
    static void Uninstall();

    // Values are copied and written out by recursion, so a deeply nested one
    // would overflow the stack; remote configuration values are flat. The
    // driver's "sdk config" and a configuration file share this limit.
    static constexpr int kMaxValueDepth = 64;
    // A configuration file is a few hundred bytes; this keeps a wrong file
    // from filling memory (the parsed form takes several times the text).
    static constexpr size_t kMaxConfigBytes = 1 << 20;
    struct TooDeep : std::runtime_error {
        TooDeep();
    };
    // Parses `text` as JSON nested at most kMaxValueDepth deep. Throws
    // Json::parse_error when it is no JSON, TooDeep when it nests deeper.
    static Json ParseValue(const std::string& text);

    // --remote-config FILE: replaces the packaged configuration. Throws
    // engine::LoadError naming the file when it cannot be read, is larger than
    // kMaxConfigBytes, nests deeper than kMaxValueDepth or is not a JSON
    // object; the configuration is then left as it was.
    static void SetRemoteConfigFile(const std::filesystem::path& file);
    // --no-ads: "includeAD" answers false whatever the configuration says.
    static void SetNoAds(bool noAds);

    // Remote configuration.
    void LoadRemoteConfig(const std::filesystem::path& file);
    void SetConfig(const std::string& key, Json value);
    const Json& config() const { return config_; }
    // Numbers reach the game as the Java SDK converts them: truncated toward
    // zero and saturated at the type's limits; a value that is no number (or
    // not finite) reads as 0. Each such reading is logged once per key and
    // value, not at every read.
    int32_t ConfigInt(const std::string& key) const;
    int64_t ConfigLong(const std::string& key) const;
    float ConfigFloat(const std::string& key) const;
    bool ConfigBoolean(const std::string& key) const;
    std::string ConfigString(const std::string& key) const;
    double ConfigNumber(const std::string& key) const;
    // The simulator's own timings ("videoSeconds" and the like), kept within
    // 0..kMaxSeconds, so that the countdown it shows stays a small whole number.
    double ConfigSeconds(const std::string& key) const;
    static constexpr double kMaxSeconds = 3600;
    bool IncludeAD() const;

    // Rewarded videos. A forced readiness overrides the load timing.
    void ForceVideoReady(std::optional<bool> ready) { forcedReady_ = ready; }
    void SetNextVideoAnswer(VideoAnswer answer) { nextAnswer_ = answer; }
    bool RewardVideoReady();
    bool VideoShowing() const;

    // Analytics events since the last call, each {"method", "args", "time"}.
    std::vector<Json> TakeEvents();
    const std::vector<Json>& events() const { return events_; }
    float payAmount() const { return payAmount_; }

    // One step between frames: delivers the bridge's messages to `scene`, then
    // moves loads, overlays and dialogs on. The pump calls it every frame.
    void Frame(engine::Scene* scene);

    // The overlay views (for tests and the driver).
    SdkSimOverlay& overlay() { return *overlay_; }

private:
    SdkSimulator();
    ~SdkSimulator();

    void Register();
    void DefineMethods();
    void DefineAndroidClasses();
    void Record(const std::string& method, const std::vector<std::string>& args);
    void Analytics(const std::string& method, const std::vector<std::string>& args);
    void Reply(const std::string& callback, const std::string& message);
    double Now() const;

    void LoadRewardVideo();
    void ShowRewardVideo(const std::string& scene);
    void FinishRewardVideo(bool closedEarly);
    void ShowInterstitial(const std::string& kind, const std::string& reason);
    void Pay(int32_t price, const std::string& productId, const std::string& productName);
    void GotoMarket();
    void StartActivity(const std::string& action, const std::string& data);

    void Warn(const std::string& key, const std::string& message) const;

    Json config_ = Json::object();
    // The warnings given per key, so that a value read at every level start is
    // logged once; forgotten when the key's value changes.
    mutable std::map<std::string, std::set<std::string>> warned_;
    std::optional<std::filesystem::path> configFile_;
    bool configLoaded_ = false;
    bool noAds_ = false;

    enum class LoadState { Idle, Loading, Ready };
    LoadState videoState_ = LoadState::Idle;
    double videoLoadStart_ = 0;
    std::optional<bool> forcedReady_;
    std::optional<VideoAnswer> nextAnswer_;
    VideoAnswer showingAnswer_ = VideoAnswer::Complete;
    bool nativeReady_ = false;
    bool interstitialReady_ = false;
    bool interstitialVideoReady_ = false;
    float payAmount_ = 0;

    std::shared_ptr<engine::JavaPeer> activityPeer_;
    static constexpr size_t kMaxEvents = 4000;
    std::vector<Json> events_;
    size_t eventsTaken_ = 0;
    std::string analyticsError_;  // why the last append failed; logged once per cause
    std::unique_ptr<SdkSimOverlay> overlay_;
};
