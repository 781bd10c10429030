#include "sdk/RemoteConfig.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "sdk/InlandSdkTools.h"

namespace remote_config {
namespace {

// The out-of-range value last logged per key: a rule reads its key at every
// level start, and one line per value is enough.
std::map<std::string, int32_t>& Logged() {
    static std::map<std::string, int32_t> logged;
    return logged;
}

}  // namespace

int32_t Int(InlandSdkTools* sdk, const std::string& key, int32_t min, int32_t max) {
    if (!sdk) return 0;
    const int32_t v = sdk->GetConfigInt(key);
    const int32_t used = std::clamp(v, min, max);
    auto& logged = Logged();
    if (used != v) {
        auto it = logged.find(key);
        if (it == logged.end() || it->second != v) {
            spdlog::warn("remote configuration \"{}\" = {} is outside {}..{}; {} is used", key, v, min, max, used);
            logged[key] = v;
        }
    } else {
        logged.erase(key);
    }
    return used;
}

void ResetLog() { Logged().clear(); }

}  // namespace remote_config
