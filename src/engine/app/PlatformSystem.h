// Ties the platform services to the frame loop: background resource loads
// complete between frames, preferences changed in a frame are committed at its
// end (and at pause and quit), and SIGTERM ends the run cleanly.
#pragma once

#include "engine/core/EngineSystem.h"

namespace engine {

class Engine;

class PlatformSystem : public EngineSystem {
public:
    explicit PlatformSystem(Engine& engine) : engine_(engine) {}

    void PollInput() override;
    void EndOfFrame() override;
    void ApplicationPause(bool paused) override;
    void ApplicationQuit() override;

private:
    Engine& engine_;
};

// The driver's preference commands:
//   pref get KEY                         {"key", "type": "int"|"float"|"string"|null, "value"}
//   pref set KEY int|float|string VALUE
class AutomationDriver;
void AddPreferenceCommands(AutomationDriver& driver);

}  // namespace engine
