// Automation commands for the desktop SDK:
//   sdk config KEY VALUE            set a remote-configuration value or switch (VALUE as JSON when it parses: 3, true)
//   sdk video ready|not-ready|auto  force rewarded-video readiness, or back to the load timing
//   sdk video complete|fail|hang    the answer to the next rewarded video (hang: never answered)
//   sdk calls                       SDK method calls with their arguments since the last "sdk calls"
//                                   (the first: since the run started)
//   events                          analytics events since the last "events" (the first: since the start)
// Adding them also attaches the simulator's message pump to the engine.
#pragma once

namespace engine {
class AutomationDriver;
class Engine;
}  // namespace engine

void AddSdkDriverCommands(engine::AutomationDriver& driver, engine::Engine& engine);
