/*
 * Keeps the pointer to the current audio backend and the play counts that are independent of which
 * backend is in use.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ProcessState.h"

namespace engine {
namespace {
Audio* g_current = nullptr;
// A new engine has no audio until it adds its own.
[[maybe_unused]] const bool g_audioResetRegistered = AddProcessReset([] { g_current = nullptr; });
}  // namespace

Audio::Audio() { g_current = this; }

Audio::~Audio() {
    // A backend created later may have taken over; it must stay current when an older one is
    // destroyed.
    if (g_current == this) g_current = nullptr;
}

Audio* Audio::Instance() { return g_current; }

uint64_t Audio::PlayCount(const std::string& clipPath) const {
    auto it = playsByClip_.find(clipPath);
    return it == playsByClip_.end() ? 0 : it->second;
}

float Audio::CountPlay(const AudioClip& clip, float volume, float pitch) {
    ++requests_;
    // Clamping does not remove NaN, so non-finite pitches become 1 first; 8 becomes 4.
    pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
    if (!clip.empty()) {
        ++playsByClip_[clip.path];
        recent_.push_back({clip.path, volume, pitch});
        if (recent_.size() > kRecentPlays) recent_.pop_front();
    }
    return pitch;
}

}  // namespace engine
