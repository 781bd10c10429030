#include "level/LevelSounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "core/GameSound.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"

namespace LevelSounds {

namespace {
// Semitones above the clip's note: C D E G A, then the next octave.
constexpr int kCupSteps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};

KnockBudget& FrameBudget() {
    static KnockBudget budget;
    return budget;
}
}  // namespace

float CupNotePitch(int ballIndex) {
    const int last = static_cast<int>(std::size(kCupSteps)) - 1;
    const int step = kCupSteps[std::clamp(ballIndex, 0, last)];
    return std::pow(2.0f, static_cast<float>(step) / 12.0f);
}

float KnockVolume(float impactSpeed) {
    if (!(impactSpeed >= kKnockMinSpeed)) return 0.0f;
    const float t = std::min(1.0f, (impactSpeed - kKnockMinSpeed) / (kKnockFullSpeed - kKnockMinSpeed));
    return kKnockMinVolume + (kKnockMaxVolume - kKnockMinVolume) * t;
}

float ImpactSpeed(const engine::Collision& collision) {
    if (collision.contacts.empty()) return collision.relativeVelocity.Length();
    return std::abs(engine::Vector3::Dot(collision.relativeVelocity, collision.contacts.front().normal));
}

bool KnockBudget::Take(uint64_t frame) {
    if (frame != frame_) {
        frame_ = frame;
        used_ = 0;
    }
    if (used_ >= kKnocksPerFrame) return false;
    ++used_;
    return true;
}

void Knock(engine::Component& ball, const engine::Collision& collision) {
    engine::GameObject* self = ball.gameObject();
    // Both balls of a pair hear the contact; the one first in memory order speaks.
    if (collision.gameObject && collision.gameObject->CompareTag("Ball") &&
        std::greater<const engine::GameObject*>()(self, collision.gameObject))
        return;
    const float volume = KnockVolume(ImpactSpeed(collision));
    if (volume <= 0.0f || !SoundOn()) return;
    if (!FrameBudget().Take(engine::Time::frameCount())) return;
    // Each ball its own slightly different wood, so a run of knocks is not one sound repeated.
    const float pitch = 0.94f + 0.03f * static_cast<float>(std::hash<std::string>()(self->name()) % 5);
    PlayNamedSound(kKnockSound, volume, pitch);
}

}  // namespace LevelSounds
