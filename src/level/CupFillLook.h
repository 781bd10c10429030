// CupFillLook: how full a counting cup looks. The cup's pips (children named
// "Pip1".."PipN" of the cup that holds the counting trigger) start dim, in a
// darker shade of the cup, and light one per counted ball; the ball that fills
// the cup makes its body ("Body") bounce and throws a few sparkles; one ball
// too many shows a red pip beside the others.
//
// Presentation only: nothing here touches a collider or a body, so the balls
// move the same with or without it.
#pragma once

#include "engine/core/GameObject.h"

namespace CupFillLook {

// Pips to their empty look; a cup without pips is left as it is.
void Prepare(engine::GameObject* cup);
// The look after `count` entries into a cup that accepts `needed`.
void Show(engine::GameObject* cup, int count, int needed);

// Names of what this adds, for the tests and the driver's dumps.
inline constexpr const char* kOverPip = "PipOver";
inline constexpr const char* kSparkle = "FullSparkle";

}  // namespace CupFillLook
