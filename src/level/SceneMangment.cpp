/*
 * Chooses the level to play, builds it from a template and prepares the scene around it. StartLv,
 * StartNamed, ReloadLevel and NextLevel all end in StartWith, which picks the template, has
 * BuildLevel copy it under the level parent, then applies skins, key rule, camera and reports in
 * that order. The choice rests on the zero-based level counter and the stored scene index in
 * PlayerData, and on isReStar, which must be set before the start and is cleared by it. Loaded
 * templates stay in the engine's separate template scene, so later starts only copy them.
 */
#include "level/SceneMangment.h"

#include <algorithm>
#include <functional>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "core/ResourceManager.h"
#include "core/ResourceUI.h"
#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"
#include "level/GameManager.h"
#include "level/LevelCamera.h"
#include "level/LevelTemplateCheck.h"
#include "progress/PlayerData.h"
#include "screens/LevelCompletedUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/RemoteConfig.h"

namespace {

// The level label is always in Chinese, whatever the device language.
std::string LevelLabel(int number) { return CommonFunction::ScreenText(1) + std::to_string(number); }

PlayerData* Data() { return PlayerData::Instance(); }
// Zero-based, hence the cur + 1 in labels and reports; 0 without player data.
int CurLevel() { return Data() ? Data()->GetCurLevel() : 0; }

// The shop's model name for a skin id, or none when the table lacks it.
std::optional<std::string> SkinModelName(uint32_t id) {
    const auto& shop = ConfigManager::Instance().ShopData;
    auto record = shop ? shop->GetData(id) : nullptr;
    if (!record) {
        spdlog::error("skin {} is not in the shop table; the level keeps its own models", id);
        return std::nullopt;
    }
    return record->Model;
}

}  // namespace

void SceneMangment::Reflect(engine::TypeBuilder<SceneMangment>& t) {
    t.Field("recentLevel", &SceneMangment::recentLevel)
        .Field("resultLevel", &SceneMangment::resultLevel)
        .Field("isReStar", &SceneMangment::isReStar)
        .Field("LevelList", &SceneMangment::LevelList)
        .Field("LevelText", &SceneMangment::LevelText)
        .Field("LevelFail", &SceneMangment::LevelFail)
        .Field("Trans_lvParent", &SceneMangment::Trans_lvParent)
        .Field("Obj_backgroundColor", &SceneMangment::Obj_backgroundColor)
        .Field("needPlayDefaultVideo", &SceneMangment::needPlayDefaultVideo)
        .Field("keyLevel", &SceneMangment::keyLevel);
}

SceneMangment* SceneMangment::Instance() {
    // The reference reads null once its object is destroyed, so the search below then runs again.
    if (SceneMangment* held = m_Instance.Get()) return held;
    engine::Scene* scene = engine::Scene::Active();
    engine::GameObject* holder = scene ? scene->Find(kObjectName) : nullptr;
    if (holder) m_Instance = holder->GetComponent<SceneMangment>();
    return m_Instance.Get();
}

int32_t SceneMangment::KeyLevel() const {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    int32_t k = remote_config::Int(sdk, "keyLevel");
    // Besides giving a default, this keeps a zero out of the remainder in ApplyKeyRule.
    return k == 0 ? 3 : k;
}
uint32_t SceneMangment::PlayerSkinId() const { return Data() ? Data()->GetPlayerSkin() : 0; }
void SceneMangment::PlayerSkinId(uint32_t value) {
    if (Data()) Data()->SetPlayerSkin(value);
}
uint32_t SceneMangment::PinSkinId() const { return Data() ? Data()->GetPinSkin() : 0; }
void SceneMangment::PinSkinId(uint32_t value) {
    if (Data()) Data()->SetPinSkin(value);
}

void SceneMangment::Awake() {
    if (!m_Instance) m_Instance = this;
    // A list set in the scene wins; the asset is read only when there is none.
    if (LevelList.empty()) LoadLevelList();
    // The last six designed levels are not the first random picks.
    int count = static_cast<int>(LevelList.size());
    // With 10 levels this seeds 4 to 9; with 4 levels the lower bound stops at 0 and all four go
    // in. A player already past the designed levels starts with no seeds.
    if (CurLevel() < count)
        for (int i = std::max(0, count - kRecentSeed); i < count; ++i) recentLevel.push_back(i);
}

void SceneMangment::LoadLevelList() {
    auto list = engine::ResourceLoader::Instance().LoadJson(kLevelListAsset);
    if (list && list->contains("levels") && (*list)["levels"].is_array()) {
        for (const auto& name : (*list)["levels"])
            if (name.is_string()) LevelList.push_back(name.get<std::string>());
    }
    // Also reached when the asset is missing or holds no strings, so the list gets the sample
    // levels instead of staying empty.
    if (LevelList.empty()) {
        spdlog::error("{} names no levels; playing the sample levels", kLevelListAsset);
        LevelList = GameManager::kSampleLevels;
    }
}

