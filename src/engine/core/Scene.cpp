/*
 * Owns a tree of game objects and drives the life of their components. Creation, reparenting and
 * cloning all end in UpdateActiveInHierarchy, which fires Awake, OnEnable and OnDisable; a newly
 * enabled component then waits in pendingStart_ until RunPendingStarts calls Start and puts it in
 * the per-frame hook lists. Destruction is either deferred to FlushDestroys or queued at once, and
 * both ways meet in ProcessDestroyQueue. Since hooks may change the tree at any moment, loops that
 * call them hold ids or Refs, or index afresh, and test again after each call.
 */
#include "engine/core/Scene.h"

#include "engine/core/Check.h"
#include "engine/core/Log.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Not owned. The destructor clears it only after DestroyAll, so OnDestroy hooks can still reach
// the dying scene through Active().
Scene* g_activeScene = nullptr;

// Lists parents before their children. The result holds raw pointers, so it is valid only until an
// object in the subtree is freed.
void CollectPreorder(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (size_t i = 0; i < g->childCount(); ++i) CollectPreorder(g->child(i), out);
}
}  // namespace

Scene::Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {}

Scene::~Scene() {
    DestroyAll();
    if (g_activeScene == this) g_activeScene = nullptr;
}

Scene* Scene::Active() { return g_activeScene; }
void Scene::SetActive(Scene* scene) { g_activeScene = scene; }

// ---------------------------------------------------------------- creation

GameObject* Scene::NewObject(std::string name, GameObject* parent, bool active) {
    // A parent from another scene is logged and dropped, and the new object becomes a root here.
    if (parent && parent->scene_ != this) {
        spdlog::error("CreateGameObject: parent '{}' belongs to another scene", parent->name());
        parent = nullptr;
    }
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* g = owned.get();
    // Flag and parent are set before UpdateActiveInHierarchy, which derives the effective state
    // from both.
    g->activeSelf_ = active;
    g->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(owned));
    ++objectCount_;
    UpdateActiveInHierarchy(g);
    return g;
}

GameObject* Scene::CreateGameObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent, true);
}

GameObject* Scene::CreateInactiveGameObject(std::string name, GameObject* parent) {
    return NewObject(std::move(name), parent, false);
}

// ---------------------------------------------------------------- activation

void Scene::UpdateActiveInHierarchy(GameObject* g) {
    // An object is active when its own flag is set, it is not being destroyed and its parent is
    // active. An unchanged result ends the walk, because nothing below can then change either.
    // Otherwise this object's components get their hooks first and the children follow.
    bool should = g->activeSelf_ && !g->destroying_ && (g->parent_ ? g->parent_->activeInHierarchy_ : true);
    if (should == g->activeInHierarchy_) return;
    g->activeInHierarchy_ = should;
    ObjectId gid = g->Id();
    if (live_) {
        // Hooks may add or remove components and so reallocate the vector; the walk runs over a
        // snapshot of Refs, which read as null for those destroyed meanwhile.
        std::vector<Ref<Component>> comps;
        comps.reserve(g->components_.size());
        for (auto& c : g->components_) comps.emplace_back(c.get());
        for (auto& ref : comps) {
            // A hook may have flipped the object back, or destroyed it.
            if (Object::Resolve(gid) != g || g->activeInHierarchy_ != should) return;
            Component* c = ref.Get();
            if (!c) continue;
            if (should) {
                ActivateComponent(c);
            } else {
                // Coroutines stop before OnDisable runs. Disabling a single component through
                // OnEnabledChanged does not stop them; only deactivating its object or destroying
                // it does.
                coroutines_.StopAllOf(c->Id());
                DeactivateComponent(c);
            }
        }
    }
    // Children are snapshotted by id for the same reason. One that a hook moved to another parent
    // is skipped below, as Reparent has already updated it.
    std::vector<ObjectId> kids;
    kids.reserve(g->children_.size());
    for (auto& ch : g->children_) kids.push_back(ch->Id());
    for (ObjectId id : kids) {
        if (Object::Resolve(gid) != g || g->activeInHierarchy_ != should) return;
        auto* ch = static_cast<GameObject*>(Object::Resolve(id));
        if (ch && ch->parent_ == g) UpdateActiveInHierarchy(ch);
    }
}

