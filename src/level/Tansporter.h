// Tansporter: a teleport zone. A ball entering it is put at `Target`, upright,
// keeping its velocity.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsCallbacks.h"

class Tansporter : public engine::Component, public engine::PhysicsCallbacks {
    CUPDROP_COMPONENT(Tansporter)
public:
    static void Reflect(engine::TypeBuilder<Tansporter>& t);

    engine::Ref<engine::GameObject> Ball;
    engine::Ref<engine::Transform> Target;

    void OnTriggerEnter(engine::Collider* other) override;
};