int32_t SceneMangment::GetRandom() {
    int32_t played = Data() ? Data()->GetLevelScene() : 0;
    // The level played last is recorded here, when the next one is drawn. One already in the list
    // keeps its place, and a full list drops its oldest entry first.
    if (std::find(recentLevel.begin(), recentLevel.end(), played) == recentLevel.end()) {
        if (recentLevel.size() >= kRecentCapacity) recentLevel.erase(recentLevel.begin());
        recentLevel.push_back(played);
    }
    int count = static_cast<int>(LevelList.size());
    // With one level or none there is nothing to draw from, since index 0 is otherwise never
    // picked.
    if (count <= 1) return resultLevel = 0;
    // With few levels every candidate may be recent; then any but the first
    // will do, instead of drawing for ever.
    std::vector<int32_t> candidates;
    // Starts at 1 to leave out the first level.
    for (int32_t i = 1; i < count; ++i)
        if (std::find(recentLevel.begin(), recentLevel.end(), i) == recentLevel.end()) candidates.push_back(i);
    if (candidates.empty()) {
        resultLevel = engine::Random::Range(1, count);
        return resultLevel;
    }
    int32_t r;
    // Redrawing comes to an end because at least one candidate outside recentLevel is known to
    // exist.
    do {
        r = engine::Random::Range(1, count);
    } while (std::find(recentLevel.begin(), recentLevel.end(), r) != recentLevel.end());
    resultLevel = r;
    return r;
}

engine::Transform* SceneMangment::LevelParent() {
    if (engine::Transform* t = Trans_lvParent.Get()) return t;
    // Only a successful search is kept, so a parent that appears later is still found.
    if (engine::GameObject* g = scene()->Find("LevelParent")) Trans_lvParent = g->transform();
    return Trans_lvParent.Get();
}

engine::GameObject* SceneMangment::CurrentLevel() const {
    // Does not search for the parent as LevelParent does: until that has run, or the scene has set
    // the reference, the result is null.
    engine::Transform* parent = Trans_lvParent.Get();
    if (!parent || parent->gameObject()->childCount() == 0) return nullptr;
    return parent->gameObject()->child(0);
}

// The old level is gone before the new template is looked up, so a failed load leaves the level
// parent empty and returns null.
engine::GameObject* SceneMangment::BuildLevel(const std::string& templateName) {
    engine::Transform* parentT = LevelParent();
    engine::Engine* eng = engine::Engine::Current();
    if (!parentT || !eng) return nullptr;
    engine::GameObject* parent = parentT->gameObject();
    // At once, so that tag searches in this frame see only the new level.
    while (parent->childCount() > 0) scene()->DestroyImmediate(parent->child(parent->childCount() - 1));

    engine::Scene& templates = eng->templates();
    // A template loaded before is reused from here, and neither loading nor checking is repeated.
    engine::GameObject* tmpl = templates.Find(templateName);
    if (!tmpl) {
        try {
            engine::PrefabLoader loader(engine::ResourceLoader::Instance().root());
            // Bounds the loader's own work; CheckLevelTemplate can count only once the whole tree
            // exists.
            loader.SetObjectLimit(LevelLimits::kMaxObjects);
            tmpl = loader.LoadPrefab(templates, templateName);
            if (tmpl) {
                // The full asset name, because the Find above looks for exactly that on the next
                // start.
                tmpl->SetName(templateName);
                try {
                    CheckLevelTemplate(*tmpl, templateName + ".json");
                } catch (const engine::LoadError&) {
                    templates.DestroyImmediate(tmpl);  // not kept, so every try reports it
                    throw;
                }
            }
        } catch (const engine::LoadError& e) {
            spdlog::error("{}", e.what());
            return nullptr;
        }
    }
    if (!tmpl) return nullptr;
    engine::GameObject* level = scene()->Instantiate(tmpl, parent);
    // "levels/A" becomes "A". Without a slash, find_last_of gives npos, and npos + 1 wraps to 0,
    // so the whole name is kept.
    level->SetName(templateName.substr(templateName.find_last_of('/') + 1));
    // Set only after success, so a failed build leaves the previous name here.
    currentTemplate_ = templateName;
    return level;
}

void SceneMangment::StartLv(bool isFromShop) { StartWith(isFromShop, std::nullopt); }

engine::GameObject* SceneMangment::StartNamed(const std::string& templateName) { return StartWith(false, templateName); }

