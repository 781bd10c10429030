/*
 * Links a component to its scene by way of its owning object. Enabled changes are passed to that
 * scene, and sequences run in the scene's runner under this component's id, which is how they are
 * stopped together.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
Scene* Component::scene() const { return gameObject_ ? gameObject_->scene() : nullptr; }

void Component::SetEnabled(bool value) {
    // Setting the same value again returns here, so the scene hears of real changes only.
    if (enabled_ == value) return;
    enabled_ = value;
    if (Scene* s = scene()) s->OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroying_;
}

CoroutineHandle Component::StartCoroutine(Coroutine co) {
    Scene* s = scene();
    // A non-null scene implies gameObject_ is set, so it can be dereferenced here. enabled_ is not
    // tested: a disabled component on an active object may still start sequences.
    if (!s || !gameObject_->activeInHierarchy() || destroying_) {
        spdlog::error("Coroutine couldn't be started because the game object '{}' is inactive",
                      gameObject_ ? gameObject_->name() : std::string("?"));
        return {};
    }
    return s->coroutines().Start(Id(), std::move(co));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    if (Scene* s = scene()) s->coroutines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (Scene* s = scene()) s->coroutines().StopAllOf(Id());
}

std::string Component::ToString() const {
    return (gameObject_ ? gameObject_->name() : std::string()) + " (" + TypeName() + ")";
}

}  // namespace engine
