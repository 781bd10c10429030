/*
 * Carries typed calls from game code to registered peers, and text messages back to scene
 * components. A call finds its peer by class name, then Invoke picks the method by name and exact
 * argument types and checks the result. Messages wait in a queue until DeliverMessages takes them
 * out and matches each to a receiver by component type and method name. One mutex guards the
 * registry, queue, receivers and phone flag, but not the tables inside a peer.
 */
#include "engine/platform/JavaBridge.h"

#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

struct Message {
    std::string object;
    std::string method;
    std::string text;
};

struct BridgeState {
    std::mutex mutex;  // messages may come from a Java thread
    std::map<std::string, std::shared_ptr<JavaPeer>> classes;
    std::deque<Message> queue;
    std::map<std::pair<std::string, std::string>, std::function<void(Component&, const std::string&)>> receivers;
    bool phonePlayer = false;
};

// Built on first use, so a registration made from a static initialiser elsewhere finds it ready.
BridgeState& State() {
    static BridgeState s;
    return s;
}

// The list serves as the overload key in Invoke: the arguments "a" and 1 give String, Int.
std::vector<JavaType> TypesOf(const std::vector<JavaValue>& args) {
    std::vector<JavaType> out;
    out.reserve(args.size());
    for (const JavaValue& a : args) out.push_back(a.type());
    return out;
}

// JNI spells class names with slashes, so "com.app.Main" becomes "com/app/Main" in the error
// texts.
std::string Slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

}  // namespace

const std::string& JavaObject::className() const {
    static const std::string none;
    return peer_ ? peer_->className() : none;
}

std::string JavaValue::TypeName(JavaType t) {
    switch (t) {
        case JavaType::Void: return "void";
        case JavaType::Boolean: return "boolean";
        case JavaType::Int: return "int";
        case JavaType::Long: return "long";
        case JavaType::Float: return "float";
        case JavaType::Double: return "double";
        case JavaType::String: return "String";
        case JavaType::Object: return "Object";
    }
    return "?";
}

std::string JavaValue::ToString() const {
    // type() is the variant's index cast to JavaType, so the enum and the variant's alternatives
    // must keep the same order: index 2 is both int32_t and Int.
    switch (type()) {
        case JavaType::Void: return "";
        case JavaType::Boolean: return AsBoolean() ? "true" : "false";
        case JavaType::Int: return std::to_string(AsInt());
        case JavaType::Long: return std::to_string(AsLong());
        // fmt writes the shortest text that reads back as the same number: 0.1f gives "0.1", where
        // std::to_string would give "0.100000".
        case JavaType::Float: return fmt::format("{}", AsFloat());
        case JavaType::Double: return fmt::format("{}", AsDouble());
        case JavaType::String: return AsString();
        case JavaType::Object: return AsObject().IsNull() ? "null" : AsObject().className();
    }
    return "";
}

std::string JavaTypeCode(JavaType t) {
    switch (t) {
        case JavaType::Void: return "V";
        case JavaType::Boolean: return "Z";
        case JavaType::Int: return "I";
        case JavaType::Long: return "J";
        case JavaType::Float: return "F";
        case JavaType::Double: return "D";
        case JavaType::String: return "Ljava/lang/String;";
        case JavaType::Object: return "Ljava/lang/Object;";
    }
    return "?";
}

// No separators go between the codes; an empty list with a Void result gives "()V".
std::string JavaSignature(const std::vector<JavaType>& params, JavaType result) {
    std::string s = "(";
    for (JavaType p : params) s += JavaTypeCode(p);
    return s + ")" + JavaTypeCode(result);
}

JavaPeer& JavaPeer::Define(const std::string& name, JavaType result, std::vector<JavaType> params, Method fn) {
    // The result type is not part of the key, so defining the same name and parameters with
    // another result replaces the old entry. Invoke relies on there being one entry per key.
    for (Entry& e : methods_) {
        if (e.name == name && e.params == params) {
            e.result = result;
            e.fn = std::move(fn);
            return *this;
        }
    }
    methods_.push_back(Entry{name, result, std::move(params), std::move(fn)});
    return *this;
}

JavaPeer& JavaPeer::SetField(const std::string& name, JavaValue value) {
    fields_[name] = std::move(value);
    return *this;
}

bool JavaPeer::HasMethod(const std::string& name, const std::vector<JavaType>& params) const {
    for (const Entry& e : methods_)
        if (e.name == name && e.params == params) return true;
    return false;
}

