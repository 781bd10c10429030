// BallsController: on every ball. A ball takes the key it touches and loses
// the level when it touches a "Boundery" volume.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsCallbacks.h"

class GameManager;

class BallsController : public engine::Component, public engine::PhysicsCallbacks {
    CUPDROP_COMPONENT(BallsController)
public:
    static void Reflect(engine::TypeBuilder<BallsController>& t);

    engine::Ref<GameManager> gameMnager;

    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
};
