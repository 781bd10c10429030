/*
 * Plays the phone's SDK on the desktop. Install() loads the remote configuration and registers the
 * activity and Android classes with the Java bridge; AttachTo() adds the system that calls
 * Frame(). Calls from the game are recorded and answered from the configuration, while later
 * results, such as a finished video or a purchase, return through Reply() as messages that a
 * following Frame() delivers. All state lives in the one object of Instance(), and Uninstall()
 * takes the classes off the bridge and resets that state for the next Install().
 */
#include "sdksim/SdkSimulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/app/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/ResourceLoader.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimOverlay.h"

using engine::JavaBridge;

namespace {

constexpr const char* kAnalyticsFile = "analytics.jsonl";
// Relative to the resource root; used when no other configuration has been loaded before
// Install().
constexpr const char* kPackagedConfig = "sdk/remote_config.json";
// Must name the classes DefineAndroidClasses() registers: Uninstall() goes by this list, and a
// class left out would stay on the bridge.
constexpr const char* kAndroidClasses[] = {"java.lang.String", "android.net.Uri", "android.content.Intent"};

// Appends one line to a file of the data folder. A name planted there as a
// symbolic link (or a pipe, a device) is refused, never followed: events
// must not land in, or block on, something outside the folder. Empty when
// written, else why not.
std::string AppendLine(const std::filesystem::path& file, const std::string& line) {
    // O_NONBLOCK makes opening a pipe that has no reader fail at once instead of waiting.
    // O_NOFOLLOW looks at the last part of the path and reports a link there as ELOOP. O_APPEND
    // puts each write at the current end of the file.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP) return "it is a symbolic link, which is not followed";
        return std::strerror(errno);
    }
    std::string why;
    struct stat st {};
    // Asks about the open descriptor, not the path, so what is checked is the file that will be
    // written even if the name changes meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else {
        size_t done = 0;
        // write() may take only part of the line: if 60 of 100 bytes went out, the next round
        // continues at byte 60.
        while (done < line.size() && why.empty()) {
            ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            // Interrupted by a signal before anything was written: try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = std::strerror(errno);
            else done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return why;
}

// Delivers the bridge's messages between frames and moves the simulator on.
class SdkSimPump : public engine::EngineSystem {
public:
    // Holds a reference, so the engine must outlive this system.
    explicit SdkSimPump(engine::Engine& engine) : engine_(engine) {}
    // The scene is fetched at each call, as the engine may have changed it since the last frame.
    void DeliverMessages() override { SdkSimulator::Instance().Frame(&engine_.scene()); }

private:
    engine::Engine& engine_;
};

}  // namespace

SdkSimulator& SdkSimulator::Instance() {
    static SdkSimulator sim;
    return sim;
}

SdkSimulator::SdkSimulator() : overlay_(std::make_unique<SdkSimOverlay>()) {}
// Defined here, where SdkSimOverlay is a complete type, as the unique_ptr needs to delete it.
SdkSimulator::~SdkSimulator() = default;

// The configuration is loaded before anything is registered, so a bad file throws and leaves the
// bridge untouched. One set earlier with SetRemoteConfigFile() is kept.
void SdkSimulator::Install() {
    SdkSimulator& sim = Instance();
    if (!sim.configLoaded_) {
        std::filesystem::path file = sim.configFile_.value_or(engine::ResourceLoader::Instance().root() / kPackagedConfig);
        sim.LoadRemoteConfig(file);
    }
    sim.Register();
}

void SdkSimulator::AttachTo(engine::Engine& engine) {
    // One pump per engine: attaching twice would otherwise run Frame() twice per frame.
    if (!engine.FindSystem<SdkSimPump>()) engine.AddSystem(std::make_unique<SdkSimPump>(engine));
}

