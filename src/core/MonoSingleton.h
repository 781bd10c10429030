// MonoSingleton<T>: base of scene components that anything can reach through
// T::Instance() (GameManager, PlayerData, ResourceManager, HintUI, ResourceUI).
// T derives from MonoSingleton<T> and declares CUPDROP_COMPONENT(T).
//
// The instance is held as a checked handle, so once its object is destroyed
// (a scene change, say) the next Instance() looks for the new one. Lookup:
//   1. the held instance, while it is alive;
//   2. else the first active T in the active scene;
//   3. else, when an object named "Game Manager" exists, a new child of it
//      named after T, carrying a T;
//   then Init() on whatever is now held. Null when none of these applies.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        if (T* held = m_Instance.Get()) return held;

        engine::Scene* scene = engine::Scene::Active();
        if (scene) {
            if (T* found = scene->template FindObjectOfType<T>()) m_Instance = found;
            if (!m_Instance) {
                if (engine::GameObject* parent = scene->Find(kGameManagerName)) {
                    engine::GameObject* holder = scene->CreateGameObject(ClassName(), parent);
                    // Its Awake already took the role and ran Init once; Init runs again below.
                    m_Instance = holder->AddComponent<T>();
                }
            }
        }
        if (T* held = m_Instance.Get()) held->Init();
        return m_Instance.Get();
    }

    // Empty; runs when a component takes the instance role and on every lookup
    // that had to find or create the instance.
    virtual void Init() {}

    // The creation hook: the first T to wake takes the instance role when it is
    // free. Final so no subclass can skip it; subclasses put their own creation
    // work in OnAwake, which runs right after.
    void Awake() final {
        if (!m_Instance) {
            m_Instance = static_cast<T*>(this);
            Init();
        }
        OnAwake();
    }

    // Clears the role so nothing reaches a component that is about to go.
    // Subclasses use OnQuit for their own quit work.
    void OnApplicationQuit() final {
        m_Instance.Reset();
        OnQuit();
    }

    static constexpr const char* kGameManagerName = "Game Manager";

protected:
    MonoSingleton() = default;

    virtual void OnAwake() {}
    virtual void OnQuit() {}

    static inline engine::Ref<T> m_Instance;

private:
    static std::string ClassName() {
        static_assert(requires { T::kTypeName; }, "a MonoSingleton class declares CUPDROP_COMPONENT(ClassName)");
        return T::kTypeName;
    }
};
