/*
 * Plays the real game without a window, by sending text commands such as taps, drags and waits to
 * its automation driver. Start builds the app, the driver and the line runner, and must succeed
 * before a move is asked for. Step then makes one move, choosing between a purchase, a level and a
 * way through the screens in between, while PrepareToBuy and Buy split a purchase into two stages
 * so that a kill can be timed inside it. The commands pass through Run, which keeps the first
 * error for the caller, and the random choices share one generator. Now reads the progress from
 * the game's live objects, not from the disk.
 */
#include "Player.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "LevelCheck.h"
#include "PlaySession.h"
#include "app/GameApp.h"
#include "config/ConfigManager.h"
#include "core/PageView_Horizontal.h"
#include "core/UIManager.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/ShopChildItem.h"
#include "screens/ShopPageItem.h"
#include "screens/ShopUI.h"
#include "sdksim/SdkSimOverlay.h"
#include "sdksim/SdkSimulator.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace crashcheck {

Json Progress::ToJson() const {
    return Json{{"level", level}, {"coins", coins}, {"keys", keys}, {"owned", owned}, {"template", level_template}};
}

// Level, coins, keys and owned are required, and a missing one throws. The template is used just
// in messages, so it may be absent.
Progress Progress::FromJson(const Json& j) {
    Progress p;
    p.level = j.at("level").get<int>();
    p.coins = j.at("coins").get<int>();
    p.keys = j.at("keys").get<int>();
    p.owned = j.at("owned").get<std::vector<uint32_t>>();
    p.level_template = j.value("template", "");
    return p;
}

namespace {

// Scene paths for the tap commands. They must match the object names in the main scene.
const std::string kShop = "/Canvas/ShopUI";
const std::string kPanel = kShop + "/Panel";
const std::string kContent = kPanel + "/scroll_page/trans_parentContent";
const std::string kRewardPopup = "/Canvas/RewardUI";

// Buttons that move on from the screens after a level, the most wanted first.
constexpr const char* kWayOn[] = {"btn_continute", "btn_next", "btn_giveUp", "btn_confim", "btn_retry",
                                  "btn_back"};
// Buttons that ask for a rewarded video.
constexpr const char* kVideo[] = {"btn_get", "btn_Get", "btn_Ad", "btn_video"};
// The SDK answers the player meets when asking for a video ("hang" is left
// out: a video that never answers holds the screen until the player closes it).
constexpr const char* kVideoAnswers[] = {"ready", "not-ready", "fail", "complete", "auto"};

// Game seconds without the level counter moving before the player gives up.
constexpr double kStuckLimit = 240;

// Compares the exact name of the component's own type, so a derived type with another name does
// not match. Components without type information are passed over.
bool Carries(const engine::GameObject& g, const char* componentType) {
    for (size_t i = 0; i < g.componentCount(); ++i)
        if (const engine::TypeInfo* t = g.componentAt(i)->Type(); t && t->name == componentType) return true;
    return false;
}

// The screens of the main scene that are up, those drawn over others first
// (a prize popup opens over the chest room, a hint over anything).
std::vector<engine::GameObject*> ScreensUp(GameManager& gm) {
    std::vector<engine::GameObject*> up;
    for (auto* ref : {&gm.Obj_hintMessage, &gm.Obj_AgeTipUI, &gm.Obj_RateUI, &gm.Obj_RewardUI, &gm.Obj_gachaUI,
                      &gm.Obj_luckySkinUI, &gm.Obj_skinShopUI, &gm.Obj_shopUI, &gm.LvlCompletedMenu,
                      &gm.LevelFailedMenu})
        if (engine::GameObject* g = ref->Get(); g && g->activeInHierarchy()) up.push_back(g);
    return up;
}

// ScreensUp lists the topmost screen first, so its front is the one the player faces; null when
// none is up.
engine::GameObject* ScreenUp(GameManager& gm) {
    auto up = ScreensUp(gm);
    return up.empty() ? nullptr : up.front();
}

bool SdkCovers() {
    SdkSimulator& sim = SdkSimulator::Instance();
    return sim.VideoShowing() || sim.overlay().interstitialShowing() || sim.overlay().dialogShowing();
}

// Returns the first button with that exact name that is active and can be pressed, or null.
engine::Button* Named(const std::vector<engine::Button*>& buttons, const char* name) {
    for (engine::Button* b : buttons)
        if (b->IsInteractable() && b->gameObject()->activeInHierarchy() && b->gameObject()->name() == name) return b;
    return nullptr;
}

}  // namespace

