/*
 * Moves a ball that enters the trigger to the target's position with identity rotation; without a
 * target, nothing moves.
 */
#include "level/Tansporter.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

void Tansporter::Reflect(engine::TypeBuilder<Tansporter>& t) {
    t.Field("Ball", &Tansporter::Ball).Field("Target", &Tansporter::Target);
}

void Tansporter::OnTriggerEnter(engine::Collider* other) {
    engine::Transform* target = Target.Get();
    if (!target || !other->gameObject()->CompareTag("Ball")) return;
    engine::Rigidbody* body = other->attachedRigidbody();
    engine::GameObject* ball = other->gameObject();
    // The body sleeps while its transform is changed; a ball without one is still moved.
    if (body) body->Sleep();
    ball->transform()->SetPositionAndRotation(target->position(), engine::Quaternion::Identity());
    if (body) body->WakeUp();
}
