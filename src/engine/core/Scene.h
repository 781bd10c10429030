// Scene: owns its root objects and runs the component hooks. A live scene is
// the one being played; a scene that is not live only stores templates
// (loaded prefabs), whose components never wake.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"

namespace engine {

struct CopyContext;

class Scene {
public:
    explicit Scene(std::string name = "Main", bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isLive() const { return live_; }

    // The scene that name, tag and type lookups without a scene refer to.
    static Scene* Active();
    static void SetActive(Scene* scene);

    // Creates an object (active) at the root or under a parent of this scene.
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Creates an object that is inactive from the start (no hooks run yet).
    GameObject* CreateInactiveGameObject(std::string name, GameObject* parent = nullptr);

    size_t rootCount() const { return roots_.size(); }
    GameObject* root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }

    // Lookups; all of them see active objects only.
    GameObject* Find(std::string_view name) const;
    // "/Canvas/Top/txt_coin": every step must be active.
    GameObject* FindByPath(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Indexed: costs the number of objects carrying the tag, not the scene size.
    int CountWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        VisitActive([&](GameObject* g) {
            if (!found) found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        VisitActive([&](GameObject* g) {
            for (T* c : g->GetComponents<T>()) out.push_back(c);
            return true;
        });
        return out;
    }
    // Any object, active or not, by path (the prefab loader and tools need this).
    GameObject* FindByPathIncludingInactive(std::string_view path) const;

    // Copies a template (of any scene) under parent in this scene. Reflected
    // fields are copied; references into the copied subtree point at the copy.
    GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject* original, GameObject* parent, bool worldPositionStays);
    // Copies several trees at once, so references between them point at the
    // copies too (how a whole scene file is brought in). All go under parent.
    std::vector<GameObject*> InstantiateGroup(const std::vector<const GameObject*>& originals, GameObject* parent);

    // Marks for destruction at the end of the frame, or `delay` seconds of game time later.
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* c, float delay = 0);
    // Destroys at once, subtree included.
    void DestroyImmediate(GameObject* obj);
    void DestroyImmediate(Component* c);
    void DestroyAll();

    // Frame phases, called by the frame loop in order.
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunCoroutines();
    // Deferred destroys whose time has come; at the end of the frame.
    void FlushDestroys();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    CoroutineRunner& coroutines() { return coroutines_; }

    // Called on every component add (used by systems that track component types,
    // such as physics and drawing).
    using ComponentHook = std::function<void(Component*)>;
    void SetComponentAddedHook(ComponentHook hook) { componentAdded_ = std::move(hook); }

    size_t objectCount() const { return objectCount_; }

    // Components the next pass of a per-frame hook will call: the started,
    // active and enabled ones that override it (or have not run it yet).
    enum class FrameHook { FixedUpdate, Update, LateUpdate };
    size_t CallsPending(FrameHook hook) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    GameObject* NewObject(std::string name, GameObject* parent, bool active);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* g);
    void Reparent(GameObject* g, GameObject* newParent, bool worldPositionStays);
    int SiblingIndex(GameObject* g);
    void MoveSibling(GameObject* g, int index);

    // Activation propagation.
    void UpdateActiveInHierarchy(GameObject* g);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void OnComponentAttached(Component* c);
    void OnEnabledChanged(Component* c);

    void TagAdded(GameObject* g);
    void TagRemoved(GameObject* g);

    // A started, active and enabled component sits on the list of each hook it
    // overrides, so a frame only touches components with work to do.
    void AddBehaviour(Component* c);
    // Takes a component off every list before it is dropped without hooks.
    void ForgetComponent(Component* c);
    void RemoveBehaviour(Component* c);
    template <class F>
    void RunHook(int list, F&& call);
    void CompactHookList(int list);

    void ProcessDestroyQueue();
    void DestroySubtreeNow(GameObject* g);
    void DestroyComponentNow(Component* c);
    GameObject* CloneTree(const GameObject* src, GameObject* parent, CopyContext& cc,
                          std::vector<std::pair<const Component*, Component*>>& pairs);

    // Visits active objects depth first; the visitor returns false to stop.
    void VisitActive(const std::function<bool(GameObject*)>& visit) const;

    std::string name_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    size_t objectCount_ = 0;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> tagIndex_;

    static constexpr int kHookLists = 3;  // FixedUpdate, Update, LateUpdate
    struct HookEntry {
        Component* component;
        bool overrides;  // seen to override the hook (its base version never ran)
    };
    std::vector<HookEntry> hookLists_[kHookLists];  // null slots are compacted later
    int iterating_[kHookLists] = {};
    bool needsCompact_[kHookLists] = {};
    std::vector<Ref<Component>> pendingStart_;

    struct PendingDestroy {
        ObjectId id;
        bool isComponent;
        double dueTime;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<ObjectId> destroyQueue_;
    int destroyDepth_ = 0;

    CoroutineRunner coroutines_;
    ComponentHook componentAdded_;
};

}  // namespace engine