// The generator is seeded from options_, since the parameter has already been moved from. Its seed
// is separate from the game's, so the player's choices can vary while the game's seed stays the
// same.
Player::Player(PlayerOptions options) : options_(std::move(options)), rng_(options_.choices) {}

// The reverse of the order in Start: the line runner was built on the driver, and the driver came
// from the app.
Player::~Player() {
    lines_.reset();
    driver_.reset();
    app_.reset();
}

bool Player::Start() {
    engine::Log::Init(true);
    levelcheck::ResetProcessState();
    GameOptions opts;
    opts.headless = true;
    opts.seed = options_.seed;
    opts.dataDir = options_.dataDir.string();
    opts.assetDir = options_.assets.string();
    opts.sdkSimulator = true;
    app_ = std::make_unique<GameApp>(opts);
    // On failure the driver and the line runner are still null, so Run must not be called
    // afterwards.
    if (!app_->Setup()) {
        error_ = "the main scene did not load";
        return false;
    }
    driver_ = app_->MakeDriver();
    lines_ = std::make_unique<levelcheck::LineRunner>(*driver_);
    // One frame is played before the log is read, so that messages from it are counted as well.
    if (!Run("frames 1")) return false;
    finishedAtStart_ = 0;
    // Counts purchases that the game completed while starting, recognised by this wording in its
    // log. If the message changes, the count silently stays at zero.
    for (const std::string& line : engine::Log::TakeCaptured())
        finishedAtStart_ += line.find("before the game stopped; it is owned now") != std::string::npos;
    return true;
}

// An earlier error is not overwritten, since later ones tend to follow from it. When the runner
// gives no reason, the command itself is named, as in "frames 1: the run ended".
bool Player::Run(const std::string& line) {
    if (lines_->Run(line)) return true;
    if (error_.empty()) error_ = lines_->error.empty() ? line + ": the run ended" : lines_->error;
    return false;
}

// A missing object leaves its fields at their defaults instead of failing.
Progress Player::Now() const {
    Progress p;
    if (PlayerData* data = PlayerData::Instance()) {
        p.level = data->GetCurLevel();
        p.coins = data->GetPlayerCoin();
        p.keys = data->GetKeyNum();
    }
    if (auto shop = ConfigManager::Instance().ShopData)
        for (const auto& r : shop->GetDataList())
            if (r->Had) p.owned.push_back(r->ID);
    // The comparisons in CrashCheck.cpp search and subtract these lists, which works on ascending
    // order.
    std::sort(p.owned.begin(), p.owned.end());
    if (SceneMangment* levels = SceneMangment::Instance()) p.level_template = levels->currentTemplate();
    return p;
}

std::vector<std::string> Player::TakeErrors() {
    std::vector<std::string> out;
    // Goes round Run on purpose of its result: a failing log command gives an empty list and
    // leaves error_ untouched.
    if (!lines_ || !lines_->Run("log")) return out;
    for (const Json& l : lines_->answer.value("lines", Json::array()))
        if (l.is_string() && l.get<std::string>().rfind("error:", 0) == 0) out.push_back(l.get<std::string>());
    return out;
}

// Describes for an error message why LevelFree is false, for example "/Canvas/RewardUI [btn_confim
// btn_get(off) ]", where "(off)" marks a button that cannot be pressed. The game manager and
// SceneMangment must exist.
std::string Player::InTheWay() const {
    GameManager* gm = GameManager::Instance();
    std::string s;
    for (engine::GameObject* screen : ScreensUp(*gm)) {
        s += screen->Path() + " [";
        for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>())
            if (b->gameObject()->activeInHierarchy())
                s += b->gameObject()->name() + (b->IsInteractable() ? " " : "(off) ");
        s += "]";
    }
    if (SdkCovers()) s += " an SDK overlay";
    for (const std::string& v : UIManager::Instance().showingViews()) s += " view " + v;
    if (gm->tempCor) s += " tempCor";
    if (gm->LevelCompleted) s += " completed";
    if (gm->LevelFailed) s += " failed";
    if (!SceneMangment::Instance()->CurrentLevel()) s += " no level";
    if (PlayerData* data = PlayerData::Instance())
        s += " (skins " + std::to_string(data->GetPlayerSkin()) + "/" + std::to_string(data->GetPinSkin()) +
             ", balls " + std::to_string(gm->TargetCupsAmount) + " in cups)";
    return s;
}

