/*
 * Owns the running scene's world and drives it from the frame loop: sync, step, write back, then
 * callbacks. Pointer samples go to PhysicsPointer, and without a world every stage does nothing.
 */
#include "engine/physics/PhysicsSystem.h"

namespace engine {

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : settings_(settings) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::BeforePhysicsStep() {
    if (world_) world_->SyncBeforeStep();
}

void PhysicsSystem::PhysicsStep(float dt) {
    if (world_) world_->Step(dt);
}

void PhysicsSystem::AfterPhysicsStep() {
    if (!world_) return;
    world_->SyncAfterStep();
    world_->DispatchCallbacks();
}

void PhysicsSystem::PointerEvents() {
    if (!pointerSource_ || !world_) return;
    PhysicsPointerSample s;
    if (!pointerSource_(s)) {
        // No pointer counts as not held, so a press in progress gets its release.
        pointer_.Process(false, s.rayOrigin, s.rayDirection);
        return;
    }
    pointer_.Process(s.held, s.rayOrigin, s.rayDirection, s.blocked);
}

void PhysicsSystem::SceneChanged(Scene* scene) {
    // Settings are read and the press released while the old world still exists; the new world is
    // built only after it is gone.
    if (world_) settings_ = world_->settings();
    pointer_.Cancel();
    world_.reset();
    if (scene) world_ = std::make_unique<PhysicsWorld>(scene, settings_);
}

}  // namespace engine
