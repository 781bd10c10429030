/*
 * Checks how toggles in a group switch each other on and off, and which change events they send
 * while doing so. Build makes a group of three toggles, runs one frame so that the group can
 * settle its starting state, and then clears the log. After that a test taps a toggle or calls a
 * setter, and compares the three states and, where order matters, the log of "index:value"
 * entries. The check marks, hidden or disabled members and the event system's selection are
 * covered on the same setup.
 */
#include <array>

#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

using namespace engine;
using uitest::UIFixture;

namespace {

class ToggleTest : public UIFixture {
protected:
    void Build(bool allowSwitchOff, std::array<bool, 3> initial) {
        groupObject = CreateUIObject(scene(), "Group", canvasObject);
        group = groupObject->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (int i = 0; i < 3; ++i) {
            // Centres at -200, 0 and 200 with a width of 150 leave gaps of 50, so a tap can hit
            // only one toggle.
            GameObject* g = Box("T" + std::to_string(i), groupObject, {-200.0f + 200.0f * i, 0}, {150, 150});
            Toggle* t = g->AddComponent<Toggle>();
            GameObject* mark = Box("Check", g, {0, 0}, {60, 60});
            // The mark covers the toggle's centre, where Click taps, so it must let the pointer
            // through.
            mark->GetComponent<Image>()->SetRaycastTarget(false);
            t->SetGraphic(mark->GetComponent<Image>());
            // The state is set before the toggle joins the group, so joining and the first frame
            // see the wanted starting values.
            t->SetIsOnWithoutNotify(initial[static_cast<size_t>(i)]);
            t->SetGroup(group);
            t->onValueChanged.AddListener([this, i](bool v) { log.push_back(std::to_string(i) + ":" + (v ? "true" : "false")); });
            toggles[static_cast<size_t>(i)] = t;
        }
        Frame();  // starts: the group repairs its state
        // Events sent while the group settles must not show up in a test's expected log.
        log.clear();
    }
    std::array<bool, 3> States() const {
        return {toggles[0]->isOn(), toggles[1]->isOn(), toggles[2]->isOn()};
    }
    void Click(int i) { Tap(CenterOf(toggles[static_cast<size_t>(i)]->gameObject())); }

    GameObject* groupObject = nullptr;
    ToggleGroup* group = nullptr;
    std::array<Toggle*, 3> toggles{};
    std::vector<std::string> log;
};

enum class Action { Click, SetOn, SetOff, AllOff };

// One table row: starting states, one action on the toggle at index, and the result. AllOff acts
// on the whole group and ignores index.
struct GroupCase {
    const char* name;
    bool allowSwitchOff;
    std::array<bool, 3> initial;
    Action action;
    int index;
    std::array<bool, 3> expect;
    std::vector<std::string> expectLog;
};

TEST_F(ToggleTest, GroupSwitchingRules) {
    // Logs are compared in order: the toggle going off reports before the one going on. A refused
    // switch-off still reports "true", so a listener hears the state that was kept.
    const GroupCase cases[] = {
        {"tapping another turns the others off", false, {true, false, false}, Action::Click, 1, {false, true, false},
         {"0:false", "1:true"}},
        {"tapping the only one on is refused, and told true again", false, {true, false, false}, Action::Click, 0,
         {true, false, false}, {"0:true"}},
        {"with switch-off allowed tapping the one on turns it off", true, {true, false, false}, Action::Click, 0,
         {false, false, false}, {"0:false"}},
        {"with switch-off allowed one can go on from none", true, {false, false, false}, Action::Click, 2,
         {false, false, true}, {"2:true"}},
        {"switching one on from code", false, {false, false, true}, Action::SetOn, 0, {true, false, false},
         {"2:false", "0:true"}},
        {"switching the only one off from code is refused", false, {false, true, false}, Action::SetOff, 1,
         {false, true, false}, {"1:true"}},
        {"setting an off toggle off changes nothing", false, {false, true, false}, Action::SetOff, 0,
         {false, true, false}, {}},
        {"all off works even without switch-off", false, {false, true, false}, Action::AllOff, 0,
         {false, false, false}, {"1:false"}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.allowSwitchOff, c.initial);
        // Stops if the first frame changed the starting state, since the row would then test
        // something else.
        ASSERT_EQ(States(), c.initial);
        switch (c.action) {
            case Action::Click: Click(c.index); break;
            case Action::SetOn: toggles[static_cast<size_t>(c.index)]->SetIsOn(true); break;
            case Action::SetOff: toggles[static_cast<size_t>(c.index)]->SetIsOn(false); break;
            case Action::AllOff: group->SetAllTogglesOff(); break;
        }
        EXPECT_EQ(States(), c.expect);
        EXPECT_EQ(log, c.expectLog);
        // The next row builds toggles at the same places, so the old group has to be gone before
        // it is tapped.
        scene().DestroyImmediate(groupObject);
    }
}

TEST_F(ToggleTest, StartTurnsTheFirstOnWhenNoneIsAndSwitchOffIsRefused) {
    Build(false, {false, false, false});
    EXPECT_EQ(States(), (std::array<bool, 3>{true, false, false}));
}

TEST_F(ToggleTest, CheckMarkShowsExactlyWhileOn) {
    Build(false, {true, false, false});
    // Exact 0 and 1 mean the mark switches without a visible fade within the two frames of a tap.
    EXPECT_EQ(toggles[0]->graphic()->fadeAlpha(), 1.0f);
    EXPECT_EQ(toggles[1]->graphic()->fadeAlpha(), 0.0f);
    Click(1);
    EXPECT_EQ(toggles[0]->graphic()->fadeAlpha(), 0.0f);
    EXPECT_EQ(toggles[1]->graphic()->fadeAlpha(), 1.0f);
}

TEST_F(ToggleTest, HiddenTogglesLeaveTheGroupAndKeepTheirState) {
    Build(false, {true, false, false});
    toggles[0]->gameObject()->SetActive(false);
    toggles[1]->SetIsOn(true);
    EXPECT_EQ(States(), (std::array<bool, 3>{true, true, false}));
    // The hidden toggle is no longer a member, which is why switching on toggle 1 left it on.
    EXPECT_EQ(group->toggles().size(), 2u);
    // Shown again while on, it takes the group over.
    toggles[0]->gameObject()->SetActive(true);
    EXPECT_EQ(States(), (std::array<bool, 3>{true, false, false}));
}

TEST_F(ToggleTest, NonInteractableToggleIgnoresTaps) {
    // With switch-off allowed the group accepts having none on, so only the tap could change a
    // state here.
    Build(true, {false, false, false});
    toggles[1]->SetInteractable(false);
    Click(1);
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_TRUE(log.empty());
}

TEST_F(ToggleTest, WithoutAnActiveGroupTogglesAreIndependent) {
    Build(false, {true, false, false});
    group->SetEnabled(false);
    // With the group disabled, the first tap adds toggle 1 and the second turns toggle 0 off. An
    // active group would end with only toggle 0 on.
    Click(1);
    Click(0);
    EXPECT_EQ(States(), (std::array<bool, 3>{false, true, false}));
}

TEST_F(ToggleTest, ListenersSeeTheTappedToggleAsTheSelection) {
    Build(false, {true, false, false});
    GameObject* seen = nullptr;
    // Reads the selection inside the callback, so it must be set before the toggle reports its
    // change.
    toggles[2]->onValueChanged.AddListener([&](bool) { seen = events->currentSelectedGameObject(); });
    Click(2);
    EXPECT_EQ(seen, toggles[2]->gameObject());
}

}  // namespace