// True when a level is loaded and undecided, no coroutine is held in tempCor, and no screen, SDK
// overlay or view lies over it. The null tests come first because the later terms use those
// objects.
bool Player::LevelFree() const {
    GameManager* gm = GameManager::Instance();
    SceneMangment* levels = SceneMangment::Instance();
    return gm && levels && levels->CurrentLevel() && !gm->tempCor && !gm->LevelCompleted && !gm->LevelFailed &&
           !ScreenUp(*gm) && !SdkCovers() && UIManager::Instance().ShowingViewCount() == 0;
}

// Makes one move and returns false with error_ set when the run cannot go on. A move may be as
// small as one tap or wait, so passing a level can take several calls.
bool Player::Step() {
    PlayerData* data = PlayerData::Instance();
    GameManager* gm = GameManager::Instance();
    if (!data || !gm) {
        error_ = "the main scene has no progress store or game manager";
        return false;
    }
    // Measured in game time since the level counter last changed. The test runs at the start of a
    // step, so a long move is not cut short at the limit.
    if (data->GetCurLevel() != lastCounter_) {
        lastCounter_ = data->GetCurLevel();
        lastProgressAt_ = engine::Time::time();
    } else if (engine::Time::time() - lastProgressAt_ > kStuckLimit) {
        // A picture of what held the player, for whoever reads the failure.
        if (const char* shot = std::getenv("CRASHCHECK_STUCK_SHOT")) app_->Screenshot(shot);
        error_ = "no progress for " + std::to_string(static_cast<int>(kStuckLimit)) + " s at level counter " +
                 std::to_string(lastCounter_) + " (" + Now().level_template + "; in the way: " + InTheWay() + ")";
        return false;
    }
    if (LevelFree()) {
        // One free level in four starts with a visit to the shop. A purchase is a move of its own;
        // when nothing was affordable, the level is played in the same step.
        if (options_.shop && std::uniform_int_distribution<int>(0, 3)(rng_) == 0) {
            bool bought = false;
            if (!TryBuy(bought)) return false;
            if (bought) return true;
        }
        return PlayLevel();
    }
    return PressOn();
}

namespace {

// `line` with a drag from an object turned the other way ("drag PATH DX DY S").
std::string Mirrored(const std::string& line) {
    // Flips the sign of DX and leaves the rest: "drag /A/B 40 -10 1" becomes "drag /A/B -40 -10
    // 1", and a second pass restores it. A path in quotes may contain spaces, so its end is found
    // by the closing quote. Other commands come back unchanged.
    if (line.rfind("drag ", 0) != 0) return line;
    size_t pathEnd = line[5] == '"' ? line.find('"', 6) + 1 : line.find(' ', 5);
    if (pathEnd == std::string::npos || pathEnd >= line.size()) return line;
    size_t dx = line.find_first_not_of(' ', pathEnd);
    if (dx == std::string::npos) return line;
    if (line[dx] == '-') return line.substr(0, dx) + line.substr(dx + 1);
    return line.substr(0, dx) + "-" + line.substr(dx);
}

}  // namespace

// The recorded solution; when it leaves the level undecided (a skin changes
// the container and its balls), the player tries again, the other way, then
// the first way once more.
bool Player::PlayLevel() {
    SceneMangment* levels = SceneMangment::Instance();
    GameManager* gm = GameManager::Instance();
    const std::string templateName = levels->currentTemplate();
    std::vector<std::string> solution;
    try {
        // Throws when it cannot deliver a solution; this is turned into error_ so that the step
        // fails in the usual way.
        solution = levelcheck::ReadSolution(options_.assets, templateName);
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
    const std::string press = levelcheck::PressPath(*levels->CurrentLevel());
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const std::string& line : solution) {
            std::string filled = levelcheck::FillPress(line, press);
            // Attempts 0 and 2 use the recorded lines, attempt 1 the mirrored ones.
            if (!Run(attempt == 1 ? Mirrored(filled) : filled)) return false;
        }
        // A level that was decided, or that something now covers, is left to the next Step.
        if (gm->LevelCompleted || gm->LevelFailed || !LevelFree()) break;
        // Noted once per level, after the first attempt that decided nothing.
        if (attempt == 0) {
            PlayerData* data = PlayerData::Instance();
            retried_.push_back(templateName + " (skins " + std::to_string(data->GetPlayerSkin()) + "/" +
                               std::to_string(data->GetPinSkin()) + ")");
        }
    }
    // True just when three attempts have left the level undecided, because the loop breaks
    // otherwise. The last entry of retried_ is then this level's own, added after attempt 0.
    if (!gm->LevelCompleted && !gm->LevelFailed && LevelFree()) {
        // Still undecided: a ball can come to rest where no turn reaches it,
        // and nothing ends such a level. Opening the shop builds the level
        // afresh, which is the player's one way out.
        stuck_.push_back(retried_.back());
        if (!Run("tap \"/Canvas/Top/btn_shop\"") || !Run("wait 0.5") || !Run("tap \"" + kShop + "/btn_back\"") ||
            !Run("frames 2"))
            return false;
    }
    // A level given up through the shop counts as played too. The limit on videos starts again
    // here, so it holds for the screens between two levels.
    ++levelsPlayed_;
    videoTries_ = 0;
    return true;
}