engine::GameObject* SceneMangment::StartWith(bool isFromShop, const std::optional<std::string>& forced) {
    GameManager* gm = GameManager::Instance();
    if (gm) {
        // Cleared before the build; done later, it would wipe whatever the new level's objects
        // write there while they are created.
        gm->ClearLossPoint();
        gm->TargetCupsAmount = 0;
        gm->LevelCompleted = false;
        gm->LevelFailed = false;
        gm->LevelFailedIndex = false;
    }
    int cur = CurLevel();
    int count = static_cast<int>(LevelList.size());
    // A handle: the skin swap below may destroy the level's root itself (a
    // level whose root is a container or a ball).
    engine::Ref<engine::GameObject> level;
    // A retry of a level started by name rebuilds that one.
    std::optional<std::string> named = forced;
    if (!named && isReStar) named = namedTemplate_;
    // An ordinary start stores none here, so a later retry goes back to the sequence instead of an
    // older named level.
    namedTemplate_ = named;
    if (named) {
        level = BuildLevel(*named);
    } else if (count > 0) {
        int index;
        if (isReStar) {
            // A retry takes the stored index, so a random level is rebuilt rather than drawn
            // again. The clamp covers a saved index beyond the end of a list that is now shorter.
            index = std::clamp(Data() ? Data()->GetLevelScene() : 0, 0, count - 1);
        } else if (cur < count) {
            // With 10 levels, counters 0 to 9 play the list in order, and from 10 on GetRandom
            // chooses.
            index = cur;
        } else {
            index = GetRandom();
        }
        level = BuildLevel(LevelList[static_cast<size_t>(index)]);
        // Stored for the retry above and for GetRandom, which treats it as the level played last.
        if (!isReStar && Data()) Data()->SetLevelScene(index);
    }
    if (engine::Text* text = LevelText.Get()) text->SetText(LevelLabel(cur + 1));
    ApplySkipButtonRule();
    // Cleared only now, since the choice and the storing of the index both read it. It holds for a
    // single start.
    isReStar = false;
    // Must be taken before the skins: afterwards an empty handle could mean either a failed build
    // or a replaced root.
    const bool built = level.Get() != nullptr;
    ChangeModel();
    // A swapped root leaves its copy as the level.
    if (built && !level) level = CurrentLevel();
    ApplyKeyRule(cur);
    // After the skins and the key rule: the camera fits what is left on screen.
    if (LevelCamera* camera = LevelCamera::Main()) camera->FitLevel(level.Get());
    if (BackgroundColor* bg = Obj_backgroundColor.Get() ? Obj_backgroundColor.Get() : BackgroundColor::Instance())
        bg->RandomColor();
    // Setting the flag to false skips the video for one start only, as it goes back to true right
    // after.
    if (needPlayDefaultVideo) {
        spdlog::info("播放了默认插屏");
        if (GameADManager* ads = GameADManager::instance())
            ads->ShowInterstitialVideoAd(InterstitialVideoAdType::defaultVideo);
    }
    needPlayDefaultVideo = true;
    InlandSdkTools* sdk = InlandSdkTools::instance();
    if (!isFromShop && sdk) sdk->CustomEventMap("Level", "LevelFinishCount", std::to_string(cur + 1));
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    // The preference holds the last counter reported, so a retry of the same level does not report
    // the stage again.
    if (prefs.GetInt("OnUnlockStage") != cur) {
        if (sdk) sdk->OnUnlockStage(std::to_string(cur + 1));
        prefs.SetInt("OnUnlockStage", cur);
    }
    return level.Get();
}

void SceneMangment::ApplySkipButtonRule() {
    GameManager* gm = GameManager::Instance();
    engine::Button* skip = gm ? gm->btn_skip.Get() : nullptr;
    // Leaves before the mark is touched: without a button, "levelFail" stays set for a later
    // start.
    if (!skip) return;
    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    bool show = prefs.GetInt("levelFail") != 0;
    skip->gameObject()->SetActive(show);
    if (!show) return;
    // Used up by showing the button, so one failure shows it for one level start.
    prefs.SetInt("levelFail", 0);
    if (InlandSdkTools* sdk = InlandSdkTools::instance())
        sdk->CustomEvent(fmt::format("key_btnShow_{0}", ::ToString(AwardAdType::skip)));
}

void SceneMangment::ApplyKeyRule(int cur) {
    InlandSdkTools* sdk = InlandSdkTools::instance();
    int32_t f = remote_config::Int(sdk, "fstKeyLevel");
    int32_t k = KeyLevel();
    // In 64 bits: the distance from the first key level does not overflow whatever the level counter holds.
    bool keep = cur >= f && (int64_t{cur} - f) % k == 0 && (!Data() || Data()->GetCurKeyLv() != cur + 1);
    if (keep) return;
    if (engine::GameObject* key = scene()->FindWithTag("Key")) scene()->DestroyImmediate(key);
}

