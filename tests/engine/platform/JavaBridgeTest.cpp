/*
 * Exercises the Java bridge in both directions against peers defined in C++. For calls, the
 * fixture registers a class whose static field holds an activity, and the tests fetch that object
 * and call its methods by name and type. For messages, SendMessage queues a text for a named
 * object and method, and DeliverMessages later hands it to the receiver registered for a
 * component. The class registry and the queue are shared by the process, so the fixture clears its
 * entries around each test.
 */
#include "engine/platform/JavaBridge.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

constexpr const char* kClass = "test.bridge.Player";

class Listener : public Component {
    CUPDROP_COMPONENT(Listener)
public:
    // Messages in order of arrival, so a test can check both content and order.
    std::vector<std::string> got;
    void OnAnswer(const std::string& msg) {
        got.push_back(msg);
        // Sent while delivering: waits for the next delivery.
        if (msg == "ping") JavaBridge::SendMessage("Target", "OnAnswer", "pong");
    }
};

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is static, so a message left by another test would change the delivery counts.
        JavaBridge::ClearMessages();
        auto cls = std::make_shared<JavaPeer>(kClass);
        activity = std::make_shared<JavaPeer>("test.bridge.Activity");
        // A definition gives the name, result type and parameter types, then the body. Calls are
        // matched against all of these, not the name alone.
        activity->Define("add", JavaType::Int, {JavaType::Int, JavaType::Int},
                         [](const std::vector<JavaValue>& a) { return JavaValue(a[0].AsInt() + a[1].AsInt()); });
        activity->Define("echo", JavaType::String, {JavaType::String},
                         [](const std::vector<JavaValue>& a) { return JavaValue(a[0].AsString()); });
        // Same name, other parameters: an overload.
        activity->Define("echo", JavaType::String, {JavaType::String, JavaType::Int}, [](const std::vector<JavaValue>& a) {
            return JavaValue(a[0].AsString() + "#" + std::to_string(a[1].AsInt()));
        });
        activity->Define("flip", JavaType::Boolean, {JavaType::Boolean},
                         [](const std::vector<JavaValue>& a) { return JavaValue(!a[0].AsBoolean()); });
        // 2 to the power 40 does not fit in 32 bits, so a long cut down to an int on the way would
        // show up.
        activity->Define("millis", JavaType::Long, {},
                         [](const std::vector<JavaValue>&) { return JavaValue(int64_t{1} << 40); });
        activity->Define("half", JavaType::Float, {JavaType::Float},
                         [](const std::vector<JavaValue>& a) { return JavaValue(a[0].AsFloat() / 2); });
        activity->Define("third", JavaType::Double, {JavaType::Double},
                         [](const std::vector<JavaValue>& a) { return JavaValue(a[0].AsDouble() / 3); });
        // The body captures the fixture, so this method must not be called once the fixture is
        // gone.
        activity->Define("poke", JavaType::Void, {JavaType::String}, [this](const std::vector<JavaValue>& a) {
            poked.push_back(a[0].AsString());
            return JavaValue();
        });
        // Declared to return Int but answers with a string: the lookup succeeds and the error
        // appears only when the result is checked.
        activity->Define("lies", JavaType::Int, {}, [](const std::vector<JavaValue>&) { return JavaValue("text"); });
        cls->SetField("currentActivity", JavaObject(activity));
        cls->SetField("version", JavaValue(int32_t{7}));
        JavaBridge::RegisterClass(cls);
        // Ties the receiver name to the Listener method; a message with an unregistered name is
        // dropped at delivery.
        JavaBridge::AddReceiver<Listener>("OnAnswer", &Listener::OnAnswer);
    }
    void TearDown() override {
        // Takes the class out of the shared registry, since its activity holds a body that points
        // into this fixture.
        JavaBridge::UnregisterClass(kClass);
        JavaBridge::ClearMessages();
    }

    // Follows the same route as a caller would: find the class by name, then read the activity
    // from its static field.
    JavaObject Activity() { return JavaClass(kClass).GetStatic<JavaObject>("currentActivity"); }

    std::shared_ptr<JavaPeer> activity;
    std::vector<std::string> poked;
};

TEST_F(JavaBridgeTest, TypedCallsReachTheMethodWithTheirArgumentsAndResult) {
    JavaObject a = Activity();
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(a.className(), "test.bridge.Activity");
    EXPECT_EQ(a.Call<int32_t>("add", 2, 40), 42);
    EXPECT_EQ(a.Call<std::string>("echo", "hi"), "hi");
    // The extra int selects the two-parameter overload, which joins text and number with "#".
    EXPECT_EQ(a.Call<std::string>("echo", std::string("hi"), 3), "hi#3");
    EXPECT_FALSE(a.Call<bool>("flip", true));
    EXPECT_EQ(a.Call<int64_t>("millis"), int64_t{1} << 40);
    EXPECT_FLOAT_EQ(a.Call<float>("half", 3.0f), 1.5f);
    EXPECT_DOUBLE_EQ(a.Call<double>("third", 1.5), 0.5);
    // With no result type given, the call asks for a void method.
    a.Call("poke", "x");
    EXPECT_EQ(poked, std::vector<std::string>{"x"});
}

