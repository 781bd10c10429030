/*
 * Turns script lines into pointer and key input for the running game and reports what came of it
 * as JSON. Each command checks its arguments first and throws DriverError before it touches any
 * input, then feeds the shared engine::Input state and runs frames so that the game's systems see
 * it. Taps and object drags work out a screen point and what lies under it before pressing,
 * because the frames that follow may change the scene. The state command only reads: it gathers
 * values from the game's singletons, any of which may be absent. The one function outside the
 * anonymous namespace binds these handlers to a driver.
 */
#include "app/DriverCommands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/RelativePath.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/LevelCompletedUI.h"

using engine::AutomationDriver;
using engine::DriverError;
using engine::GameObject;
using engine::Json;
using engine::Vector2;

namespace {

Json PathOrNull(const GameObject* g) { return g ? Json(g->Path()) : Json(nullptr); }

// Climbs from the hit object through its parents, so the target itself or any descendant counts,
// such as an image inside a button. A hit on the target's own parent does not count, and a null
// hit gives false.
bool IsSelfOrChild(const GameObject* hit, const GameObject* target) {
    for (const GameObject* g = hit; g; g = g->parent())
        if (g == target) return true;
    return false;
}

// Scales by the current screen size with no shift of origin, so it serves for offsets as well as
// positions. On an 800 by 600 screen, (0.5, 0.25) becomes (400, 150) and an offset of (-0.1, 0)
// becomes (-80, 0).
Vector2 ViewportToScreen(double x, double y) {
    return {static_cast<float>(x * engine::Screen::width()), static_cast<float>(y * engine::Screen::height())};
}

// The kind of transform decides, not the components: a UI object is tested through the event
// system, anything else through physics.
bool IsUiObject(const GameObject& g) { return dynamic_cast<const engine::RectTransform*>(g.transform()) != nullptr; }

// Where a finger would press a scene object: a UI object's rectangle centre,
// or a 3D object's position seen through the main camera (in front of it only).
std::optional<Vector2> PressPointOf(const GameObject& g) {
    if (IsUiObject(g)) return engine::EventSystem::ScreenCenterOf(g);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vector3 p = cam->WorldToScreenPoint(g.transform()->position());
    // A point behind the camera still projects to some x and y, so without this check a press
    // would land on an unrelated spot.
    if (p.z <= 0) return std::nullopt;
    return Vector2{p.x, p.y};
}

// The first collider under a screen point, as the pointer's physics ray sees it.
GameObject* PhysicsHitAt(const Vector2& at) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    engine::Ray r = cam->ScreenPointToRay(engine::Vector3{at.x, at.y, 0});
    auto hit = engine::Physics::PointerRaycast(r.origin, r.direction);
    return hit ? hit->gameObject() : nullptr;
}

void DragScreen(engine::Engine& engine, Vector2 from, Vector2 to, double seconds, int* framesOut) {
    engine::Input::PointerPress(from);
    engine.RunFrames(1);
    // At least one move, even for 0 seconds; otherwise the pointer would be released at the end
    // point without having moved there.
    int frames = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    for (int i = 1; i <= frames; ++i) {
        // Counting from 1 makes t exactly 1 on the last step, so the final move lands on the end
        // point before the release.
        float t = static_cast<float>(i) / frames;
        engine::Input::PointerMove(from + (to - from) * t);
        engine.RunFrames(1);
    }
    engine::Input::PointerRelease(to);
    engine.RunFrames(1);
    *framesOut = frames + 2;
}

// Keeps two cases apart for the reader: null means there is no such object, false means it exists
// but it or a parent is inactive.
Json ActiveOrNull(const engine::Ref<GameObject>& ref) {
    GameObject* g = ref.Get();
    return g ? Json(g->activeInHierarchy()) : Json(nullptr);
}

// Unlike ActiveOrNull, a missing reference simply counts as not shown.
template <class C>
bool Shown(const engine::Ref<C>& ref) {
    C* c = ref.Get();
    return c && c->gameObject()->activeInHierarchy();
}

