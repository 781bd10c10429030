// The Java bridge: how game code reaches objects on the Java side of a phone
// build, and how the Java side talks back.
//
// Game code looks a class up by name (JavaClass), reads its static fields and
// calls methods by name with typed arguments; the result type is part of the
// call, as in a JNI signature. A method the other side lacks, or a result of
// the wrong type, throws JavaException to the caller. The Java side answers by
// queueing a string message for a named scene object; the frame loop delivers
// the queue between frames (DeliverMessages) to the component methods that
// were registered as receivers under that method name.
//
// What sits on the Java side is registered by whoever provides it (the phone
// runtime, or a desktop stand-in): the engine knows no class of its own.
// Calls happen on the main thread; messages may be queued from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Scene;
class Component;
class JavaPeer;

enum class JavaType : uint8_t { Void, Boolean, Int, Long, Float, Double, String, Object };

// A Java-side failure surfacing in the caller: missing class, method or field,
// wrong argument or result type, or an exception thrown inside a method.
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A handle on a Java object; empty (null) by default. Copies share the object.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaPeer> peer) : peer_(std::move(peer)) {}

    bool IsNull() const { return !peer_; }
    const std::string& className() const;
    JavaPeer* peer() const { return peer_.get(); }
    bool operator==(const JavaObject& o) const { return peer_ == o.peer_; }

    // Instance method call; R is the Java result type (void, bool, int32_t,
    // int64_t, float, double, std::string or JavaObject).
    template <class R = void, class... A>
    R Call(const std::string& method, const A&... args) const;

private:
    std::shared_ptr<JavaPeer> peer_;
};

// One value crossing the bridge.
class JavaValue {
public:
    JavaValue() = default;
    JavaValue(bool v) : v_(v) {}
    JavaValue(int32_t v) : v_(v) {}
    JavaValue(int64_t v) : v_(v) {}
    JavaValue(float v) : v_(v) {}
    JavaValue(double v) : v_(v) {}
    JavaValue(std::string v) : v_(std::move(v)) {}
    JavaValue(const char* v) : v_(std::string(v)) {}
    JavaValue(JavaObject v) : v_(std::move(v)) {}

    JavaType type() const { return static_cast<JavaType>(v_.index()); }

    bool AsBoolean() const { return Get<bool>(JavaType::Boolean); }
    int32_t AsInt() const { return Get<int32_t>(JavaType::Int); }
    int64_t AsLong() const { return Get<int64_t>(JavaType::Long); }
    float AsFloat() const { return Get<float>(JavaType::Float); }
    double AsDouble() const { return Get<double>(JavaType::Double); }
    const std::string& AsString() const { return Get<std::string>(JavaType::String); }
    const JavaObject& AsObject() const { return Get<JavaObject>(JavaType::Object); }

    // Plain text of the value, as a call record shows it: "true", "12", "text".
    std::string ToString() const;

private:
    template <class T>
    const T& Get(JavaType want) const {
        if (const T* p = std::get_if<T>(&v_)) return *p;
        throw JavaException("java.lang.ClassCastException: a " + TypeName(type()) + " read as " + TypeName(want));
    }
    static std::string TypeName(JavaType t);

    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, JavaObject> v_;
};

// The JNI code of a type ("Z", "I", "Ljava/lang/String;", ...) and a method's
// signature "(Ljava/lang/String;I)Z", as the errors name them.
std::string JavaTypeCode(JavaType t);
std::string JavaSignature(const std::vector<JavaType>& params, JavaType result);

// The Java side of one object (or of a class's statics): its methods by name,
// overloaded by parameter types, and its fields.
class JavaPeer {
public:
    using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    explicit JavaPeer(std::string className) : className_(std::move(className)) {}
    virtual ~JavaPeer() = default;

    const std::string& className() const { return className_; }

    // Adds (or replaces) the method with this name and parameter types.
    JavaPeer& Define(const std::string& name, JavaType result, std::vector<JavaType> params, Method fn);
    JavaPeer& SetField(const std::string& name, JavaValue value);

    bool HasMethod(const std::string& name, const std::vector<JavaType>& params) const;

    // Calls the method whose name and parameter types match; throws
    // JavaException when there is none, or when its result type differs.
    JavaValue Invoke(const std::string& name, JavaType result, const std::vector<JavaValue>& args);
    JavaValue GetField(const std::string& name, JavaType type) const;

protected:
    // Last resort for a call no defined method matches (a recording double
    // answers everything); the default answers nothing, which is an error.
    virtual std::optional<JavaValue> Unmatched(const std::string& name, JavaType result,
                                               const std::vector<JavaValue>& args) {
        (void)name, (void)result, (void)args;
        return std::nullopt;
    }

private:
    struct Entry {
        std::string name;
        JavaType result;
        std::vector<JavaType> params;
        Method fn;
    };
    std::string className_;
    std::vector<Entry> methods_;
    std::map<std::string, JavaValue> fields_;
};

