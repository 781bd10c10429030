/*
 * Checks how the message centre registers observers, delivers to them and forgets them. Watchers
 * list the ids they want, and each delivery they get is appended to a log shared by the test, so
 * the log shows order and repeats across several observers. The centre is a single shared instance
 * that keeps pointers to its observers, which is why the fixture clears it around each test. Later
 * tests change the registrations during a delivery or destroy an observer that is still
 * registered.
 */
#include "core/MessageCenter.h"

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/MessageID.h"
#include "core/Notifier.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

// Keeps only the pointer to the content, which is enough to check that the very same object
// arrived. It may be followed only while the sender's content is still alive.
struct Delivery {
    std::string who;
    uint32_t msgID;
    const MessageContent* content;
};

// Records its calls into a shared log.
class Watcher : public IObserver {
public:
    // Without ids the watcher has no list at all. The log is borrowed: it must outlive the
    // watcher's last delivery and must not be null by the first one.
    Watcher(std::string name, std::optional<std::vector<uint32_t>> ids, std::vector<Delivery>* log)
        : name(std::move(name)), ids(std::move(ids)), log(log) {}

    void OnRegister() override { ++registered; }
    void OnRemove() override { ++removed; }
    std::optional<std::vector<uint32_t>> NotificationRegister() override { return ids; }
    void NotificationHandle(uint32_t msgID, const MessageContent* content) override {
        log->push_back({name, msgID, content});
        // A copy, as the handler may replace itself.
        if (auto handler = onHandle) handler();
    }

    std::string name;
    std::optional<std::vector<uint32_t>> ids;
    std::vector<Delivery>* log;
    std::function<void()> onHandle;
    int registered = 0;
    int removed = 0;
};

// AddComponent creates it without arguments, so the log starts as null and a test has to set it
// before sending anything.
class WatcherComponent : public engine::Component, public Watcher {
public:
    WatcherComponent() : Watcher("component", std::vector<uint32_t>{MessageID::UI_GAME_SHOW_HINT}, nullptr) {}
};

// Watchers are local variables of the tests, so the clearing in TearDown keeps the centre from
// holding pointers to them afterwards; the one in SetUp drops whatever other tests left.
class MessageCenterTest : public ::testing::Test {
protected:
    void SetUp() override { center.Initialize(); }
    void TearDown() override { center.Initialize(); }

    // Empties the log as it reports, so checks on single deliveries have to come before the call,
    // and the next call reports only what arrived since.
    std::vector<std::string> Who() {
        std::vector<std::string> out;
        for (auto& d : log) out.push_back(d.who);
        log.clear();
        return out;
    }

    MessageCenter& center = MessageCenter::Instance();
    std::vector<Delivery> log;
};

using Ids = std::vector<uint32_t>;
using Names = std::vector<std::string>;

// Watcher a lists the same id twice and is called twice, before b, which registered later.
// OnRegister still runs once per registration, not once per id.
TEST_F(MessageCenterTest, DeliversInRegistrationOrderWithRepeatsAndTheContentAsSent) {
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_HINT, MessageID::UI_GAME_SHOW_HINT}, &log);
    Watcher b("b", Ids{MessageID::UI_GAME_SHOW_HINT, MessageID::UI_GAME_BTN_HINT}, &log);
    center.RegisterObserver(&a);
    center.RegisterObserver(&b);
    EXPECT_EQ(a.registered, 1);

    MessageContent content{std::string("hint"), 3};
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, &content);
    ASSERT_EQ(log.size(), 3u);
    for (auto& d : log) {
        EXPECT_EQ(d.msgID, MessageID::UI_GAME_SHOW_HINT);
        EXPECT_EQ(d.content, &content);
    }
    EXPECT_EQ(Who(), (Names{"a", "a", "b"}));

    center.NotifyObserver(MessageID::UI_GAME_BTN_HINT, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].content, nullptr);
    EXPECT_EQ(Who(), (Names{"b"}));

    // An id that nobody has listed is simply ignored.
    center.SendNotification(MessageID::UI_TEST_CHANGE_NAME, nullptr);
    EXPECT_TRUE(log.empty());
}