// The classes leave the bridge first, so the game finds no SDK while the state is reset.
void SdkSimulator::Uninstall() {
    JavaBridge::UnregisterClass(InlandSdkTools::kPlayerClass);
    for (const char* name : kAndroidClasses) JavaBridge::UnregisterClass(name);
    JavaBridge::SetPhonePlayer(false);
    // Replies still waiting belong to this run and must not reach the next one.
    JavaBridge::ClearMessages();
    SdkSimulator& sim = Instance();
    // Drops open views without running their callbacks, so no new reply is queued after the
    // messages were cleared.
    sim.overlay_->Clear();
    sim.config_ = Json::object();
    sim.warned_.clear();
    sim.configFile_.reset();
    sim.configLoaded_ = false;
    sim.noAds_ = false;
    sim.videoState_ = LoadState::Idle;
    sim.forcedReady_.reset();
    sim.nextAnswer_.reset();
    sim.nativeReady_ = sim.interstitialReady_ = sim.interstitialVideoReady_ = false;
    sim.payAmount_ = 0;
    // Events not yet taken are lost from memory; those already written stay in the file.
    sim.events_.clear();
    sim.eventsTaken_ = 0;
}

void SdkSimulator::SetRemoteConfigFile(const std::filesystem::path& file) {
    SdkSimulator& sim = Instance();
    // Loaded before the path is remembered: if this throws, the earlier file and its values remain
    // in force.
    sim.LoadRemoteConfig(file);
    sim.configFile_ = file;
}

// Takes precedence over the "includeAD" key; banners are not affected.
void SdkSimulator::SetNoAds(bool noAds) { Instance().noAds_ = noAds; }

SdkSimulator::TooDeep::TooDeep()
    : std::runtime_error(fmt::format("the value nests deeper than {}", SdkSimulator::kMaxValueDepth)) {}

SdkSimulator::Json SdkSimulator::ParseValue(const std::string& text) {
    // The parser keeps its own stack, but copying, comparing and writing the
    // value out recurse: stop at the first level past the limit, before the
    // rest of a deep value is even built.
    return Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
        // A depth equal to the limit is still accepted. The exception ends the parse, and as it is
        // no parse_error, LoadRemoteConfig() catches it separately.
        if (depth > kMaxValueDepth) throw TooDeep();
        return true;
    });
}

// Everything is checked on local variables first, so a file refused here leaves the current
// configuration as it was.
void SdkSimulator::LoadRemoteConfig(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw engine::LoadError(fmt::format("{}: cannot open the remote configuration", file.string()));
    // One byte past the limit is read, so that a file that exceeds it is
    // refused whatever it is (a device or a pipe has no size to ask).
    std::string text(kMaxConfigBytes + 1, '\0');
    // Reaching the end of a shorter file sets the stream's fail state, which is expected; gcount()
    // tells how much arrived.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxConfigBytes)
        throw engine::LoadError(fmt::format("{}: the remote configuration is larger than {} bytes; it is refused",
                                            file.string(), kMaxConfigBytes));
    Json j;
    try {
        j = ParseValue(text);
    } catch (const Json::parse_error& e) {
        throw engine::LoadError(fmt::format("{}: {}", file.string(), e.what()));
    } catch (const TooDeep& e) {
        throw engine::LoadError(fmt::format("{}: {}; the remote configuration is refused", file.string(), e.what()));
    }
    if (!j.is_object()) throw engine::LoadError(fmt::format("{}: the remote configuration must be a JSON object", file.string()));
    config_ = std::move(j);
    // Problems in the new values are to be reported afresh, even where the wording is the same.
    warned_.clear();
    configLoaded_ = true;
    // Must follow the assignment of config_, from which it reads. The total of purchases starts
    // over from this value.
    payAmount_ = ConfigFloat("payAmount");
}

void SdkSimulator::SetConfig(const std::string& key, Json value) {
    config_[key] = std::move(value);
    // The new value may be wrong in the same way as the old one, and should then be warned about
    // again.
    warned_.erase(key);
}

void SdkSimulator::Warn(const std::string& key, const std::string& message) const {
    // insert() reports false for a message already seen under this key. Settings are read again
    // and again, some of them whenever the game polls, so each distinct message is logged once.
    if (!warned_[key].insert(message).second) return;
    spdlog::warn("remote configuration \"{}\": {}", key, message);
}