JavaValue JavaPeer::Invoke(const std::string& name, JavaType result, const std::vector<JavaValue>& args) {
    const std::vector<JavaType> params = TypesOf(args);
    for (const Entry& e : methods_) {
        // Types must match exactly, without Java's widening: an int32_t argument does not find a
        // method that takes a Long.
        if (e.name != name || e.params != params) continue;
        // Java resolves the result type too: asking for the wrong one finds no method.
        if (e.result != result) break;
        JavaValue v = e.fn(args);
        // The function can answer something other than its declared type; it is caught here,
        // before the caller unwraps the value.
        if (v.type() != result)
            throw JavaException(fmt::format("java.lang.ClassCastException: {}.{}{} answered a {}", className_, name,
                                            JavaSignature(params, result), JavaTypeCode(v.type())));
        return v;
    }
    // A wrong result type above also ends up here, so an override of Unmatched gets its chance
    // before the error. Its answer is not checked against result at this point.
    if (std::optional<JavaValue> v = Unmatched(name, result, args)) return *v;
    throw JavaException(fmt::format("java.lang.NoSuchMethodError: no method with name='{}' signature='{}' in class L{};",
                                    name, JavaSignature(params, result), Slashed(className_)));
}

JavaValue JavaPeer::GetField(const std::string& name, JavaType type) const {
    auto it = fields_.find(name);
    if (it == fields_.end() || it->second.type() != type)
        throw JavaException(fmt::format("java.lang.NoSuchFieldError: no static field with name='{}' type='{}' in class L{};",
                                        name, JavaTypeCode(type), Slashed(className_)));
    return it->second;
}

// The handle shares ownership of the peer, so it keeps working after UnregisterClass or a
// replacement under the same name.
JavaClass::JavaClass(const std::string& name) : peer_(JavaBridge::FindClass(name)) {
    if (!peer_) throw JavaException("java.lang.ClassNotFoundException: " + name);
}

const std::string& JavaClass::name() const {
    static const std::string none;
    return peer_ ? peer_->className() : none;
}

JavaPeer& JavaClass::Peer() const {
    if (!peer_) throw JavaException("java.lang.NullPointerException: an empty class handle");
    return *peer_;
}

void JavaBridge::RegisterClass(std::shared_ptr<JavaPeer> classPeer) {
    std::lock_guard lock(State().mutex);
    // Copied first, because the move below empties classPeer. The pointer must not be null.
    std::string name = classPeer->className();
    State().classes[name] = std::move(classPeer);
}

void JavaBridge::UnregisterClass(const std::string& name) {
    std::lock_guard lock(State().mutex);
    State().classes.erase(name);
}

std::shared_ptr<JavaPeer> JavaBridge::FindClass(const std::string& name) {
    std::lock_guard lock(State().mutex);
    auto it = State().classes.find(name);
    return it == State().classes.end() ? nullptr : it->second;
}

void JavaBridge::SetPhonePlayer(bool value) {
    std::lock_guard lock(State().mutex);
    State().phonePlayer = value;
}

bool JavaBridge::IsPhonePlayer() {
    std::lock_guard lock(State().mutex);
    return State().phonePlayer;
}

void JavaBridge::SendMessage(std::string objectName, std::string method, std::string message) {
    std::lock_guard lock(State().mutex);
    State().queue.push_back(Message{std::move(objectName), std::move(method), std::move(message)});
}

size_t JavaBridge::PendingMessages() {
    std::lock_guard lock(State().mutex);
    return State().queue.size();
}

void JavaBridge::ClearMessages() {
    std::lock_guard lock(State().mutex);
    State().queue.clear();
}

void JavaBridge::AddReceiverFor(const std::string& typeName, const std::string& method, Receiver r) {
    std::lock_guard lock(State().mutex);
    State().receivers[{typeName, method}] = std::move(r);
}

size_t JavaBridge::DeliverMessages(Scene* scene) {
    std::deque<Message> batch;
    {
        std::lock_guard lock(State().mutex);
        // Swapping empties the queue in one short lock. The mutex must be free while receivers
        // run, since it is not recursive and a receiver may call SendMessage; what it sends lands
        // in the new queue.
        batch.swap(State().queue);
    }
    size_t delivered = 0;
    for (const Message& m : batch) {
        // With no scene, each message taken from the queue is logged as an error and dropped.
        GameObject* target = scene ? scene->Find(m.object) : nullptr;
        if (!target) {
            spdlog::error("message {} for \"{}\": no such active object", m.method, m.object);
            continue;
        }
        // Receivers are looked up per message: one may register or go while others run.
        bool received = false;
        // The first active component with a receiver for the method takes the message, and the
        // components after it do not see it.
        for (size_t i = 0; i < target->componentCount(); ++i) {
            Component* c = target->componentAt(i);
            if (!c || !c->isActiveAndEnabled()) continue;
            Receiver r;
            {
                std::lock_guard lock(State().mutex);
                auto it = State().receivers.find({c->TypeName(), m.method});
                // A copy, so that the call can run outside the lock and the function outlives a
                // replacement made during it.
                if (it != State().receivers.end()) r = it->second;
            }
            if (!r) continue;
            r(*c, m.text);
            received = true;
            break;
        }
        if (received) ++delivered;
        else spdlog::error("message {} for \"{}\": no receiver", m.method, m.object);
    }
    return delivered;
}

}  // namespace engine
