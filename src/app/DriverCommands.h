// The game's own automation commands, on top of the engine's:
//   tap PATH                        press and release on the object: a UI rectangle's centre, a 3D object's position
//   drag X0 Y0 X1 Y1 SECONDS        pointer drag in viewport coordinates (0..1, origin bottom-left)
//   drag PATH DX DY SECONDS         drag from an object (UI or 3D) by a viewport offset
//   state                           the level run, the player's holdings, what is on screen
//   key back                        the device back key (Escape), seen by one physics step
//   level NAME                      build the level template NAME (an asset name, "levels/sample1")
#pragma once

namespace engine {
class AutomationDriver;
class Engine;
}  // namespace engine

void AddGameDriverCommands(engine::AutomationDriver& driver, engine::Engine& engine);