// Brings a component up in the order Awake, then OnEnable. Awake runs once, even for a disabled
// component, as soon as its object is active; OnEnable runs on each change to enabled.
void Scene::ActivateComponent(Component* c) {
    if (!live_ || c->destroying_) return;
    GameObject* g = c->gameObject_;
    Ref<Component> self(c);
    if (!c->awoken_) {
        // Set before the call, so that an activation triggered from inside Awake does not run
        // Awake again.
        c->awoken_ = true;
        c->Awake();
        // Awake may have destroyed the component or deactivated its object. The Ref is tested
        // first, since g may be gone along with the component.
        if (!self || !g->activeInHierarchy_) return;
    }
    if (c->enabled_ && !c->enableCalled_) {
        c->enableCalled_ = true;
        // A component that has already started rejoins the frame lists at once. A new one waits
        // for Start, so its first Update cannot come before it.
        if (c->started_)
            AddBehaviour(c);
        else
            pendingStart_.emplace_back(c);
        c->OnEnable();
    }
}

// enableCalled_ pairs each OnDisable with an earlier OnEnable. A component disabled before its
// Start keeps its pendingStart_ entry; enabling it again adds a second one, which the started_
// test in RunPendingStarts skips.
void Scene::DeactivateComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    RemoveBehaviour(c);
    c->OnDisable();
}

// The componentAdded_ callback runs before activation, so it sees the component before Awake.
void Scene::OnComponentAttached(Component* c) {
    if (componentAdded_) componentAdded_(c);
    if (live_ && c->gameObject_->activeInHierarchy_) ActivateComponent(c);
}

void Scene::OnEnabledChanged(Component* c) {
    // On an inactive object nothing happens now; ActivateComponent reads the enabled flag when the
    // object becomes active.
    if (!live_ || !c->gameObject_->activeInHierarchy_ || c->destroying_) return;
    if (c->enabled_)
        ActivateComponent(c);
    else
        DeactivateComponent(c);
}

// ---------------------------------------------------------------- hierarchy

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject* g) {
    return g->parent_ ? g->parent_->children_ : roots_;
}

// Moves ownership of g from one sibling list to the end of another. A request that would cross
// scenes or make a cycle is logged and leaves the tree unchanged; the cycle test starts at
// newParent itself, so g cannot become its own parent either.
void Scene::Reparent(GameObject* g, GameObject* newParent, bool worldPositionStays) {
    if (g->parent_ == newParent) return;
    if (newParent && newParent->scene_ != this) {
        spdlog::error("SetParent: '{}' and '{}' are in different scenes", g->name(), newParent->name());
        return;
    }
    for (GameObject* p = newParent; p; p = p->parent_) {
        if (p == g) {
            spdlog::error("SetParent: '{}' cannot become a child of its own descendant", g->name());
            return;
        }
    }
    // The world pose depends on the parent chain, so it has to be read before the link changes.
    Vector3 worldPos = g->transform_->position();
    Quaternion worldRot = g->transform_->rotation();
    Vector3 worldScale = g->transform_->lossyScale();

    // SiblingsOf follows parent_, so this call gives the old list and the one after the assignment
    // gives the new list. In between, the local unique_ptr keeps g alive.
    auto& from = SiblingsOf(g);
    auto it = std::find_if(from.begin(), from.end(), [g](auto& p) { return p.get() == g; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    g->parent_ = newParent;
    SiblingsOf(g).push_back(std::move(owned));

    Transform* t = g->transform_;
    if (worldPositionStays) {
        t->SetPosition(worldPos);
        t->SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->transform_->lossyScale() : Vector3::One();
        // Local scale is world scale over the parent's, per axis: world 6 under a parent of 2
        // gives 3. A parent scale of 0 leaves the world value as it is, avoiding a division by
        // zero.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        t->SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    } else {
        // The local values are kept, but the world pose they lead to has changed with the parent.
        t->MarkChanged();
    }
    // Comes last because it may run hooks, which then see the finished link and pose.
    UpdateActiveInHierarchy(g);
}

int Scene::SiblingIndex(GameObject* g) {
    auto& sib = SiblingsOf(g);
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == g) return static_cast<int>(i);
    return 0;
}

// The index is the position in the final list and is clamped to it. With A, B, C, D, moving A to 2
// first leaves B, C, D and then inserts to give B, C, A, D.
void Scene::MoveSibling(GameObject* g, int index) {
    auto& sib = SiblingsOf(g);
    int cur = SiblingIndex(g);
    int target = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    if (cur == target) return;
    std::unique_ptr<GameObject> owned = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    sib.insert(sib.begin() + target, std::move(owned));
    g->transform_->MarkChanged();
}

// ---------------------------------------------------------------- tags

void Scene::TagAdded(GameObject* g) {
    // Untagged objects are kept out of the index, so a lookup for "Untagged" finds nothing.
    if (g->tag_ == "Untagged") return;
    tagIndex_[g->tag_].push_back(g);
}

// Looks up the list by the tag g has now, so it must run before the tag is changed.
void Scene::TagRemoved(GameObject* g) {
    if (g->tag_ == "Untagged") return;
    auto it = tagIndex_.find(g->tag_);
    if (it == tagIndex_.end()) return;
    auto& v = it->second;
    auto pos = std::find(v.begin(), v.end(), g);
    if (pos != v.end()) v.erase(pos);
}

// Inactive objects stay in the index and are filtered here, so activation changes need no index
// work. The result is the active object that was indexed earliest under the tag.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return nullptr;
    for (GameObject* g : it->second)
        if (g->activeInHierarchy_) return g;
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return out;
    for (GameObject* g : it->second)
        if (g->activeInHierarchy_) out.push_back(g);
    return out;
}

