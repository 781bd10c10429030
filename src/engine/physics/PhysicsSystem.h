// PhysicsSystem: plugs the running scene's PhysicsWorld into the frame loop
// and, when given a pointer source, presses colliders with the pointer.
//
//   auto* physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
//   physics->SetPointerSource([&](PhysicsPointerSample& s) { ...camera ray...; return true; });
//
// Settings (gravity, the layer matrix, queriesHitTriggers) carry over to the
// world of the next scene.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/EngineSystem.h"
#include "engine/physics/PhysicsPointer.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// One frame of the pointer, as the app sees it.
struct PhysicsPointerSample {
    bool held = false;
    Vector3 rayOrigin{};
    Vector3 rayDirection{0, 0, 1};
    // True when the UI took the press; it then reaches no collider.
    bool blocked = false;
};

class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(const PhysicsSettings& settings = {});
    ~PhysicsSystem() override;

    // The running scene's world (null before a scene is set).
    PhysicsWorld* world() const { return world_.get(); }
    PhysicsPointer& pointer() { return pointer_; }
    // Returns false when there is no pointer this frame.
    using PointerSource = std::function<bool(PhysicsPointerSample&)>;
    void SetPointerSource(PointerSource source) { pointerSource_ = std::move(source); }

    void BeforePhysicsStep() override;
    void PhysicsStep(float dt) override;
    void AfterPhysicsStep() override;
    void PointerEvents() override;
    void SceneChanged(Scene* scene) override;

private:
    PhysicsSettings settings_;
    std::unique_ptr<PhysicsWorld> world_;
    PhysicsPointer pointer_;
    PointerSource pointerSource_;
};

}  // namespace engine
