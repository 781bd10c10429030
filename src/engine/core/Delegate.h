// Delegate<Args...>: a callback bound to (object, member function).
// Two delegates are equal when both parts match, so a caller can build a new
// delegate for the same object and method to remove one added earlier.
// A delegate whose target scene object has been destroyed is skipped.
//
// Event<Args...>: a multicast list of delegates, called in order of addition.
#pragma once

#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Logs the exception being handled as "<what> failed: <message>". For the
// callbacks of player input and timed sequences, where one fault must cost
// that callback only, never the game.
void ReportCallbackFailure(const char* what) noexcept;

// Runs fn(); an exception it throws is reported and goes no further.
template <class F>
bool RunGuarded(const char* what, F&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (...) {
        ReportCallbackFailure(what);
        return false;
    }
}

template <class... Args>
class Delegate {
public:
    Delegate() = default;

    // Binds a member function of an object. Scene objects (anything derived
    // from Object) are tracked by id; plain objects must outlive the delegate.
    template <class C, class M>
    static Delegate Bind(C* target, M C::*method) {
        static_assert(std::is_member_function_pointer_v<M C::*>);
        Delegate d;
        d.SetTarget(target);
        auto mfp = method;
        static_assert(sizeof(mfp) <= sizeof(d.method_));
        std::memcpy(d.method_, &mfp, sizeof(mfp));
        d.methodType_ = &TypeTag<C, decltype(mfp)>::tag;
        d.invoke_ = [](void* obj, const Delegate& self, Args... args) {
            decltype(mfp) m;
            std::memcpy(&m, self.method_, sizeof(m));
            (static_cast<C*>(obj)->*m)(std::forward<Args>(args)...);
        };
        return d;
    }

    // Binds a free-standing function object, optionally owned by a scene object
    // (skipped once that object is gone). Such delegates equal only their copies.
    template <class F>
    static Delegate Lambda(F&& fn, const Object* owner = nullptr) {
        Delegate d;
        if (owner) {
            d.ownerId_ = owner->Id();
            d.tracked_ = true;
        }
        d.fn_ = std::make_shared<std::function<void(Args...)>>(std::forward<F>(fn));
        d.invoke_ = [](void*, const Delegate& self, Args... args) { (*self.fn_)(std::forward<Args>(args)...); };
        return d;
    }

    bool IsSet() const { return invoke_ != nullptr; }
    explicit operator bool() const { return IsSet(); }

    // False once the target (or owner) scene object has been destroyed.
    bool IsAlive() const {
        if (!invoke_) return false;
        if (tracked_) return Object::Resolve(ownerId_) != nullptr;
        return true;
    }

    // Calls the target; does nothing when it is gone. Returns whether it ran.
    bool operator()(Args... args) const {
        if (!IsAlive()) return false;
        void* obj = target_;
        if (tracked_ && !fn_) obj = TargetFromId();
        invoke_(obj, *this, std::forward<Args>(args)...);
        return true;
    }

    bool operator==(const Delegate& o) const {
        if (fn_ || o.fn_) return fn_ == o.fn_;
        if (!invoke_ || !o.invoke_) return invoke_ == o.invoke_;
        return target_ == o.target_ && ownerId_ == o.ownerId_ && methodType_ == o.methodType_ &&
               std::memcmp(method_, o.method_, sizeof(method_)) == 0;
    }

private:
    template <class C, class M>
    struct TypeTag {
        static constexpr char tag = 0;
    };

    template <class C>
    void SetTarget(C* target) {
        target_ = static_cast<void*>(target);
        if constexpr (std::is_base_of_v<Object, C>) {
            if (target) {
                ownerId_ = static_cast<const Object*>(target)->Id();
                tracked_ = true;
                // Adjustment from Object* back to C* for the call.
                adjust_ = [](Object* o) -> void* { return static_cast<C*>(o); };
            }
        }
    }

    void* TargetFromId() const {
        Object* o = Object::Resolve(ownerId_);
        return o ? adjust_(o) : nullptr;
    }

    using Invoke = void (*)(void*, const Delegate&, Args...);
    void* target_ = nullptr;
    ObjectId ownerId_;
    bool tracked_ = false;
    void* (*adjust_)(Object*) = nullptr;
    alignas(std::max_align_t) unsigned char method_[2 * sizeof(void*)] = {};
    const void* methodType_ = nullptr;
    Invoke invoke_ = nullptr;
    std::shared_ptr<std::function<void(Args...)>> fn_;
};

template <class... Args>
class Event {
public:
    using DelegateType = Delegate<Args...>;

    void Add(const DelegateType& d) {
        if (d.IsSet()) list_.push_back(d);
    }
    template <class C, class M>
    void Add(C* target, M C::*method) {
        Add(DelegateType::Bind(target, method));
    }
    template <class F>
    void AddListener(F&& fn, const Object* owner = nullptr) {
        Add(DelegateType::Lambda(std::forward<F>(fn), owner));
    }

    // Removes the last equal entry, as multicast removal usually does.
    void Remove(const DelegateType& d) {
        for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
            if (*it == d) {
                list_.erase(std::next(it).base());
                return;
            }
        }
    }
    template <class C, class M>
    void Remove(C* target, M C::*method) {
        Remove(DelegateType::Bind(target, method));
    }

    void Clear() { list_.clear(); }
    size_t Count() const { return list_.size(); }
    bool Contains(const DelegateType& d) const {
        for (auto& e : list_)
            if (e == d) return true;
        return false;
    }

    // Calls every live delegate in order. Changes made by a callee take effect
    // at the next invocation.
    void Invoke(Args... args) const {
        if (list_.empty()) return;
        auto snapshot = list_;
        for (auto& d : snapshot) d(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }
    // As Invoke, but a callee that throws is reported and the others still run.
    void InvokeGuarded(const char* what, Args... args) const {
        if (list_.empty()) return;
        auto snapshot = list_;
        for (auto& d : snapshot) RunGuarded(what, [&] { d(args...); });
    }

private:
    std::vector<DelegateType> list_;
};

}  // namespace engine
