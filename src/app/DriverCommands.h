// The game's own automation commands, on top of the engine's:
//   tap PATH                        press and release at the object's screen centre
//   drag X0 Y0 X1 Y1 SECONDS        pointer drag in viewport coordinates (0..1, origin bottom-left)
#pragma once

namespace engine {
class AutomationDriver;
class Engine;
}  // namespace engine

void AddGameDriverCommands(engine::AutomationDriver& driver, engine::Engine& engine);
