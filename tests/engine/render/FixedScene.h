// A small fixed scene for pixel tests: a floor, a glossy ball, a cup, a glass
// box, confetti frozen at a moment, and a rounded panel with a circle in the
// UI list. Everything is placed by code and the confetti is simulated with
// fixed steps, so every run draws the same frame.
#pragma once

#include "engine/core/Scene.h"
#include "engine/ui/UIDrawList.h"

namespace rendertest {

constexpr int kFixedWidth = 120;
constexpr int kFixedHeight = 160;

void BuildFixedScene(engine::Scene& scene);
// Canvas pixels of a kFixedWidth × kFixedHeight screen.
void BuildFixedUI(engine::UIDrawList& list);

// Appends one quad to a draw list (its own command).
void AddQuad(engine::UIDrawList& list, engine::Rect r, engine::Color c, float radius = -1,
             engine::UITextureKind tex = engine::UITextureKind::None, const std::string& asset = {}, int page = -1,
             const engine::Rect* clip = nullptr);

}  // namespace rendertest