TEST_F(JavaBridgeTest, StaticFieldsAreReadByNameAndType) {
    JavaClass cls(kClass);
    EXPECT_EQ(cls.GetStatic<int32_t>("version"), 7);
    // The field hands back the very peer the fixture stored, not a copy.
    EXPECT_EQ(Activity().peer(), activity.get());
    EXPECT_THROW(cls.GetStatic<int32_t>("missing"), JavaException);
    // A field of another type is not found either.
    EXPECT_THROW(cls.GetStatic<std::string>("version"), JavaException);
    EXPECT_THROW(JavaClass("test.bridge.Nowhere"), JavaException);
}

struct BadCall {
    const char* what;
    std::function<void(const JavaObject&)> call;
    const char* message;  // part of the error text
};

TEST_F(JavaBridgeTest, ACallTheOtherSideCannotAnswerThrowsANamedError) {
    // The signatures use JNI notation, built from the argument types and the requested result:
    // asking "add" for a bool looks for (II)Z and finds nothing, as the method is (II)I. "lies"
    // does match its signature, so it fails later, with a ClassCastException.
    const BadCall cases[] = {
        {"missing method", [](const JavaObject& a) { a.Call("vanish"); },
         "NoSuchMethodError: no method with name='vanish' signature='()V' in class Ltest/bridge/Activity;"},
        {"wrong argument type", [](const JavaObject& a) { a.Call<int32_t>("add", 2, "40"); },
         "name='add' signature='(ILjava/lang/String;)I'"},
        {"wrong argument count", [](const JavaObject& a) { a.Call<std::string>("echo"); },
         "name='echo' signature='()Ljava/lang/String;'"},
        {"wrong result type", [](const JavaObject& a) { a.Call<bool>("add", 1, 2); }, "signature='(II)Z'"},
        {"method answering the wrong type", [](const JavaObject& a) { a.Call<int32_t>("lies"); },
         "ClassCastException"},
        {"null object", [](const JavaObject&) { JavaObject().Call("poke", "x"); }, "NullPointerException"},
    };
    JavaObject a = Activity();
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call(a);
            ADD_FAILURE() << "no error";
        } catch (const JavaException& e) {
            // Only a part of the text is compared, so the rest of the message may change freely.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The call on the null object must not have reached the real poke.
    EXPECT_TRUE(poked.empty());
}

TEST_F(JavaBridgeTest, MessagesWaitForTheDeliveryAndReachTheNamedObject) {
    Scene scene("JavaBridgeTest");
    GameObject* target = scene.CreateGameObject("Target");
    Listener* listener = target->AddComponent<Listener>();
    GameObject* other = scene.CreateGameObject("Other");
    // Has the same component and receiver as the target, so only the object name can keep messages
    // away from it.
    Listener* bystander = other->AddComponent<Listener>();

    JavaBridge::SendMessage("Target", "OnAnswer", "ping");
    JavaBridge::SendMessage("Nobody", "OnAnswer", "lost");
    JavaBridge::SendMessage("Target", "NoSuchReceiver", "lost");
    // Sending only queues; nothing runs until the delivery.
    EXPECT_TRUE(listener->got.empty());

    // Three messages were queued but only one found both its object and its receiver. The other
    // two are not counted.
    EXPECT_EQ(JavaBridge::DeliverMessages(&scene), 1u);
    EXPECT_EQ(listener->got, std::vector<std::string>{"ping"});
    // The answer sent during delivery is still queued.
    EXPECT_EQ(JavaBridge::PendingMessages(), 1u);
    // The second delivery hands over "pong", which sends no further answer, so the exchange ends
    // here.
    EXPECT_EQ(JavaBridge::DeliverMessages(&scene), 1u);
    EXPECT_EQ(listener->got, (std::vector<std::string>{"ping", "pong"}));
    EXPECT_TRUE(bystander->got.empty());

    // An inactive object is not found; its message is dropped, not kept.
    target->SetActive(false);
    // The message is queued while the target is inactive, and the delivery looks the object up at
    // that moment, so it finds no one.
    JavaBridge::SendMessage("Target", "OnAnswer", "asleep");
    EXPECT_EQ(JavaBridge::DeliverMessages(&scene), 0u);
    target->SetActive(true);
    // Waking the target brings nothing back, which shows that the message was discarded by the
    // delivery before.
    EXPECT_EQ(JavaBridge::DeliverMessages(&scene), 0u);
    EXPECT_EQ(listener->got.size(), 2u);
}

}  // namespace
