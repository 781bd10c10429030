// Automation scripts come from files and standard input. The driver, with the
// game's own commands, runs each input against a small headless scene (a
// camera, a canvas with a button, a box with a collider) and must answer
// every line with one JSON line, whatever the text.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzProcess.h"
#include "app/DriverCommands.h"
#include "app/SdkDriverCommands.h"
#include "engine/app/AutomationDriver.h"
#include "engine/app/Engine.h"
#include "engine/app/PlatformSystem.h"
#include "engine/app/PrefabLoader.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/EventSystem.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 4, -13]},
   "components": [{"type": "Camera", "fieldOfView": 50}]},
  {"name": "Box", "transform": {"position": [0, 4, 0]},
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true}]},
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [{"name": "Button", "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
                 "components": [{"type": "Image"}, {"type": "Button"}]}]}
]})";

// Commands that run frames are held to a few seconds of game time, so that
// an input is one quick run; the counts are still parsed by the driver.
constexpr double kMaxSeconds = 2.0;

bool TooLong(const std::string& line) {
    std::vector<std::string> w;
    try {
        w = engine::AutomationDriver::Split(line);
    } catch (const engine::DriverError&) {
        return false;
    }
    if (w.size() < 2) return false;
    auto number = [](const std::string& s) {
        try {
            return engine::AutomationDriver::ParseNumber(s, "n");
        } catch (const engine::DriverError&) {
            return 0.0;
        }
    };
    if (w[0] == "frames" || w[0] == "step") return number(w[1]) > kMaxSeconds * 60;
    if (w[0] == "wait") return number(w[1]) > kMaxSeconds;
    if (w[0] == "drag") return number(w.back()) > kMaxSeconds;
    return false;
}

struct World {
    World() {
        SetUpFuzzProcess("script");
        engine.AddSystem(std::make_unique<engine::PhysicsSystem>());
        engine.AddSystem(std::make_unique<engine::EventSystem>());
        engine::PrefabLoader loader(CUPDROP_ASSET_DIR);
        loader.LoadScene(engine.scene(), engine.templates(), engine::Json::parse(kScene), "fuzz-scene.json");
    }
    engine::Engine engine{true};
};

World& TheWorld() {
    static World* world = new World;
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    // A driver per input: "quit" stays with the driver it was sent to.
    engine::AutomationDriver driver(w.engine);
    engine::AddPreferenceCommands(driver);
    AddGameDriverCommands(driver, w.engine);
    AddSdkDriverCommands(driver, w.engine);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    std::string line;
    int n = 0;
    bool failed = false;
    while (std::getline(script, line)) {
        ++n;
        if (TooLong(line)) continue;
        const std::streampos before = out.tellp();
        const bool go = driver.RunLine(line, n, out, failed);
        const std::string answer = out.str().substr(static_cast<size_t>(before));
        if (answer.empty()) continue;  // a blank line or a comment
        // One JSON line per command, whatever the command said.
        if (answer.back() != '\n' || answer.find('\n') != answer.size() - 1 ||
            engine::Json::parse(answer, nullptr, false).is_discarded()) {
            std::fprintf(stderr, "line %d did not answer one JSON line: %s\n", n, answer.c_str());
            std::abort();
        }
        if (!go) break;
    }
    engine::PreferencesStore::Instance().DeleteAll();
    engine::Log::ClearCaptured();
    return 0;
}