namespace javadetail {
template <class T>
constexpr JavaType TypeOf() {
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, void>) return JavaType::Void;
    else if constexpr (std::is_same_v<U, bool>) return JavaType::Boolean;
    else if constexpr (std::is_same_v<U, int32_t>) return JavaType::Int;
    else if constexpr (std::is_same_v<U, int64_t>) return JavaType::Long;
    else if constexpr (std::is_same_v<U, float>) return JavaType::Float;
    else if constexpr (std::is_same_v<U, double>) return JavaType::Double;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        return JavaType::String;
    else if constexpr (std::is_same_v<U, JavaObject>) return JavaType::Object;
    else static_assert(sizeof(U) == 0, "no Java type for this C++ type");
}

template <class R>
R Unwrap(const JavaValue& v) {
    if constexpr (std::is_same_v<R, void>) return;
    else if constexpr (std::is_same_v<R, bool>) return v.AsBoolean();
    else if constexpr (std::is_same_v<R, int32_t>) return v.AsInt();
    else if constexpr (std::is_same_v<R, int64_t>) return v.AsLong();
    else if constexpr (std::is_same_v<R, float>) return v.AsFloat();
    else if constexpr (std::is_same_v<R, double>) return v.AsDouble();
    else if constexpr (std::is_same_v<R, std::string>) return v.AsString();
    else if constexpr (std::is_same_v<R, JavaObject>) return v.AsObject();
}

// Arrays of char (string literals) travel as String.
template <class A>
JavaValue Wrap(const A& a) {
    if constexpr (std::is_array_v<A>) return JavaValue(std::string(a));
    else return JavaValue(a);
}
template <class A>
constexpr JavaType TypeOfArg() {
    if constexpr (std::is_array_v<A>) return JavaType::String;
    else return TypeOf<A>();
}
}  // namespace javadetail

// A class found by name; its statics live on the class peer.
class JavaClass {
public:
    JavaClass() = default;
    // Throws JavaException when no such class is registered.
    explicit JavaClass(const std::string& name);

    bool IsNull() const { return !peer_; }
    const std::string& name() const;

    template <class R>
    R GetStatic(const std::string& field) const {
        return javadetail::Unwrap<R>(Peer().GetField(field, javadetail::TypeOf<R>()));
    }
    template <class R = void, class... A>
    R CallStatic(const std::string& method, const A&... args) const {
        return javadetail::Unwrap<R>(Peer().Invoke(method, javadetail::TypeOf<R>(), {javadetail::Wrap(args)...}));
    }
    // new Class(args): the class peer's constructors are its methods named
    // kConstructor, answering the new object.
    static constexpr const char* kConstructor = "<init>";
    template <class... A>
    JavaObject New(const A&... args) const {
        return Peer().Invoke(kConstructor, JavaType::Object, {javadetail::Wrap(args)...}).AsObject();
    }

private:
    JavaPeer& Peer() const;
    std::shared_ptr<JavaPeer> peer_;
};

template <class R, class... A>
R JavaObject::Call(const std::string& method, const A&... args) const {
    if (!peer_) throw JavaException("java.lang.NullPointerException: " + method + " called on a null object");
    return javadetail::Unwrap<R>(peer_->Invoke(method, javadetail::TypeOf<R>(), {javadetail::Wrap(args)...}));
}

// The registry of Java classes and the queue of messages for scene objects.
class JavaBridge {
public:
    static void RegisterClass(std::shared_ptr<JavaPeer> classPeer);
    static void UnregisterClass(const std::string& name);
    static std::shared_ptr<JavaPeer> FindClass(const std::string& name);

    // Whether the game runs as a phone player (a Java side with the player's
    // SDK is present). Set by the phone runtime, or by a desktop stand-in.
    static void SetPhonePlayer(bool value);
    static bool IsPhonePlayer();

    // From the Java side: calls `method` with `message` on the scene object
    // named `objectName`, at the next delivery.
    static void SendMessage(std::string objectName, std::string method, std::string message);
    // Delivers the messages queued before this call, in order (messages sent
    // while delivering wait for the next delivery). A message whose object is
    // not found, or that no component of it receives, is logged and dropped.
    // Returns how many reached a receiver.
    static size_t DeliverMessages(Scene* scene);
    static size_t PendingMessages();
    static void ClearMessages();

    // Makes `fn` of component type T receive messages named `method`.
    template <class T>
    static void AddReceiver(const std::string& method, void (T::*fn)(const std::string&)) {
        AddReceiverFor(T::kTypeName, method,
                       [fn](Component& c, const std::string& msg) { (static_cast<T&>(c).*fn)(msg); });
    }

private:
    using Receiver = std::function<void(Component&, const std::string&)>;
    static void AddReceiverFor(const std::string& typeName, const std::string& method, Receiver r);
};

}  // namespace engine