int Scene::CountWithTag(std::string_view tag) const {
    auto it = tagIndex_.find(tag);
    if (it == tagIndex_.end()) return 0;
    int n = 0;
    for (GameObject* g : it->second) n += g->activeInHierarchy_ ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- lookups

void Scene::VisitActive(const std::function<bool(GameObject*)>& visit) const {
    // Raw pointers wait on this stack, so a visitor must not destroy objects. The broadcasts below
    // therefore only collect during the visit and call hooks afterwards.
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (!g->activeInHierarchy_) continue;
        if (!visit(g)) return;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
}

GameObject* Scene::Find(std::string_view name) const {
    GameObject* found = nullptr;
    VisitActive([&](GameObject* g) {
        if (g->name_ == name) found = g;
        return found == nullptr;
    });
    return found;
}

GameObject* Scene::FindByPath(std::string_view path) const {
    // The path is resolved before activity is tested, so an inactive first match gives null even
    // if an active object shares its path.
    GameObject* g = FindByPathIncludingInactive(path);
    return g && g->activeInHierarchy_ ? g : nullptr;
}

GameObject* Scene::FindByPathIncludingInactive(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // An empty path, or one made of slashes only, names no object.
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        // Several roots may share a name. For "Level/Cup", a first "Level" without that descendant
        // is passed over and the next "Level" is tried.
        if (r->name_ != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* g = r->FindByRelativePath(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

// ---------------------------------------------------------------- instantiate

GameObject* Scene::CloneTree(const GameObject* src, GameObject* parent, CopyContext& cc,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    // Builds the bare structure only: objects, components and the source-to-copy map. Field values
    // wait until every original is cloned, because a reference may point to a part that has no
    // copy yet.
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, src->name_));
    GameObject* g = owned.get();
    g->tag_ = src->tag_;
    g->layer_ = src->layer_;
    g->activeSelf_ = src->activeSelf_;
    g->parent_ = parent;
    cc.map[src] = g;

    // Transform first, keeping its derived type.
    const Transform* st = src->transform_;
    // A new object already has a plain Transform in slot 0. A source with a registered derived
    // type gets that slot replaced, and transform_ must be pointed at the replacement because the
    // old one is freed.
    if (st->Type() && st->Type()->create && st->Type()->name != "Transform") {
        std::unique_ptr<Component> c = st->Type()->create();
        std::unique_ptr<Transform> t(static_cast<Transform*>(c.release()));
        t->gameObject_ = g;
        g->components_[0] = std::move(t);
        g->transform_ = static_cast<Transform*>(g->components_[0].get());
    }
    cc.map[st] = g->transform_;
    pairs.emplace_back(st, g->transform_);

    for (size_t i = 1; i < src->components_.size(); ++i) {
        const Component* sc = src->components_[i].get();
        const TypeInfo* ti = sc->Type();
        // Without a factory no copy can be made. Nothing enters the map either, so a copied
        // reference to this component still points to the original.
        if (!ti || !ti->create) {
            spdlog::error("Instantiate: component {} of '{}' is not registered and is not copied", sc->TypeName(),
                          src->name_);
            continue;
        }
        std::unique_ptr<Component> c = ti->create();
        // Added straight to the vector rather than through OnComponentAttached, so no callback or
        // hook runs on a half-built copy.
        c->gameObject_ = g;
        c->enabled_ = sc->enabled_;
        cc.map[sc] = c.get();
        pairs.emplace_back(sc, c.get());
        g->components_.push_back(std::move(c));
    }
    for (auto& ch : src->children_) {
        auto tmp = std::unique_ptr<GameObject>(CloneTree(ch.get(), g, cc, pairs));
        g->children_.push_back(std::move(tmp));
    }
    return owned.release();
}

GameObject* Scene::Instantiate(const GameObject* original, GameObject* parent) {
    return Instantiate(original, parent, false);
}

GameObject* Scene::Instantiate(const GameObject* original, GameObject* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    auto copies = InstantiateGroup({original}, parent);
    GameObject* root = copies.empty() ? nullptr : copies.front();
    if (root && (worldPositionStays || !root->parent_) && Object::Resolve(root->Id()) == root) {
        // This follows InstantiateGroup, which has already woken the copy, so its Awake and
        // OnEnable run before this pose is applied. Scale is left as the field copy set it.
        root->transform_->SetPosition(original->transform_->position());
        root->transform_->SetRotation(original->transform_->rotation());
    }
    return root && Object::Resolve(root->Id()) == root ? root : nullptr;
}

std::vector<GameObject*> Scene::InstantiateGroup(const std::vector<const GameObject*>& originals,
                                                 GameObject* parent) {
    if (parent && parent->scene_ != this) {
        spdlog::error("Instantiate: parent '{}' belongs to another scene", parent->name());
        parent = nullptr;
    }
    // One map serves the whole group, so a reference from one original to another becomes a
    // reference between their copies. References to objects outside the group are kept.
    CopyContext cc;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::vector<std::unique_ptr<GameObject>> owned;
    for (const GameObject* o : originals)
        if (o) owned.emplace_back(CloneTree(o, parent, cc, pairs));

    // OnCopiedFrom runs right after a component's own fields are copied. Components later in the
    // list do not have their values yet, so it should not read them through references.
    for (auto& [src, dst] : pairs) {
        if (const TypeInfo* ti = src->Type())
            for (const FieldInfo* f : ti->AllFields()) f->copy(*dst, *src, cc);
        dst->OnCopiedFrom(*src);
    }

    std::vector<GameObject*> roots;
    for (auto& r : owned) {
        std::vector<GameObject*> nodes;
        CollectPreorder(r.get(), nodes);
        for (GameObject* n : nodes) {
            n->scene_ = this;
            // Starts as false so that the final UpdateActiveInHierarchy sees a change and runs the
            // hooks.
            n->activeInHierarchy_ = false;
            TagAdded(n);
            ++objectCount_;
        }
        roots.push_back(r.get());
        (parent ? parent->children_ : roots_).push_back(std::move(r));
    }
    if (componentAdded_)
        for (auto& [src, dst] : pairs) componentAdded_(dst);
    // Wake the copies only now that every field and reference is in place.
    std::vector<ObjectId> ids;
    // Waking one copy may destroy another, so each is looked up again by id before its turn.
    for (GameObject* r : roots) ids.push_back(r->Id());
    for (ObjectId id : ids)
        if (auto* r = static_cast<GameObject*>(Object::Resolve(id))) UpdateActiveInHierarchy(r);
    return roots;
}

// ---------------------------------------------------------------- destroy

void Scene::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying_) return;
    CUPDROP_CHECK_OR_RETURN(obj->scene_ == this, "Destroy of an object of another scene");
    // The flag is set at once, even with a delay, but the object lives on until FlushDestroys
    // reaches it. At time 10 a delay of 2.5 is due at 12.5, and a negative delay counts as 0.
    obj->pendingDestroy_ = true;
    pendingDestroy_.push_back({obj->Id(), false, Time::timeAsDouble() + std::max(0.0f, delay)});
}