void SceneMangment::ReloadLevel(bool isfromShop) {
    GameManager* gm = GameManager::Instance();
    // While tempCor is set the whole reload is dropped, and the current level stays as it is.
    if (gm && gm->tempCor) return;
    if (engine::GameObject* current = CurrentLevel()) scene()->DestroyImmediate(current);
    if (gm) {
        if (engine::GameObject* menu = gm->LevelFailedMenu.Get()) menu->SetActive(false);
        gm->tempCor = {};
    }
    // Must come before StartLv, which would otherwise choose as for a new level and overwrite the
    // stored index.
    isReStar = true;
    StartLv(isfromShop);
    int cur = CurLevel();
    // Only levels from the designed list are reported, and only when the reload does not come from
    // the shop.
    if (!isfromShop && cur < static_cast<int>(LevelList.size()))
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->LevelStart(cur + 1, false);
}

// Does not advance the level counter: the level built follows what PlayerData holds at the time of
// the call, so the counter has to be raised beforehand.
void SceneMangment::NextLevel() {
    GameManager* gm = GameManager::Instance();
    if (gm)
        if (engine::GameObject* guide = gm->Obj_guideUI.Get()) guide->SetActive(false);
    if (engine::GameObject* current = CurrentLevel()) scene()->DestroyImmediate(current);
    // A retry flag left over from elsewhere would make StartLv rebuild the old level.
    isReStar = false;
    // A loss judged behind a video or a bonus screen opened the failed screen;
    // it must not stand over the next level.
    if (gm)
        if (engine::GameObject* failed = gm->LevelFailedMenu.Get()) failed->SetActive(false);
    if (gm)
        if (engine::GameObject* top = gm->Obj_top.Get()) top->SetActive(true);
    // Visibility only: the level start below applies the whole rule (clears
    // "levelFail" and reports the button), so it must still find the mark.
    if (gm)
        if (engine::Button* skip = gm->btn_skip.Get())
            skip->gameObject()->SetActive(engine::PreferencesStore::Instance().GetInt("levelFail") != 0);
    StartLv(false);
    if (CurLevel() < static_cast<int>(LevelList.size()))
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->LevelStart(CurLevel() + 1, false);
}

void SceneMangment::ChangeModel() {
    // Id 0 means no skin was chosen and the level's own models stay. Containers go first; the ball
    // search runs afterwards, so it also finds balls that came with a new container model.
    if (uint32_t id = PlayerSkinId()) SwapModels(id, true);
    if (uint32_t id = PinSkinId()) SwapModels(id, false);
}

void SceneMangment::SwapModels(uint32_t skinId, bool containers) {
    // Handles: a target nested in another goes with it when that one is replaced.
    std::vector<engine::Ref<engine::GameObject>> targets;
    if (containers) {
        // Searches the whole scene, not only the level under the level parent.
        for (auto* c : scene()->FindObjectsOfType<BucketsManager>()) targets.emplace_back(c->gameObject());
    } else {
        for (auto* c : scene()->FindObjectsOfType<BallsController>()) targets.emplace_back(c->gameObject());
    }
    if (targets.empty()) return;
    std::optional<std::string> modelName = SkinModelName(skinId);
    // A stale or edited save can name a skin the table lacks: the level keeps its own models.
    if (!modelName) return;
    ResourceManager* resources = ResourceManager::Instance();
    auto model = resources ? resources->LoadModel(*modelName) : nullptr;
    // Checked before anything is destroyed, so a model that fails to load leaves the old objects
    // standing.
    if (!model || !model->root.Get()) return;
    for (const auto& target : targets) {
        engine::GameObject* old = target.Get();
        if (!old) continue;
        // Parent and pose are read now because old is gone after the next step; the parent
        // outlives it. Scale is not carried over, so the copy keeps the model's own.
        engine::Transform* parent = old->transform()->parent();
        engine::Vector3 pos = old->transform()->localPosition();
        engine::Quaternion rot = old->transform()->localRotation();
        scene()->DestroyImmediate(old);
        engine::GameObject* copy = scene()->Instantiate(model->root.Get(), parent ? parent->gameObject() : nullptr);
        copy->SetName(*modelName);
        copy->transform()->SetLocalPosition(pos);
        copy->transform()->SetLocalRotation(rot);
    }
}

// Each piece is optional: a missing menu, panel or resource display is passed over and the others
// are still refreshed.
void SceneMangment::ShowResultPanelAfterGacha() {
    GameManager* gm = GameManager::Instance();
    if (gm)
        if (engine::GameObject* menu = gm->LvlCompletedMenu.Get()) menu->SetActive(true);
    if (LevelCompletedUI* panel = LevelCompletedUI::Instance()) panel->Init();
    if (ResourceUI* ui = ResourceUI::Instance()) {
        ui->UpdateState();
        if (engine::Text* coin = ui->txt_coin.Get()) coin->gameObject()->SetActive(true);
    }
}
