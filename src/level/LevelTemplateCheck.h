// What a level template must be before it is built into the scene. Levels are
// packaged content, but a broken or hostile one must be refused at load with a
// clear error, not eat the memory or the frame time of the game.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/GameObject.h"

struct LevelLimits {
    // Objects of one level, nested prefabs included; the designed levels have
    // at most about 50.
    static constexpr size_t kMaxObjects = 2000;
    // The designed levels pour at most 6.
    static constexpr int kMaxBalls = 200;
    // Every number of a level's pieces (positions, sizes, masses, rates) lies
    // within this; the designed levels stay within 16.
    static constexpr double kMaxMagnitude = 10000.0;
    // Mesh detail (segments, rings, profile points); the designed pieces use at most 32.
    static constexpr int kMaxMeshDetail = 256;
};

// Throws engine::LoadError naming `file`, the object and the field when the
// template has no container or no balls, or breaks one of the limits.
void CheckLevelTemplate(const engine::GameObject& tmpl, const std::string& file);
