#include "app/DriverCommands.h"

#include <cmath>

#include "engine/app/AutomationDriver.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"

using engine::AutomationDriver;
using engine::DriverError;
using engine::GameObject;
using engine::Json;
using engine::Vector2;

namespace {

Json PathOrNull(const GameObject* g) { return g ? Json(g->Path()) : Json(nullptr); }

bool IsSelfOrChild(const GameObject* hit, const GameObject* target) {
    for (const GameObject* g = hit; g; g = g->parent())
        if (g == target) return true;
    return false;
}

Vector2 ViewportToScreen(double x, double y) {
    return {static_cast<float>(x * engine::Screen::width()), static_cast<float>(y * engine::Screen::height())};
}

}  // namespace

void AddGameDriverCommands(AutomationDriver& driver, engine::Engine& engine) {
    driver.Register("tap", "tap PATH", [&engine](const std::vector<std::string>& a) {
        if (a.size() != 1) throw DriverError("usage: tap PATH");
        GameObject* target = engine.scene().FindByPathIncludingInactive(a[0]);
        if (!target) throw DriverError("no object at " + a[0]);
        auto center = engine::EventSystem::ScreenCenterOf(*target);
        if (!center) throw DriverError(a[0] + " has no rectangle on screen");
        engine::EventSystem* events = engine.FindSystem<engine::EventSystem>();
        // Taps go through the event system like a finger would, so a hidden,
        // disabled or covered control does not react; the answer says what was hit.
        GameObject* hit = events ? events->RaycastTop(*center) : nullptr;
        Json answer{{"path", a[0]},
                    {"x", center->x},
                    {"y", center->y},
                    {"active", target->activeInHierarchy()},
                    {"hit", PathOrNull(hit)},
                    {"reached", hit != nullptr && IsSelfOrChild(hit, target)}};
        engine::Input::PointerPress(*center);
        engine.RunFrames(1);
        engine::Input::PointerRelease(*center);
        engine.RunFrames(1);
        return answer;
    });

    driver.Register("drag", "drag X0 Y0 X1 Y1 SECONDS", [&engine](const std::vector<std::string>& a) {
        if (a.size() != 5) throw DriverError("usage: drag X0 Y0 X1 Y1 SECONDS");
        double v[5];
        for (int i = 0; i < 5; ++i) v[i] = AutomationDriver::ParseNumber(a[i], i < 4 ? "coordinate" : "seconds");
        for (int i = 0; i < 4; ++i)
            if (v[i] < 0 || v[i] > 1) throw DriverError("viewport coordinates run from 0 to 1");
        if (v[4] < 0 || v[4] > 600) throw DriverError("seconds must be between 0 and 600");
        Vector2 from = ViewportToScreen(v[0], v[1]);
        Vector2 to = ViewportToScreen(v[2], v[3]);
        engine::Input::PointerPress(from);
        engine.RunFrames(1);
        int frames = std::max(1, static_cast<int>(std::lround(v[4] * 60.0)));
        for (int i = 1; i <= frames; ++i) {
            float t = static_cast<float>(i) / frames;
            engine::Input::PointerMove(from + (to - from) * t);
            engine.RunFrames(1);
        }
        engine::Input::PointerRelease(to);
        engine.RunFrames(1);
        return Json{{"frames", frames + 2}};
    });
}