void Scene::Destroy(Component* c, float delay) {
    if (!c || c->destroying_) return;
    CUPDROP_CHECK_OR_RETURN(c->gameObject_ && c->gameObject_->scene_ == this, "Destroy of a component of another scene");
    pendingDestroy_.push_back({c->Id(), true, Time::timeAsDouble() + std::max(0.0f, delay)});
}

void Scene::DestroyImmediate(GameObject* obj) {
    if (!obj || obj->destroying_ || obj->scene_ != this) return;
    // Called from inside a destroy hook, this only queues: the object still exists on return and
    // goes when the running destruction is finished.
    destroyQueue_.push_back(obj->Id());
    ProcessDestroyQueue();
}

void Scene::DestroyImmediate(Component* c) {
    if (!c || c->destroying_) return;
    // An object keeps its Transform for life. Deferred destroys end up here too, so one aimed at a
    // Transform is refused when it is flushed.
    if (c == c->gameObject_->transform_) {
        spdlog::error("Cannot destroy the Transform of '{}'", c->gameObject_->name());
        return;
    }
    destroyQueue_.push_back(c->Id());
    ProcessDestroyQueue();
}

void Scene::ProcessDestroyQueue() {
    // Destroys asked for by OnDisable / OnDestroy hooks run right after the
    // current one, never in the middle of it.
    if (destroyDepth_ > 0) return;
    ++destroyDepth_;
    while (!destroyQueue_.empty()) {
        // Removed before the work starts, since hooks may append to the queue. An id queued twice
        // no longer resolves the second time and is skipped.
        ObjectId id = destroyQueue_.front();
        destroyQueue_.erase(destroyQueue_.begin());
        Object* o = Object::Resolve(id);
        if (!o) continue;
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            if (!g->destroying_) DestroySubtreeNow(g);
        } else if (auto* comp = dynamic_cast<Component*>(o)) {
            DestroyComponentNow(comp);
        }
    }
    --destroyDepth_;
}