std::string TextOf(const engine::Ref<engine::Text>& ref) {
    engine::Text* t = ref.Get();
    return t ? t->text() : std::string();
}

// What the level-complete panel shows: its labels and which buttons are up.
Json LevelCompleteState(LevelCompletedUI& panel) {
    Json j = Json::object();
    j["title"] = TextOf(panel.txt_title);
    j["percent"] = TextOf(panel.txt_percent);
    j["get"] = Shown(panel.btn_Get);
    j["giveUp"] = Shown(panel.btn_giveUp);
    j["continue"] = Shown(panel.btn_continute);
    j["box"] = Shown(panel.trans_box);
    j["burst"] = panel.particle_effect.Get() && panel.particle_effect.Get()->activeInHierarchy();
    j["chestOpen"] = panel.ChestOpen();
    j["barFill"] = panel.BarFillShown();
    // The label may hold text while its group is hidden, so the amount is reported only when the
    // group shows; null means no coin prize on screen.
    j["coinPrize"] = Shown(panel.trans_coin) ? Json(TextOf(panel.txt_coin)) : Json(nullptr);
    engine::Image* model = panel.img_model.Get();
    j["skinPrize"] = model && model->gameObject()->activeInHierarchy() ? Json(model->sprite()) : Json(nullptr);
    // The "fill" key is left out altogether when the panel has no mask.
    if (engine::Transform* mask = panel.tran_mask.Get()) j["fill"] = mask->localPosition().y;
    return j;
}

// The run as a player would describe it: which level, what they hold, whether
// it is won or lost, and what is on the screen.
Json GameState(engine::Engine& engine) {
    Json s = Json::object();
    s["time"] = engine::Time::time();
    // Without player data these keys stay in the answer as null, so a script can tell "unknown"
    // from a real zero.
    PlayerData* data = PlayerData::Instance();
    s["level"] = data ? Json(data->GetCurLevel()) : Json(nullptr);
    s["coins"] = data ? Json(data->GetPlayerCoin()) : Json(nullptr);
    s["keys"] = data ? Json(data->GetKeyNum()) : Json(nullptr);
    s["boxPercent"] = data ? Json(data->GetBoxPercent()) : Json(nullptr);
    s["boxItem"] = data ? Json(data->GetBoxItemId()) : Json(nullptr);
    s["balls"] = engine.scene().CountWithTag("Ball");
    // Without a game manager the run's keys (template, completed, failed and so on) are left out,
    // while "screens" is still present as an empty object.
    if (GameManager* gm = GameManager::Instance()) {
        SceneMangment* levels = SceneMangment::Instance();
        s["template"] = levels ? levels->currentTemplate() : std::string();
        s["cupEntries"] = gm->TargetCupsAmount;
        s["completed"] = gm->LevelCompleted;
        s["failed"] = gm->LevelFailed;
        s["failHandled"] = gm->LevelFailedIndex;
        s["resultPending"] = static_cast<bool>(gm->tempCor);
        Json screens = Json::object();
        screens["levelCompleted"] = ActiveOrNull(gm->LvlCompletedMenu);
        screens["levelFailed"] = ActiveOrNull(gm->LevelFailedMenu);
        screens["guide"] = ActiveOrNull(gm->Obj_guideUI);
        screens["confetti"] = ActiveOrNull(gm->ConfettiFX);
        screens["keyEffect"] = ActiveOrNull(gm->Obj_keyEffect);
        screens["chestRoom"] = ActiveOrNull(gm->Obj_gachaUI);
        screens["reward"] = ActiveOrNull(gm->Obj_RewardUI);
        screens["shop"] = ActiveOrNull(gm->Obj_shopUI);
        screens["luckySkin"] = ActiveOrNull(gm->Obj_luckySkinUI);
        screens["skinOffer"] = ActiveOrNull(gm->Obj_skinShopUI);
        screens["rate"] = ActiveOrNull(gm->Obj_RateUI);
        screens["top"] = ActiveOrNull(gm->Obj_top);
        engine::Button* skip = gm->btn_skip.Get();
        screens["skipButton"] = skip ? Json(skip->gameObject()->activeInHierarchy()) : Json(nullptr);
        s["screens"] = screens;
        s["awardScenes"] = Json::array();
        for (AwardAdType t : gm->awardScenes) s["awardScenes"].push_back(::ToString(t));
        // Present only while a level-complete panel instance exists, so a script should test for
        // the key first.
        if (LevelCompletedUI* panel = LevelCompletedUI::Instance()) s["levelComplete"] = LevelCompleteState(*panel);
    } else {
        s["screens"] = Json::object();
    }
    s["views"] = UIManager::Instance().showingViews();
    s["vibrations"] = engine::DeviceServices::Instance().vibrateCount();
    Json sounds = Json::object();
    if (engine::Audio* audio = engine::Audio::Instance())
        for (const auto& [clip, n] : audio->playsByClip()) sounds[clip] = n;
    s["sounds"] = sounds;
    return s;
}

