// The level's sounds beyond the plain one-shots: a cup's note rises with
// every ball it takes, and balls knock against what they hit, louder the
// harder, a few knocks a frame at most so a pile of balls never roars.
#pragma once

#include <cstdint>

namespace engine {
class Component;
struct Collision;
}  // namespace engine

namespace LevelSounds {

// Pitch of a cup's note for its ball number `ballIndex` (0 the first): up a
// major pentatonic scale from the clip's own note, staying on the top step.
float CupNotePitch(int ballIndex);

// Knocks: impacts slower than this along the contact normal are silent
// (balls settling, rolling on).
inline constexpr float kKnockMinSpeed = 0.6f;
// From this speed on a knock is as loud as it gets.
inline constexpr float kKnockFullSpeed = 5.0f;
inline constexpr float kKnockMinVolume = 0.12f;
inline constexpr float kKnockMaxVolume = 0.7f;
inline constexpr int kKnocksPerFrame = 3;
inline constexpr const char* kKnockSound = "Knock";

// 0 below the minimum speed, else rising from kKnockMinVolume to kKnockMaxVolume.
float KnockVolume(float impactSpeed);
// Speed of the impact along the contact normal.
float ImpactSpeed(const engine::Collision& collision);

// A ball's new contact: knocks when fast enough, the sound switch is on and
// this frame has knocks left. Between two balls only one of them knocks.
void Knock(engine::Component& ball, const engine::Collision& collision);

// Knocks still allowed in the frame numbered `frame`; taking one uses it.
class KnockBudget {
public:
    bool Take(uint64_t frame);

private:
    uint64_t frame_ = UINT64_MAX;
    int used_ = 0;
};

}  // namespace LevelSounds