// Two registrations leave two entries. The first removal takes one, so a message still arrives
// once; the second takes the last, and the third finds nothing but still calls OnRemove, which
// brings the count to 3.
TEST_F(MessageCenterTest, RemovalTakesOneRegistrationPerListedIdAndAlwaysCallsOnRemove) {
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_HINT}, &log);
    center.RegisterObserver(&a);
    center.RegisterObserver(&a);
    center.RemoveObserver(&a);
    EXPECT_EQ(a.removed, 1);
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_EQ(Who(), (Names{"a"}));

    center.RemoveObserver(&a);
    EXPECT_EQ(center.ObserverCount(MessageID::UI_GAME_SHOW_HINT), 0u);
    center.RemoveObserver(&a);  // nothing left to remove
    EXPECT_EQ(a.removed, 3);
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_TRUE(log.empty());
}

// Returning no list means the observer isn't registered, and neither hook is called.
TEST_F(MessageCenterTest, AnObserverWithoutAListIsLeftAlone) {
    Watcher none("none", std::nullopt, &log);
    center.RegisterObserver(&none);
    center.RemoveObserver(&none);
    EXPECT_EQ(none.registered, 0);
    EXPECT_EQ(none.removed, 0);
}

TEST_F(MessageCenterTest, InitializeForgetsEveryRegistration) {
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_HINT}, &log);
    center.RegisterObserver(&a);
    center.Initialize();
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_TRUE(log.empty());
}

// The entry for late is added while a is being called, and late still gets the same message, so
// the end of the list has to be checked anew after each call.
TEST_F(MessageCenterTest, ChangesDuringADeliveryAreSeenAsTheListIsReadAgain) {
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_HINT}, &log);
    Watcher late("late", Ids{MessageID::UI_GAME_SHOW_HINT}, &log);
    center.RegisterObserver(&a);
    a.onHandle = [&] {
        // Clearing the handler first keeps late from being registered again on the next message.
        // The running lambda isn't destroyed by this, as the watcher calls a copy.
        a.onHandle = nullptr;
        center.RegisterObserver(&late);
    };
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_EQ(Who(), (Names{"a", "late"}));

    // Forgetting everything mid-delivery ends nothing badly: the list being read stays intact.
    a.onHandle = [&] {
        center.Initialize();
        a.onHandle = nullptr;
    };
    // Although a clears the centre before late has had its turn, late still gets this message;
    // only the next send reaches nobody.
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_EQ(Who(), (Names{"a", "late"}));
    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_TRUE(log.empty());
}

// The component is destroyed without being removed from the centre first, so the centre itself has
// to notice. From then on gone may not be used, not even by the test.
TEST_F(MessageCenterTest, AnObserverWhoseObjectWasDestroyedIsNeverCalled) {
    engine::Scene scene("MessageCenterTest");
    auto* gone = scene.CreateGameObject("Screen")->AddComponent<WatcherComponent>();
    gone->log = &log;
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_HINT}, &log);
    center.RegisterObserver(gone);
    center.RegisterObserver(&a);
    scene.DestroyImmediate(gone->gameObject());

    center.SendNotification(MessageID::UI_GAME_SHOW_HINT, nullptr);
    EXPECT_EQ(Who(), (Names{"a"}));
    // The count is taken after the send, so the entry may be dropped either at the destruction or
    // during the delivery.
    EXPECT_EQ(center.ObserverCount(MessageID::UI_GAME_SHOW_HINT), 1u);
}

TEST_F(MessageCenterTest, NotifierSendsThroughTheSharedCentre) {
    Notifier notifier;
    EXPECT_EQ(&notifier.MsgCenter(), &center);
    Watcher a("a", Ids{MessageID::UI_GAME_SHOW_MESSAGEBOX}, &log);
    center.RegisterObserver(&a);
    // The literal 42 is stored as an int, and any_cast throws for any other type, so the cast
    // below has to name int exactly.
    MessageContent data{42};
    notifier.SendNotification(MessageID::UI_GAME_SHOW_MESSAGEBOX, &data);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(std::any_cast<int>((*log[0].content)[0]), 42);
}

}  // namespace