// The base of the numeric getters. Unset and null give 0 silently, booleans 1 or 0, numeric
// strings their value; anything else gives 0 with a warning. The result is finite in each case,
// which the narrowing below relies on.
double SdkSimulator::ConfigNumber(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end() || it->is_null()) return 0;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    double v = 0;
    if (it->is_number()) {
        v = it->get<double>();
    } else if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        size_t used = 0;
        try {
            v = std::stod(text, &used);
        } catch (const std::exception&) {
            // Text without a leading number and text out of a double's range both throw, and both
            // are then refused by the check below.
            used = 0;
        }
        // "12abc" is no more a number than "abc".
        if (used == 0 || used != text.size()) {
            Warn(key, "the text is no number; 0 is read");
            return 0;
        }
    } else {
        Warn(key, fmt::format("a JSON {} is no number; 0 is read", it->type_name()));
        return 0;
    }
    // std::stod accepts "inf" and "nan" as complete numbers, so they get as far as this.
    if (!std::isfinite(v)) {
        Warn(key, "the value is not finite; 0 is read");
        return 0;
    }
    return v;
}

double SdkSimulator::ConfigSeconds(const std::string& key) const {
    double v = ConfigNumber(key);
    if (v < 0 || v > kMaxSeconds) {
        // The clamp is well defined because ConfigNumber() has ruled out NaN. A negative duration
        // becomes 0, so the wait or the screen ends at the next check.
        double used = std::clamp(v, 0.0, kMaxSeconds);
        Warn(key, fmt::format("{} s is outside 0..{} s; {} s is used", v, kMaxSeconds, used));
        return used;
    }
    return v;
}