// tap PATH: a press and a release where a finger would touch the object, so
// a hidden, disabled or covered control does not react; the answer says what
// was hit. A UI object is hit through the event system, a 3D object through
// the physics ray.
Json TapCommand(engine::Engine& engine, const std::vector<std::string>& a) {
    if (a.size() != 1) throw DriverError("usage: tap PATH");
    // Inactive objects are found too, so tapping a hidden control is answered with "active" false
    // instead of a "no object" error.
    GameObject* target = engine.scene().FindByPathIncludingInactive(a[0]);
    if (!target) throw DriverError("no object at " + a[0]);
    auto center = PressPointOf(*target);
    if (!center) throw DriverError(a[0] + " is not on screen");
    GameObject* hit = nullptr;
    if (IsUiObject(*target)) {
        engine::EventSystem* events = engine.FindSystem<engine::EventSystem>();
        hit = events ? events->RaycastTop(*center) : nullptr;
    } else if (target->activeInHierarchy()) {
        hit = PhysicsHitAt(*center);
    }
    // Built before any frame runs: the tap itself may deactivate or destroy the target, so neither
    // target nor hit is used after the press.
    Json answer{{"path", a[0]},
                {"x", center->x},
                {"y", center->y},
                {"active", target->activeInHierarchy()},
                {"hit", PathOrNull(hit)},
                {"reached", hit != nullptr && IsSelfOrChild(hit, target)}};
    // The press goes ahead even when "reached" is false, as a finger would press whatever covers
    // the target. The frame in between keeps press and release from falling into the same one.
    engine::Input::PointerPress(*center);
    engine.RunFrames(1);
    engine::Input::PointerRelease(*center);
    engine.RunFrames(1);
    return answer;
}

// drag PATH DX DY SECONDS: from the object's press point, moved by a viewport
// offset, so a solution stays right when the window size changes.
double DragFromObject(engine::Engine& engine, const std::vector<std::string>& a, Vector2& from, Vector2& to,
                      Json& answer) {
    // Fills from, to and the answer and returns the duration; the caller has already made sure of
    // four arguments.
    GameObject* target = engine.scene().FindByPathIncludingInactive(a[0]);
    if (!target) throw DriverError("no object at " + a[0]);
    auto at = PressPointOf(*target);
    if (!at) throw DriverError(a[0] + " is not on screen");
    double dx = AutomationDriver::ParseNumber(a[1], "offset");
    double dy = AutomationDriver::ParseNumber(a[2], "offset");
    // Only the offset is bounded, not the end point: from 0.8 of the width, an offset of 0.5 ends
    // at 1.3, beyond the screen's edge.
    if (std::abs(dx) > 1 || std::abs(dy) > 1) throw DriverError("viewport offsets run from -1 to 1");
    double seconds = AutomationDriver::ParseNumber(a[3], "seconds");
    from = *at;
    to = from + ViewportToScreen(dx, dy);
    // The physics ray is cast only for 3D objects, so dragging a UI object answers with a null
    // "hit" and "reached" false.
    GameObject* hit = IsUiObject(*target) ? nullptr : PhysicsHitAt(from);
    answer["hit"] = PathOrNull(hit);
    answer["reached"] = hit != nullptr && IsSelfOrChild(hit, target);
    return seconds;
}

