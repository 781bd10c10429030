// Process-wide state: the clock, the pointer, the screen metrics, and each
// module's "current" object or service (the running tween manager, event
// system, audio, device services, the SDK's recorders). Every new Engine calls
// ResetProcessState first, so nothing one engine (or one test) left behind
// reaches the next.
#pragma once

namespace engine {

using ProcessReset = void (*)();

// Adds a reset to run with ResetProcessState. A module registers its own from a
// static initialiser in the file that holds its globals, so the reset exists
// exactly when they do. Returns true (for use as that initialiser).
bool AddProcessReset(ProcessReset reset);

// Time, Input and Screen to their start values, then every registered reset,
// in the order added.
void ResetProcessState();

}  // namespace engine
