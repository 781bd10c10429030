/*
 * Keeps a log of SDK calls and a set of scripted answers, and supplies a Java-side activity that
 * uses both. Once Plug has registered the player class, a call made through the bridge lands in
 * RecordingActivity::Unmatched, which records it as text and then picks a reply by result type and
 * method name. The activity and the callers that script or count share the one recorder, so Reset
 * affects them all.
 */
#include "sdk/SdkRecorder.h"

#include <algorithm>
#include <memory>

#include "engine/core/ProcessState.h"
#include "engine/platform/JavaBridge.h"
#include "sdk/InlandSdkTools.h"

namespace {
// Each engine starts with no calls recorded and no scripted answers.
[[maybe_unused]] const bool g_recorderResetRegistered = engine::AddProcessReset([] { SdkRecorder::Instance().Reset(); });
}  // namespace

SdkRecorder& SdkRecorder::Instance() {
    static SdkRecorder recorder;
    return recorder;
}

void SdkRecorder::Record(std::string method, std::vector<std::string> args) {
    if (calls_.size() >= kMaxCalls) {
        // At 20000 calls the oldest 10000 go and dropped_ grows by 10000, so calls()[0] is then
        // call number 10000 of the run. Halving keeps the costly front erase rare.
        const size_t drop = kMaxCalls / 2;
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    calls_.push_back(SdkCall{std::move(method), std::move(args)});
}

std::vector<SdkCall> SdkRecorder::CallsOf(const std::string& method) const {
    std::vector<SdkCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](const SdkCall& c) { return c.method == method; });
    return out;
}

int SdkRecorder::Count(const std::string& method, const std::vector<std::string>& args) const {
    // Compares name and arguments together, so the argument order and text must match exactly;
    // calls already dropped are not counted.
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), SdkCall{method, args}));
}

int SdkRecorder::ConfigInt(const std::string& key) const {
    auto it = configInt_.find(key);
    return it == configInt_.end() ? 0 : it->second;
}

bool SdkRecorder::ConfigBoolean(const std::string& key) const {
    auto it = configBool_.find(key);
    return it != configBool_.end() && it->second;
}

bool SdkRecorder::ShowState(const std::string& key) const {
    auto it = showState_.find(key);
    return it != showState_.end() && it->second;
}

void SdkRecorder::Reset() {
    calls_.clear();
    dropped_ = 0;
    configInt_.clear();
    configBool_.clear();
    showState_.clear();
    channelName_.clear();
}

namespace {

using engine::JavaType;
using engine::JavaValue;

// Answers every call: records it and replies from the recorder's maps.
class RecordingActivity : public engine::JavaPeer {
public:
    explicit RecordingActivity(SdkRecorder& recorder) : JavaPeer("org.cupdrop.sdk.RecordingActivity"), rec_(recorder) {}

protected:
    // This peer registers no methods of its own, so calls to it arrive here.
    std::optional<JavaValue> Unmatched(const std::string& name, JavaType result,
                                       const std::vector<JavaValue>& args) override {
        std::vector<std::string> text;
        for (const JavaValue& a : args) text.push_back(a.ToString());
        rec_.Record(name, text);
        // The scripted answers are looked up by the first argument; a call without arguments uses
        // an empty key.
        const std::string key = text.empty() ? std::string() : text.front();
        // The result type is chosen first, so a scripted answer is given only when the caller asks
        // for the matching type: "GetConfigInt" requested as Long still gives 0.
        switch (result) {
            case JavaType::Void: return JavaValue();
            case JavaType::Boolean:
                if (name == "showState") return JavaValue(rec_.ShowState(key));
                if (name == "GetConfigBoolean") return JavaValue(rec_.ConfigBoolean(key));
                return JavaValue(false);
            case JavaType::Int: return JavaValue(name == "GetConfigInt" ? rec_.ConfigInt(key) : 0);
            case JavaType::Long: return JavaValue(int64_t{0});
            case JavaType::Float: return JavaValue(0.0f);
            case JavaType::Double: return JavaValue(0.0);
            case JavaType::String: return JavaValue(name == "getChannelName" ? rec_.ChannelName() : std::string());
            case JavaType::Object: return JavaValue(engine::JavaObject());
        }
        return std::nullopt;
    }

private:
    // Not owned: the recorder must outlive the activity, which the static instance does.
    SdkRecorder& rec_;
};

}  // namespace

// Call this before the first SDK call, because InlandSdkTools keeps the activity it fetched then.
// Reset clears the data but leaves the class registered.
void SdkRecorder::Plug() {
    auto cls = std::make_shared<engine::JavaPeer>(InlandSdkTools::kPlayerClass);
    cls->SetField(InlandSdkTools::kCurrentActivityField,
                  engine::JavaObject(std::make_shared<RecordingActivity>(*this)));
    engine::JavaBridge::RegisterClass(std::move(cls));
}