// drag X0 Y0 X1 Y1 SECONDS, in viewport coordinates.
double DragBetweenPoints(const std::vector<std::string>& a, Vector2& from, Vector2& to) {
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = AutomationDriver::ParseNumber(a[i], "coordinate");
    for (int i = 0; i < 4; ++i)
        if (v[i] < 0 || v[i] > 1) throw DriverError("viewport coordinates run from 0 to 1");
    from = ViewportToScreen(v[0], v[1]);
    to = ViewportToScreen(v[2], v[3]);
    return AutomationDriver::ParseNumber(a[4], "seconds");
}

Json DragCommand(engine::Engine& engine, const std::vector<std::string>& a) {
    // The argument count alone picks the form: four start from an object, five give both points.
    const bool fromObject = a.size() == 4;
    if (a.size() != 5 && !fromObject) throw DriverError("usage: drag X0 Y0 X1 Y1 SECONDS | drag PATH DX DY SECONDS");
    Vector2 from, to;
    Json answer = Json::object();
    const double seconds = fromObject ? DragFromObject(engine, a, from, to, answer) : DragBetweenPoints(a, from, to);
    // Checked before the pointer is pressed, so a refused drag leaves no press held. The upper
    // limit of 600 seconds comes to 36000 moves.
    if (seconds < 0 || seconds > 600) throw DriverError("seconds must be between 0 and 600");
    int frames = 0;
    DragScreen(engine, from, to, seconds, &frames);
    answer["frames"] = frames;
    return answer;
}

// key back: the game reads the back key at physics steps; one frame of
// exactly one step makes sure a step sees it.
Json KeyCommand(engine::Engine& engine, const std::vector<std::string>& a) {
    if (a.size() != 1 || a[0] != "back") throw DriverError("usage: key back");
    engine::Input::BackKey();
    engine.RunPhysicsSteps(1);
    return Json{{"key", a[0]}};
}

// level NAME: builds a level by its asset name; nothing outside the asset
// folder is reachable.
Json LevelCommand(const std::vector<std::string>& a) {
    if (a.size() != 1) throw DriverError("usage: level NAME");
    // Checked before the name goes to the game manager, so a path that leads out of the folder
    // never gets as far as loading.
    if (!engine::IsConfinedRelativePath(a[0])) throw DriverError("not a level name: " + a[0]);
    GameManager* gm = GameManager::Instance();
    if (!gm) throw DriverError("the scene has no game manager");
    GameObject* level = gm->BuildSampleLevel(a[0]);
    if (!level) throw DriverError("level " + a[0] + " could not be built (see the log)");
    return Json{{"level", level->Path()}};
}

}  // namespace

// The handlers hold the engine by reference, so it must outlive the driver. The level command
// captures nothing, since it goes through the game manager's instance.
void AddGameDriverCommands(AutomationDriver& driver, engine::Engine& engine) {
    using Args = std::vector<std::string>;
    driver.Register("tap", "tap PATH", [&engine](const Args& a) { return TapCommand(engine, a); });
    driver.Register("drag", "drag X0 Y0 X1 Y1 SECONDS | drag PATH DX DY SECONDS",
                    [&engine](const Args& a) { return DragCommand(engine, a); });
    driver.Register("key", "key back", [&engine](const Args& a) { return KeyCommand(engine, a); });
    driver.Register("state", "state", [&engine](const Args& a) {
        if (!a.empty()) throw DriverError("usage: state");
        return GameState(engine);
    });
    driver.Register("level", "level NAME", [](const Args& a) { return LevelCommand(a); });
}
