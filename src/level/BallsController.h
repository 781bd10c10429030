// BallsController: on every ball. A ball takes the key it touches and loses
// the level when it touches a "Boundery" volume. A ball that leaves the world
// without meeting a boundary (a hole in a level) is removed and loses the
// level too, so a lost ball can never let the others complete it; one that met
// a boundary first is removed quietly when it falls that far.
//
// A press on a ball that lies in a container is that container's press.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PointerHandler.h"

class GameManager;

class BallsController : public engine::Component, public engine::PhysicsCallbacks, public engine::PointerHandler {
    CUPDROP_COMPONENT(BallsController)
public:
    static void Reflect(engine::TypeBuilder<BallsController>& t);

    engine::Ref<GameManager> gameMnager;

    // Beyond these the ball has left the level for good.
    static constexpr float kWorldFloorY = -50.0f;
    static constexpr float kWorldHalfWidth = 100.0f;

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Knocks against what it hits.
    void OnCollisionEnter(const engine::Collision& collision) override;
    // The container whose press area the ball overlaps (the nearest, if it
    // overlaps several), or null.
    engine::GameObject* PressTarget(const engine::RaycastHit& hit) override;

private:
    // Set by the first boundary touched; such a ball may fall out of the world without an error.
    bool metBoundary_ = false;
};