namespace {

// Java's narrowing of a double: truncated toward zero, saturated at the
// limits (the caller has turned NaN into 0).
template <class T>
T Narrow(double v, bool& saturated) {
    // Both limits of a 32- or 64-bit integer are exact doubles except the
    // 64-bit maximum, which rounds up to 2^63: compare with >= there.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // For int64_t this is 2^63, one more than the type holds, so a v equal to it must not reach
    // the cast.
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    // Assumed until both limits are passed. A value exactly on a limit also sets it though nothing
    // was lost, so callers compare the result with v as well.
    saturated = true;
    if (v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    saturated = false;
    // Casting a double outside the range of T is undefined; here v lies strictly between the
    // limits and just loses its fraction, -2.7 giving -2.
    return static_cast<T>(v);
}

}  // namespace

int32_t SdkSimulator::ConfigInt(const std::string& key) const {
    double v = ConfigNumber(key);
    bool saturated = false;
    int32_t n = Narrow<int32_t>(v, saturated);
    // 3e9 becomes 2147483647 and is reported as beyond an int; 2147483647 itself saturates but is
    // equal, so nothing is logged. 2.5 falls to the second branch and reads 2.
    if (saturated && v != n) {
        Warn(key, fmt::format("{} is beyond an int; {} is read", v, n));
    } else if (v != n) {
        Warn(key, fmt::format("{} is no whole number; {} is read", v, n));
    }
    return n;
}

int64_t SdkSimulator::ConfigLong(const std::string& key) const {
    double v = ConfigNumber(key);
    bool saturated = false;
    int64_t n = Narrow<int64_t>(v, saturated);
    // n is widened back so that both sides are doubles. For 1e19, n is the largest long, which
    // differs from v and is reported as out of range; 2.5 reads 2 and is reported as no whole
    // number.
    if (saturated && v != static_cast<double>(n)) {
        Warn(key, fmt::format("{} is beyond a long; {} is read", v, n));
    } else if (!saturated && v != static_cast<double>(n)) {
        Warn(key, fmt::format("{} is no whole number; {} is read", v, n));
    }
    return n;
}

float SdkSimulator::ConfigFloat(const std::string& key) const {
    double v = ConfigNumber(key);
    constexpr double kMax = std::numeric_limits<float>::max();
    // Checked before the cast, which is undefined for a double beyond float's range: 1e39 reads as
    // the largest float, -1e39 as its negative.
    if (v > kMax || v < -kMax) {
        Warn(key, fmt::format("{} is beyond a float; the largest float is read", v));
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return static_cast<float>(v);
}

bool SdkSimulator::ConfigBoolean(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    // Just the exact text "true" counts; "1" or "TRUE" read false, without a warning.
    if (it->is_string()) return it->get<std::string>() == "true";
    if (it->is_number()) return ConfigNumber(key) != 0;
    if (!it->is_null()) Warn(key, fmt::format("a JSON {} is no switch; false is read", it->type_name()));
    return false;
}

std::string SdkSimulator::ConfigString(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end() || it->is_null()) return "";
    // A string comes without quotes, anything else as its JSON text: the number 3 reads "3", the
    // boolean true reads "true".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// An unset "includeAD" key means no ads.
bool SdkSimulator::IncludeAD() const { return !noAds_ && ConfigBoolean("includeAD"); }

double SdkSimulator::Now() const { return engine::Time::realtimeAsDouble(); }

void SdkSimulator::Record(const std::string& method, const std::vector<std::string>& args) {
    SdkRecorder::Instance().Record(method, args);
}

void SdkSimulator::Analytics(const std::string& method, const std::vector<std::string>& args) {
    // Stamped with game time, whereas Now() and the ad countdowns use real time.
    Json line{{"method", method}, {"args", args}, {"time", engine::Time::timeAsDouble()}};
    // The file keeps every event; memory keeps what the driver has not taken
    // yet, and of that only the most recent in a long run.
    if (events_.size() >= kMaxEvents) {
        // Dropping half at once means the costly shift of the vector happens once per half-full,
        // not at each event.
        const size_t drop = kMaxEvents / 2;
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
        // The index moves with the erased front: with 100 dropped, 130 taken becomes 30, and 40
        // taken becomes 0.
        eventsTaken_ = eventsTaken_ > drop ? eventsTaken_ - drop : 0;
    }
    // Stored before the file is tried, so a failed write does not lose the event for TakeEvents().
    events_.push_back(line);
    std::filesystem::path file = engine::DataFolder::Current().PathOf(kAnalyticsFile);
    std::string why = AppendLine(file, line.dump() + '\n');
    // Once per cause: a refused file would otherwise fill the log at every event.
    if (!why.empty() && why != analyticsError_)
        spdlog::error("{}: cannot append the analytics event ({}); events are kept in memory only", file.string(),
                      why);
    // Empty after a success, so the same failure is logged again if it returns later.
    analyticsError_ = why;
}

// Hands over the events not yet taken and empties the memory, so none is returned twice.
std::vector<SdkSimulator::Json> SdkSimulator::TakeEvents() {
    std::vector<Json> out(events_.begin() + static_cast<std::ptrdiff_t>(eventsTaken_), events_.end());
    events_.clear();
    eventsTaken_ = 0;
    return out;
}

// Queued for the object InlandSdkTools names; it arrives when Frame() next delivers messages, not
// during the call that caused it.
void SdkSimulator::Reply(const std::string& callback, const std::string& message) {
    JavaBridge::SendMessage(InlandSdkTools::kObjectName, callback, message);
}

// Rewarded videos

bool SdkSimulator::RewardVideoReady() {
    // A forced answer wins over everything else, even over ads being switched off.
    if (forcedReady_) return *forcedReady_;
    if (!IncludeAD()) return false;
    // No timer runs: loading turns to ready when someone asks after the delay. Started at 10 s
    // with a delay of 2 s, it answers false at 11.9 and true from 12 on.
    if (videoState_ == LoadState::Loading && Now() - videoLoadStart_ >= ConfigSeconds("videoLoadSeconds"))
        videoState_ = LoadState::Ready;
    return videoState_ == LoadState::Ready && !overlay_->videoShowing();
}

bool SdkSimulator::VideoShowing() const { return overlay_->videoShowing(); }

void SdkSimulator::LoadRewardVideo() {
    // Asking again while loading or ready must not restart the delay.
    if (videoState_ != LoadState::Idle) return;
    videoState_ = LoadState::Loading;
    videoLoadStart_ = Now();
}

void SdkSimulator::ShowRewardVideo(const std::string& scene) {
    // A refused show sends no reply, and it leaves before nextAnswer_ is used up, so the prepared
    // answer still applies to the next video shown.
    if (!IncludeAD() || overlay_->videoShowing()) return;
    // The answer is settled as the video starts and serves for this one alone; the default is a
    // completed viewing.
    showingAnswer_ = nextAnswer_.value_or(VideoAnswer::Complete);
    nextAnswer_.reset();
    // Showing uses up the loaded video, so LoadRewardVideo() will start afresh.
    videoState_ = LoadState::Idle;
    overlay_->ShowRewardVideo(scene, ConfigSeconds("videoSeconds"), Now(), [this](bool closedEarly) {
        FinishRewardVideo(closedEarly);
    });
}

void SdkSimulator::FinishRewardVideo(bool closedEarly) {
    // Hang plays an SDK that does not call back: the video closes and the next one loads, but the
    // game gets no reply.
    if (showingAnswer_ != VideoAnswer::Hang) {
        // A reward takes both: watched to the end, and an answer of Complete. Closing early fails
        // even then.
        bool earned = !closedEarly && showingAnswer_ == VideoAnswer::Complete;
        Reply(earned ? "ShowAwardVideoCallBack" : "ShowAwardVideoFailedCallBack", earned ? "reward" : "closed");
    }
    // The next one starts loading as the last one closes, as the phone's SDK does.
    LoadRewardVideo();
}

void SdkSimulator::ShowInterstitial(const std::string& kind, const std::string& reason) {
    if (!IncludeAD()) return;
    overlay_->ShowInterstitial(kind, reason, ConfigSeconds("interstitialSeconds"), Now());
}

// Dialogs

void SdkSimulator::Pay(int32_t price, const std::string& productId, const std::string& productName) {
    // The product id takes the place of an empty name.
    std::string body = fmt::format("{}\n价格：{}", productName.empty() ? productId : productName, price);
    // The order matters: the handler below takes index 1 as paying and any other as cancelling.
    overlay_->ShowDialog("支付", body, {{"取消", {0.62f, 0.66f, 0.72f, 1}}, {"支付", {0.30f, 0.78f, 0.42f, 1}}},
                         [this, price, productId](int choice) {
                             if (choice == 1) {
                                 // Added before the reply is queued, so getPayAmount already
                                 // includes this purchase when the game handles OnPurchaseSuccess.
                                 payAmount_ += static_cast<float>(price);
                                 Reply("OnPurchaseSuccess", productId);
                             } else {
                                 Reply("OnPurchaseFailed", "用户取消支付");
                             }
                         });
}

// The game is told it is back when the button is pressed, not when the dialog opens.
void SdkSimulator::GotoMarket() {
    std::string channel = ConfigString("channel");
    overlay_->ShowDialog("应用商店", "给 cupdrop 打个分吧！\n（" + channel + " 商店）",
                         {{"返回游戏", {0.30f, 0.78f, 0.42f, 1}}},
                         [this](int) { Reply("GotoMarketCallBack", "back"); });
}

void SdkSimulator::StartActivity(const std::string& action, const std::string& data) {
    // Recorded before the check below, so an attempt that fails is on record too.
    SdkRecorder::Instance().Record("startActivity", {action, data});
    // Without a market app, the launch fails with the exception Android raises, so the game's
    // handling of that case can be tried. The doubled braces in the format print as single ones.
    if (!ConfigBoolean("marketApp"))
        throw engine::JavaException(fmt::format(
            "android.content.ActivityNotFoundException: No Activity found to handle Intent {{ act={} dat={} }}", action, data));
    // The handler is empty because startActivity promises no result: closing the page sends
    // nothing.
    overlay_->ShowDialog("应用商店", "cupdrop 的商店页\n" + data, {{"返回游戏", {0.30f, 0.78f, 0.42f, 1}}}, [](int) {});
}

void SdkSimulator::Frame(engine::Scene* scene) {
    // Messages go first, so a reply queued by a video ending in the overlay's step is delivered in
    // the next frame.
    JavaBridge::DeliverMessages(scene);
    overlay_->Frame(Now());
}

// The activity

void SdkSimulator::Register() {
    auto cls = std::make_shared<engine::JavaPeer>(InlandSdkTools::kPlayerClass);
    auto activity = std::make_shared<engine::JavaPeer>("org.cupdrop.sdksim.DesktopActivity");
    // The game reaches the activity through this static field of the player class, as on a phone.
    // It refers to the same peer that gets its methods below.
    cls->SetField(InlandSdkTools::kCurrentActivityField, engine::JavaObject(activity));
    JavaBridge::RegisterClass(cls);
    JavaBridge::SetPhonePlayer(true);
    // Must be set before the two Define calls, which add their methods through it.
    activityPeer_ = activity;
    DefineMethods();
    DefineAndroidClasses();
}
