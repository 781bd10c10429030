// A system plugged into the frame loop (physics, drawing, input, tweens, the
// SDK message pump, ...). Each method is one phase of the frame; the loop calls
// the systems in the order they were added, phase by phase:
//   1. PollInput, DeliverMessages
//   2. per physics step: scene FixedUpdate, BeforePhysicsStep, PhysicsStep, AfterPhysicsStep
//   3. Start of new components
//   4. PointerEvents
//   5. scene Update
//   6. timed sequences
//   7. AdvanceTweens
//   8. scene LateUpdate
//   9. Draw (not called when headless)
//  10. deferred destroys, then EndOfFrame
#pragma once

namespace engine {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;

    virtual void PollInput() {}
    virtual void DeliverMessages() {}
    // Kinematic bodies take their transforms.
    virtual void BeforePhysicsStep() {}
    virtual void PhysicsStep(float dt) { (void)dt; }
    // Transforms take the dynamic bodies' poses; trigger and collision callbacks.
    virtual void AfterPhysicsStep() {}
    // Pointer handlers on colliders, then the UI event system.
    virtual void PointerEvents() {}
    virtual void AdvanceTweens(float dt) { (void)dt; }
    virtual void Draw() {}
    virtual void EndOfFrame() {}
    // A new scene became the running one (or none).
    virtual void SceneChanged(Scene* scene) { (void)scene; }
    virtual void ApplicationPause(bool paused) { (void)paused; }
    virtual void ApplicationQuit() {}
};

}  // namespace engine