// Works in passes over the subtree: mark everything, disable everything, call OnDestroy, then
// unlink and free. By the first OnDestroy, all the active components present have had OnDisable,
// and no object has been freed yet.
void Scene::DestroySubtreeNow(GameObject* g) {
    std::vector<GameObject*> nodes;
    CollectPreorder(g, nodes);
    // Marked before any hook runs, so that a hook cannot reactivate part of the subtree:
    // UpdateActiveInHierarchy treats a destroying object as inactive.
    for (GameObject* n : nodes) n->destroying_ = true;

    if (live_) {
        for (GameObject* n : nodes) {
            if (!n->activeInHierarchy_) continue;
            // Indexed with a fresh size on each step because a hook may add components and
            // reallocate the vector.
            for (size_t i = 0; i < n->components_.size(); ++i) {
                Component* c = n->components_[i].get();
                coroutines_.StopAllOf(c->Id());
                DeactivateComponent(c);
            }
            n->activeInHierarchy_ = false;
        }
        for (GameObject* n : nodes) {
            for (size_t i = 0; i < n->components_.size(); ++i) {
                Component* c = n->components_[i].get();
                if (c->destroying_) continue;
                c->destroying_ = true;
                // Components that did not get Awake, such as those on objects that were inactive
                // throughout, get no OnDestroy.
                if (c->awoken_) c->OnDestroy();
            }
        }
    }
    // Hooks may have added children; take stock again.
    nodes.clear();
    CollectPreorder(g, nodes);
    for (GameObject* n : nodes) {
        n->destroying_ = true;
        n->activeInHierarchy_ = false;
        TagRemoved(n);
        --objectCount_;
        for (auto& c : n->components_) {
            c->destroying_ = true;
            coroutines_.StopAllOf(c->Id());
            RemoveBehaviour(c.get());
        }
    }
    auto& sib = SiblingsOf(g);
    auto it = std::find_if(sib.begin(), sib.end(), [g](auto& p) { return p.get() == g; });
    if (it != sib.end()) {
        // Taken out of the list before it is freed, so destructors run when the sibling list no
        // longer holds the object.
        std::unique_ptr<GameObject> owned = std::move(*it);
        sib.erase(it);
        owned.reset();
    }
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    GameObject* g = c->gameObject_;
    coroutines_.StopAllOf(c->Id());
    if (live_) DeactivateComponent(c);
    // Set after OnDisable and before OnDestroy, which blocks a second destruction or an activation
    // from inside OnDestroy.
    c->destroying_ = true;
    if (live_ && c->awoken_) c->OnDestroy();
    RemoveBehaviour(c);
    // Searched only now, because the hooks above may have shifted the component's position.
    auto it = std::find_if(g->components_.begin(), g->components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != g->components_.end()) g->components_.erase(it);
}

