/*
 * Implements scene tree nodes that report their changes to the scene they belong to. Tag, active
 * state and component changes each call into the scene when there is one, so its own records can
 * follow. Searches go down through the children, while a full path is built by climbing the
 * parents. The transform is held both as the first owned component and as a raw pointer, and the
 * two must change together.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : name_(std::move(name)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// Children and components go with their unique_ptrs; the scene has already
// run their hooks and taken them off its lists.
GameObject::~GameObject() {
    children_.clear();
    // Components in reverse order, the transform last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    // TagRemoved runs while the old tag is still readable here, and TagAdded once the new one is
    // in place.
    if (scene_) scene_->TagRemoved(this);
    tag_ = std::move(tag);
    if (scene_) scene_->TagAdded(this);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (scene_) scene_->UpdateActiveInHierarchy(this);
}

GameObject* GameObject::FindChild(std::string_view n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

// An empty path gives this object. Empty parts and "." are skipped, so "a//./b" means a, then b; a
// missing name ends the walk with null.
GameObject* GameObject::FindByRelativePath(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") cur = cur->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p;
    for (const GameObject* g = this; g; g = g->parent_) p = "/" + g->name_ + p;
    return p;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (scene_) scene_->OnComponentAttached(raw);
    return raw;
}

Transform* GameObject::SwapTransform(std::unique_ptr<Transform> t) {
    // The old transform may sit on the scene's lists; it must leave them before it goes.
    if (scene_) scene_->ForgetComponent(transform_);
    Transform* raw = t.get();
    raw->gameObject_ = this;
    // The pose must be copied before components_[0] is assigned, which destroys the old transform.
    raw->CopyLocalPoseFrom(*transform_);
    components_[0] = std::move(t);
    transform_ = raw;
    return raw;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Scene* s = Scene::Active();
    if (!s) return nullptr;
    if (!nameOrPath.empty() && nameOrPath.front() == '/') return s->FindByPath(nameOrPath);
    return s->Find(nameOrPath);
}

}  // namespace engine
