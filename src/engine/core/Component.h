// Component: behaviour attached to a GameObject. The scene calls the hooks:
//   Awake       once, when its object is first active in the hierarchy
//   OnEnable    after Awake, and each time it becomes active and enabled
//   Start       once, before its first FixedUpdate or Update
//   FixedUpdate every physics step; Update / LateUpdate every frame
//   OnDisable   each time it stops being active and enabled (also before destroy)
//   OnDestroy   just before it goes (only if Awake ran)
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
struct TypeInfo;
template <class T>
class TypeBuilder;

// Declares the type hooks a component class needs for the registry and reflection.
#define CUPDROP_COMPONENT(ClassName)                                                  \
public:                                                                               \
    static constexpr const char* kTypeName = #ClassName;                              \
    static const ::engine::TypeInfo*& StaticTypeSlot() {                              \
        static const ::engine::TypeInfo* slot = nullptr;                              \
        return slot;                                                                  \
    }                                                                                 \
    const ::engine::TypeInfo* Type() const override { return StaticTypeSlot(); }      \
    const char* TypeName() const override { return kTypeName; }                       \
                                                                                      \
private:

class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    Scene* scene() const;

    // Per-component switch; a disabled component gets no per-frame hooks.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Type information from the registry (null for unregistered types).
    virtual const TypeInfo* Type() const { return nullptr; }
    virtual const char* TypeName() const { return "Component"; }

    // Timed sequences. Every sequence of a component ends when its object is
    // deactivated or destroyed.
    CoroutineHandle StartCoroutine(Coroutine co);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // Short text for logs: "name (Type)".
    std::string ToString() const;

    // Hooks. The defaults clear the component's bit for that hook so the scene
    // stops calling it; overriding them keeps it on the lists.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { hooks_ &= ~kHookFixedUpdate; }
    virtual void Update() { hooks_ &= ~kHookUpdate; }
    virtual void LateUpdate() { hooks_ &= ~kHookLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

    // Called on the copy after Instantiate copied the reflected fields, before
    // the copy wakes; for state that is not a reflected field.
    virtual void OnCopiedFrom(const Component& source) { (void)source; }

protected:
    static constexpr uint8_t kHookFixedUpdate = 1;
    static constexpr uint8_t kHookUpdate = 2;
    static constexpr uint8_t kHookLateUpdate = 4;

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool started_ = false;
    bool destroying_ = false;
    uint8_t hooks_ = kHookFixedUpdate | kHookUpdate | kHookLateUpdate;
    int32_t hookSlot_[3] = {-1, -1, -1};  // slots in the scene's per-hook lists
};

}  // namespace engine