void Scene::DestroyAll() {
    // Takes roots from the back and looks at the list again each time, so roots created by a hook
    // are destroyed too.
    while (!roots_.empty()) {
        GameObject* r = roots_.back().get();
        DestroyImmediate(r);
        // A root that could not be destroyed (should not happen) must not loop forever.
        if (!roots_.empty() && roots_.back().get() == r) roots_.pop_back();
    }
    pendingDestroy_.clear();
    pendingStart_.clear();
}

void Scene::FlushDestroys() {
    if (pendingDestroy_.empty()) return;
    double now = Time::timeAsDouble();
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    // Split before anything is destroyed. A Destroy called from a hook here lands in
    // pendingDestroy_ and waits for the next flush, even with no delay. Due entries go in the
    // order they were requested, not by due time.
    for (auto& p : pendingDestroy_) (p.dueTime <= now ? due : later).push_back(p);
    pendingDestroy_ = std::move(later);
    for (auto& p : due) {
        Object* o = Object::Resolve(p.id);
        if (!o) continue;
        // Destroy let only this scene's objects in; one that left it since is a fault.
        if (p.isComponent) {
            auto* c = static_cast<Component*>(o);
            if (!CUPDROP_CHECK(c->gameObject_ && c->gameObject_->scene_ == this, "a deferred destroy outside its scene"))
                continue;
            DestroyImmediate(c);
        } else {
            auto* g = static_cast<GameObject*>(o);
            if (!CUPDROP_CHECK(g->scene_ == this, "a deferred destroy outside its scene")) continue;
            DestroyImmediate(g);
        }
    }
}

// ---------------------------------------------------------------- per-frame hooks

namespace {
constexpr uint8_t kHookBits[3] = {1, 2, 4};  // matches Component::kHook* in list order
}

// hookSlot_ holds the component's index in each list, or a negative value when absent. Lists it is
// already in are skipped, so calling this twice adds no second entry.
void Scene::AddBehaviour(Component* c) {
    for (int k = 0; k < kHookLists; ++k) {
        if (c->hookSlot_[k] >= 0 || !(c->hooks_ & kHookBits[k])) continue;
        c->hookSlot_[k] = static_cast<int32_t>(hookLists_[k].size());
        hookLists_[k].push_back({c, false});
    }
}

// Drops the scene's frame-list entries and coroutines for c without calling any hook. Entries in
// pendingStart_ are Refs and go null by themselves.
void Scene::ForgetComponent(Component* c) {
    coroutines_.StopAllOf(c->Id());
    RemoveBehaviour(c);
}

void Scene::RemoveBehaviour(Component* c) {
    for (int k = 0; k < kHookLists; ++k) {
        if (c->hookSlot_[k] < 0) continue;
        // Emptied rather than erased, so the slots stored in other components, and a pass now
        // running over the list, keep their indices.
        hookLists_[k][c->hookSlot_[k]].component = nullptr;
        c->hookSlot_[k] = -1;
        // Compacted at the start of the next pass: removing many components
        // (a level being destroyed) stays linear.
        needsCompact_[k] = true;
    }
}

