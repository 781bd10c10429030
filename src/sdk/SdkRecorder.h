// SdkRecorder: the record of every SDK method call (name and arguments as
// text), kept by whatever answers on the Java side: the desktop SDK simulator
// records here, and so does the recorder's own stand-in activity.
//
// Plug() registers that stand-in as the player activity, for runs with no Java
// side at all (plain tests): it answers every method, the configuration
// getters, "showState" and "getChannelName" from the maps below, anything else
// with 0, false or "". Unset keys answer 0, false and "", as the SDK does.
//
// Main thread only, like the bridge.
#pragma once

#include <map>
#include <string>
#include <vector>

struct SdkCall {
    std::string method;
    std::vector<std::string> args;

    bool operator==(const SdkCall&) const = default;
};

class SdkRecorder {
public:
    static SdkRecorder& Instance();

    // A long run keeps only the most recent calls: at kMaxCalls the older
    // half is dropped, so the record stays bounded and recent counts hold.
    static constexpr size_t kMaxCalls = 20000;
    void Record(std::string method, std::vector<std::string> args = {});
    const std::vector<SdkCall>& calls() const { return calls_; }
    // How many calls were dropped from the front since the last reset: the
    // call at calls()[i] is call number dropped() + i of the run.
    size_t dropped() const { return dropped_; }
    // The calls of one SDK method, in order.
    std::vector<SdkCall> CallsOf(const std::string& method) const;
    // How many times the SDK was asked `method` with exactly `args`.
    int Count(const std::string& method, const std::vector<std::string>& args) const;
    void ClearCalls() {
        dropped_ += calls_.size();
        calls_.clear();
    }

    void SetConfigInt(const std::string& key, int value) { configInt_[key] = value; }
    void SetConfigBoolean(const std::string& key, bool value) { configBool_[key] = value; }
    void SetShowState(const std::string& key, bool value) { showState_[key] = value; }
    void SetChannelName(std::string name) { channelName_ = std::move(name); }

    int ConfigInt(const std::string& key) const;
    bool ConfigBoolean(const std::string& key) const;
    bool ShowState(const std::string& key) const;
    const std::string& ChannelName() const { return channelName_; }

    // Calls and every answer back to nothing.
    void Reset();

    // Registers the stand-in activity under the player class name.
    void Plug();

private:
    std::vector<SdkCall> calls_;
    size_t dropped_ = 0;
    std::map<std::string, int> configInt_;
    std::map<std::string, bool> configBool_;
    std::map<std::string, bool> showState_;
    std::string channelName_;
};
