#include "sdk/SdkRecorder.h"

#include <algorithm>

SdkRecorder& SdkRecorder::Instance() {
    static SdkRecorder recorder;
    return recorder;
}

void SdkRecorder::Record(std::string method, std::vector<std::string> args) {
    calls_.push_back(SdkCall{std::move(method), std::move(args)});
}

std::vector<SdkCall> SdkRecorder::CallsOf(const std::string& method) const {
    std::vector<SdkCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](const SdkCall& c) { return c.method == method; });
    return out;
}

int SdkRecorder::Count(const std::string& method, const std::vector<std::string>& args) const {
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
    configInt_.clear();
    configBool_.clear();
    showState_.clear();
    channelName_.clear();
}
