// Ref<T>: a checked handle to a scene object or component. It reads as null
// once its target has been destroyed, so it is safe to keep across frames.
#pragma once

#include <type_traits>

#include "engine/core/Check.h"
#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : id_(o.Id()) {}

    T* Get() const {
        Object* o = Object::Resolve(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    // Dereferencing a null or destroyed handle is a fault of the caller, who
    // must test it first: a debug build stops there, a release build logs it.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // Two handles are equal when they were made from the same object, even
    // after it is gone; compare Get() to ask about liveness.
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* Checked() const {
        T* p = Get();
        if (!p) [[unlikely]]
            CheckFailed("a null or destroyed Ref is dereferenced", __FILE__, __LINE__);
        return p;
    }

    ObjectId id_;
};

}  // namespace engine