// Closes the gaps while keeping the order and rewrites the stored slots: A, null, B becomes A, B,
// and B's slot goes from 2 to 1. It must not run during a pass, whose index would then skip
// entries.
void Scene::CompactHookList(int k) {
    if (!needsCompact_[k]) return;
    auto& list = hookLists_[k];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        Component* c = list[r].component;
        if (!c) continue;
        c->hookSlot_[k] = static_cast<int32_t>(w);
        list[w++] = list[r];
    }
    list.resize(w);
    needsCompact_[k] = false;
}

template <class F>
void Scene::RunHook(int k, F&& call) {
    auto& list = hookLists_[k];
    // A hook may start a nested pass over the same list, so only the outermost pass compacts.
    if (iterating_[k] == 0) CompactHookList(k);
    ++iterating_[k];
    // Components that join during the pass wait for the next one.
    const size_t n = list.size();
    // Entries are reached by index each time, because a call may append to the list and move its
    // storage.
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].component;
        if (!c) continue;
        call(c);
        // Once a component is known to override the hook, the check below is skipped in later
        // passes.
        if (list[i].overrides) continue;
        // After the first call: the base hook clears its bit, so a component
        // that does not override it leaves the list. The slot still holding c
        // means c is alive.
        if (list[i].component == c) {
            if (c->hooks_ & kHookBits[k]) {
                list[i].overrides = true;
            } else {
                list[i].component = nullptr;
                c->hookSlot_[k] = -1;
                needsCompact_[k] = true;
            }
        }
    }
    --iterating_[k];
}

size_t Scene::CallsPending(FrameHook hook) const {
    const auto& list = hookLists_[static_cast<int>(hook)];
    // Emptied entries remain until the next compaction, so the list size alone would count too
    // many.
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const HookEntry& e) { return e.component != nullptr; }));
}

void Scene::RunPendingStarts() {
    if (!live_) return;
    // Components created by a Start start in the same call; a bound on the
    // rounds stops a Start that keeps creating components from looping forever.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        std::vector<Ref<Component>> waiting;
        bool ranAny = false;
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_) continue;
            // Not active at the moment, so it goes back in the queue until a later call finds it
            // active.
            if (!c->isActiveAndEnabled()) {
                waiting.push_back(ref);
                continue;
            }
            // Set before Start, so a component that disables and re-enables itself inside Start
            // rejoins the frame lists instead of queueing for another Start.
            c->started_ = true;
            ranAny = true;
            Ref<Component> self(c);
            c->Start();
            if (self && c->enableCalled_) AddBehaviour(c);
        }
        // Put in front, so older components keep their place ahead of those queued during this
        // round. If nothing started, the loop ends, as another round would find the same waiting
        // entries.
        pendingStart_.insert(pendingStart_.begin(), waiting.begin(), waiting.end());
        if (!ranAny) break;
    }
}

void Scene::RunFixedUpdate() {
    if (!live_) return;
    RunHook(0, [](Component* c) { c->FixedUpdate(); });
}

void Scene::RunUpdate() {
    if (!live_) return;
    RunHook(1, [](Component* c) { c->Update(); });
}

void Scene::RunLateUpdate() {
    if (!live_) return;
    RunHook(2, [](Component* c) { c->LateUpdate(); });
}

void Scene::RunCoroutines() {
    if (!live_) return;
    coroutines_.ResumeFrame(Time::timeAsDouble(), Time::realtimeAsDouble());
}

void Scene::BroadcastApplicationPause(bool paused) {
    // Gathered as Refs before any call, since a pause hook may destroy other components. Disabled
    // components are included too, provided they have had Awake and their object is active.
    std::vector<Ref<Component>> all;
    VisitActive([&](GameObject* g) {
        for (auto& c : g->components_)
            if (c->awoken_) all.emplace_back(c.get());
        return true;
    });
    for (auto& r : all)
        if (Component* c = r.Get()) c->OnApplicationPause(paused);
}

void Scene::BroadcastApplicationQuit() {
    std::vector<Ref<Component>> all;
    VisitActive([&](GameObject* g) {
        for (auto& c : g->components_)
            if (c->awoken_) all.emplace_back(c.get());
        return true;
    });
    // Each Ref is resolved just before its call, so a component destroyed by an earlier quit hook
    // is skipped.
    for (auto& r : all)
        if (Component* c = r.Get()) c->OnApplicationQuit();
}

}  // namespace engine