// Buys the first affordable coin item of the characters tab, through the
// shop as a player does; `bought` says whether anything was.
bool Player::TryBuy(bool& bought) {
    // Takes the first match in table order, unlike CheapestToBuy. Having no table or nothing
    // affordable is no error: the result is true with `bought` false.
    bought = false;
    PlayerData* data = PlayerData::Instance();
    auto table = ConfigManager::Instance().ShopData;
    if (!table) return true;
    uint32_t want = 0;
    for (const auto& r : table->GetDataList())
        if (!r->Had && r->Type == 1 && r->BuyType == 1 && static_cast<int>(r->Price) <= data->GetPlayerCoin()) {
            want = r->ID;
            break;
        }
    if (!want) return true;
    // The empty callbacks are skipped by Buy, as nobody times this purchase.
    return Buy(want, {}, {}, bought);
}

// Ignores the player's coins, because PrepareToBuy sets them to fit the price. With prices 300,
// 200 and 200 the first 200 wins, as a later item must be strictly cheaper. Zero means that
// nothing is left to buy.
uint32_t Player::CheapestToBuy() const {
    auto table = ConfigManager::Instance().ShopData;
    if (!table) return 0;
    std::shared_ptr<Assets::Config::ShopData> best;
    for (const auto& r : table->GetDataList())
        if (!r->Had && r->Type == 1 && r->BuyType == 1 && (!best || r->Price < best->Price)) best = r;
    return best ? best->ID : 0;
}

bool Player::PrepareToBuy(uint32_t& want, int& price) {
    want = 0;
    price = 0;
    // Presses through the screens until the level is free. The limit of 200 turns a screen that
    // does not go away into an error instead of an endless loop.
    for (int presses = 0; !LevelFree(); ++presses) {
        if (presses == 200) {
            error_ = "no free level to shop from (in the way: " + InTheWay() + ")";
            return false;
        }
        if (!PressOn()) return false;
    }
    want = CheapestToBuy();
    // Returns true with `want` at zero, which the purchase run reads as its cue for a new player.
    if (!want) return true;
    price = static_cast<int>(ConfigManager::Instance().ShopData->GetData(want)->Price);
    // The coins a player would have earned, and a little more now and then.
    const int coins = price + std::uniform_int_distribution<int>(0, 1)(rng_) * 37;
    PlayerData* data = PlayerData::Instance();
    // The call is given a change, not a total: for a price of 100 with the extra 37 and 20 coins
    // in hand, it gets 137 - 20 = 117.
    data->SetPlayerCoin(coins - data->GetPlayerCoin());
    // The coins must be on disk before the game reports them. Otherwise a kill could bring back
    // the old amount, and the comparison would blame the purchase.
    if (!engine::PreferencesStore::Instance().Commit()) {
        error_ = "the preferences cannot be committed";
        return false;
    }
    return true;
}

