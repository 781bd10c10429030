#include "sdksim/SdkSimulator.h"

#include <chrono>
#include <fstream>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/app/EngineSystem.h"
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
constexpr const char* kPackagedConfig = "sdk/remote_config.json";
constexpr const char* kAndroidClasses[] = {"java.lang.String", "android.net.Uri", "android.content.Intent"};

// Delivers the bridge's messages between frames and moves the simulator on.
class SdkSimPump : public engine::EngineSystem {
public:
    explicit SdkSimPump(engine::Engine& engine) : engine_(engine) {}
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
SdkSimulator::~SdkSimulator() = default;

void SdkSimulator::Install() {
    SdkSimulator& sim = Instance();
    if (!sim.configLoaded_) {
        std::filesystem::path file = sim.configFile_.value_or(engine::ResourceLoader::Instance().root() / kPackagedConfig);
        sim.LoadRemoteConfig(file);
    }
    sim.Register();
}

void SdkSimulator::AttachTo(engine::Engine& engine) {
    if (!engine.FindSystem<SdkSimPump>()) engine.AddSystem(std::make_unique<SdkSimPump>(engine));
}

void SdkSimulator::Uninstall() {
    JavaBridge::UnregisterClass(InlandSdkTools::kPlayerClass);
    for (const char* name : kAndroidClasses) JavaBridge::UnregisterClass(name);
    JavaBridge::SetPhonePlayer(false);
    JavaBridge::ClearMessages();
    SdkSimulator& sim = Instance();
    sim.overlay_->Clear();
    sim.config_ = Json::object();
    sim.configFile_.reset();
    sim.configLoaded_ = false;
    sim.noAds_ = false;
    sim.videoState_ = LoadState::Idle;
    sim.forcedReady_.reset();
    sim.nextAnswer_.reset();
    sim.nativeReady_ = sim.interstitialReady_ = sim.interstitialVideoReady_ = false;
    sim.payAmount_ = 0;
    sim.events_.clear();
    sim.eventsTaken_ = 0;
}

void SdkSimulator::SetRemoteConfigFile(const std::filesystem::path& file) {
    SdkSimulator& sim = Instance();
    sim.LoadRemoteConfig(file);
    sim.configFile_ = file;
}

void SdkSimulator::SetNoAds(bool noAds) { Instance().noAds_ = noAds; }

void SdkSimulator::LoadRemoteConfig(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw engine::LoadError(fmt::format("{}: cannot open the remote configuration", file.string()));
    Json j;
    try {
        in >> j;
    } catch (const Json::parse_error& e) {
        throw engine::LoadError(fmt::format("{}: {}", file.string(), e.what()));
    }
    if (!j.is_object()) throw engine::LoadError(fmt::format("{}: the remote configuration must be a JSON object", file.string()));
    config_ = std::move(j);
    configLoaded_ = true;
    payAmount_ = static_cast<float>(ConfigNumber("payAmount"));
}

void SdkSimulator::SetConfig(const std::string& key, Json value) { config_[key] = std::move(value); }

double SdkSimulator::ConfigNumber(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

int32_t SdkSimulator::ConfigInt(const std::string& key) const { return static_cast<int32_t>(ConfigNumber(key)); }

bool SdkSimulator::ConfigBoolean(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string()) return it->get<std::string>() == "true";
    return ConfigNumber(key) != 0;
}

std::string SdkSimulator::ConfigString(const std::string& key) const {
    auto it = config_.find(key);
    if (it == config_.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool SdkSimulator::IncludeAD() const { return !noAds_ && ConfigBoolean("includeAD"); }

double SdkSimulator::Now() const { return engine::Time::realtimeAsDouble(); }

void SdkSimulator::Record(const std::string& method, const std::vector<std::string>& args) {
    SdkRecorder::Instance().Record(method, args);
}

void SdkSimulator::Analytics(const std::string& method, const std::vector<std::string>& args) {
    Json line{{"method", method}, {"args", args}, {"time", engine::Time::timeAsDouble()}};
    // The file keeps every event; memory keeps what the driver has not taken
    // yet, and of that only the most recent in a long run.
    if (events_.size() >= kMaxEvents) {
        const size_t drop = kMaxEvents / 2;
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
        eventsTaken_ = eventsTaken_ > drop ? eventsTaken_ - drop : 0;
    }
    events_.push_back(line);
    std::filesystem::path file = engine::DataFolder::Current().PathOf(kAnalyticsFile);
    std::ofstream out(file, std::ios::app);
    if (!out) {
        spdlog::error("{}: cannot append the analytics event", file.string());
        return;
    }
    out << line.dump() << '\n';
}

std::vector<SdkSimulator::Json> SdkSimulator::TakeEvents() {
    std::vector<Json> out(events_.begin() + static_cast<std::ptrdiff_t>(eventsTaken_), events_.end());
    events_.clear();
    eventsTaken_ = 0;
    return out;
}

void SdkSimulator::Reply(const std::string& callback, const std::string& message) {
    JavaBridge::SendMessage(InlandSdkTools::kObjectName, callback, message);
}

// Rewarded videos

bool SdkSimulator::RewardVideoReady() {
    if (forcedReady_) return *forcedReady_;
    if (!IncludeAD()) return false;
    if (videoState_ == LoadState::Loading && Now() - videoLoadStart_ >= ConfigNumber("videoLoadSeconds"))
        videoState_ = LoadState::Ready;
    return videoState_ == LoadState::Ready && !overlay_->videoShowing();
}

bool SdkSimulator::VideoShowing() const { return overlay_->videoShowing(); }

void SdkSimulator::LoadRewardVideo() {
    if (videoState_ != LoadState::Idle) return;
    videoState_ = LoadState::Loading;
    videoLoadStart_ = Now();
}

void SdkSimulator::ShowRewardVideo(const std::string& scene) {
    if (!IncludeAD() || overlay_->videoShowing()) return;
    showingAnswer_ = nextAnswer_.value_or(VideoAnswer::Complete);
    nextAnswer_.reset();
    videoState_ = LoadState::Idle;
    overlay_->ShowRewardVideo(scene, ConfigNumber("videoSeconds"), Now(), [this](bool closedEarly) {
        FinishRewardVideo(closedEarly);
    });
}

void SdkSimulator::FinishRewardVideo(bool closedEarly) {
    if (showingAnswer_ != VideoAnswer::Hang) {
        bool earned = !closedEarly && showingAnswer_ == VideoAnswer::Complete;
        Reply(earned ? "ShowAwardVideoCallBack" : "ShowAwardVideoFailedCallBack", earned ? "reward" : "closed");
    }
    // The next one starts loading as the last one closes, as the phone's SDK does.
    LoadRewardVideo();
}

void SdkSimulator::ShowInterstitial(const std::string& kind, const std::string& reason) {
    if (!IncludeAD()) return;
    overlay_->ShowInterstitial(kind, reason, ConfigNumber("interstitialSeconds"), Now());
}

// Dialogs

void SdkSimulator::Pay(int32_t price, const std::string& productId, const std::string& productName) {
    std::string body = fmt::format("{}\n价格：{}", productName.empty() ? productId : productName, price);
    overlay_->ShowDialog("支付", body, {{"取消", {0.62f, 0.66f, 0.72f, 1}}, {"支付", {0.30f, 0.78f, 0.42f, 1}}},
                         [this, price, productId](int choice) {
                             if (choice == 1) {
                                 payAmount_ += static_cast<float>(price);
                                 Reply("OnPurchaseSuccess", productId);
                             } else {
                                 Reply("OnPurchaseFailed", "用户取消支付");
                             }
                         });
}

void SdkSimulator::GotoMarket() {
    std::string channel = ConfigString("channel");
    overlay_->ShowDialog("应用商店", "给 cupdrop 打个分吧！\n（" + channel + " 商店）",
                         {{"返回游戏", {0.30f, 0.78f, 0.42f, 1}}},
                         [this](int) { Reply("GotoMarketCallBack", "back"); });
}

void SdkSimulator::StartActivity(const std::string& action, const std::string& data) {
    SdkRecorder::Instance().Record("startActivity", {action, data});
    if (!ConfigBoolean("marketApp"))
        throw engine::JavaException(fmt::format(
            "android.content.ActivityNotFoundException: No Activity found to handle Intent {{ act={} dat={} }}", action, data));
    overlay_->ShowDialog("应用商店", "cupdrop 的商店页\n" + data, {{"返回游戏", {0.30f, 0.78f, 0.42f, 1}}}, [](int) {});
}

void SdkSimulator::Frame(engine::Scene* scene) {
    JavaBridge::DeliverMessages(scene);
    overlay_->Frame(Now());
}

// The activity

void SdkSimulator::Register() {
    auto cls = std::make_shared<engine::JavaPeer>(InlandSdkTools::kPlayerClass);
    auto activity = std::make_shared<engine::JavaPeer>("org.cupdrop.sdksim.DesktopActivity");
    cls->SetField(InlandSdkTools::kCurrentActivityField, engine::JavaObject(activity));
    JavaBridge::RegisterClass(cls);
    JavaBridge::SetPhonePlayer(true);
    activityPeer_ = activity;
    DefineMethods();
    DefineAndroidClasses();
}