// Opens the shop, finds the item's cell, turns to its page, then selects and unlocks it. The
// result tells whether the commands ran, and `bought` whether the purchase took place. Expects a
// free level, where the shop button can be reached.
bool Player::Buy(uint32_t want, const std::function<void()>& beforeUnlock,
                 const std::function<void(double)>& afterUnlock, bool& bought) {
    bought = false;
    PlayerData* data = PlayerData::Instance();
    const int coinsBefore = data->GetPlayerCoin();
    if (!Run("tap \"/Canvas/Top/btn_shop\"") || !Run("frames 2")) return false;
    ShopUI* shop = ShopUI::Instance();
    std::string cell;
    int page = -1;
    if (shop)
        for (const auto& pageRef : shop->pageItems) {
            ShopPageItem* p = pageRef.Get();
            for (const auto& c : p->shopChildItems)
                if (c->data && c->data->ID == want) {
                    // The page number counts pages of the same type before this one. With types 1,
                    // 1, 2, 2 an item on the fourth page gets 1, not 3. This must agree with the
                    // numbering of the dots tapped below.
                    page = 0;
                    for (const auto& other : shop->pageItems) {
                        if (other.Get() == p) break;
                        page += other->pageType == p->pageType ? 1 : 0;
                    }
                    cell = kContent + "/" + p->gameObject()->name() + "/Item_" + std::to_string(want);
                }
        }
    if (cell.empty()) {
        error_ = "the shop shows no cell for item " + std::to_string(want);
        return false;
    }
    // The dot is tapped just when another page is showing, and two frames pass before the cell is
    // used.
    if (shop->PageView_Content->GetCurPageIndex() != page &&
        (!Run("tap \"" + kPanel + "/trans_pageDotParent/Dot_" + std::to_string(page) + "\"") || !Run("frames 2")))
        return false;
    // The signal comes a little before the unlock press (the item is tapped
    // first), so that kills timed from it land before the purchase, inside
    // it and after it.
    if (beforeUnlock) beforeUnlock();
    // The clock starts after the signal has been sent, and covers the item tap, the unlock tap and
    // two frames. RunPurchaseKills spreads its delays over this duration.
    const auto pressed = std::chrono::steady_clock::now();
    if (!Run("tap \"" + cell + "/toggle\"")) return false;
    if (!Run("tap \"" + kPanel + "/Obj_buyRoot/btn_unlock\"") || !Run("frames 2")) return false;
    if (afterUnlock) afterUnlock(std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count());
    // Fewer coins than on entry is taken as the sign of a purchase. Its reward popup has to be
    // confirmed before the shop can be closed; without a purchase, the shop is closed straight
    // away.
    if (data->GetPlayerCoin() < coinsBefore) {
        bought = true;
        ++purchases_;
        if (!Run("wait 0.6") || !Run("tap \"" + kRewardPopup + "/root/btn_confim\"") || !Run("frames 2"))
            return false;
    }
    return Run("tap \"" + kShop + "/btn_back\"") && Run("frames 2");
}

// The screens after a level, the one on top first: a chest while keys are
// held, sometimes a rewarded video, else the way on; a short wait when no
// screen offers anything.
bool Player::PressOn() {
    // Does one thing and returns, so the next call looks at the screens afresh, as a press may
    // have changed them.
    GameManager* gm = GameManager::Instance();
    // The simulated SDK's overlay lies over the game's own buttons, so the player waits instead of
    // tapping.
    if (SdkCovers()) return Run("wait 0.25");
    PlayerData* data = PlayerData::Instance();
    for (engine::GameObject* screen : ScreensUp(*gm)) {
        auto buttons = screen->GetComponentsInChildren<engine::Button>();
        if (data->GetKeyNum() > 0)
            for (engine::Button* b : buttons)
                if (b->IsInteractable() && Carries(*b->gameObject(), "BoxItem"))
                    return Run("tap \"" + b->gameObject()->Path() + "\"");
        // At most two video attempts between levels, each on an even chance. The limit keeps the
        // player from asking for videos without end.
        if (options_.varyBonus && videoTries_ < 2 && std::uniform_int_distribution<int>(0, 1)(rng_) == 0)
            for (const char* name : kVideo)
                if (engine::Button* b = Named(buttons, name)) {
                    ++videoTries_;
                    ++videos_;
                    // The bounds 0 to 4 match the five entries of kVideoAnswers and must change
                    // with them. The answer is set before the tap, so that it is in force when the
                    // button asks for the video.
                    const char* answer = kVideoAnswers[std::uniform_int_distribution<size_t>(0, 4)(rng_)];
                    return Run(std::string("sdk video ") + answer) &&
                           Run("tap \"" + b->gameObject()->Path() + "\"") && Run("wait 0.25");
                }
        // The names form the outer loop, so the order in kWayOn decides, not the order of the
        // buttons on the screen. If this screen has none of them, the one beneath is tried.
        for (const char* name : kWayOn)
            if (engine::Button* b = Named(buttons, name)) return Run("tap \"" + b->gameObject()->Path() + "\"");
    }
    return Run("wait 0.25");
}

}  // namespace crashcheck
