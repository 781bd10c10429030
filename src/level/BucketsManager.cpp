#include "level/BucketsManager.h"

#include "core/UIManager.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "level/GameManager.h"

void BucketsManager::Reflect(engine::TypeBuilder<BucketsManager>& t) {
    t.Field("sensitivity", &BucketsManager::sensitivity).Field("lastPos", &BucketsManager::lastPos);
}

engine::Vector3 BucketsManager::PointerViewportPosition() {
    engine::Vector2 p = engine::Input::pointerPosition();
    engine::Vector3 screen{p.x, p.y, 0};
    if (engine::Camera* cam = engine::Camera::main()) return cam->ScreenToViewportPoint(screen);
    return screen;
}

bool BucketsManager::CanTurn() {
    return UIManager::Instance().ShowingViewCount() == 0 && engine::Input::pointerDown();
}

void BucketsManager::Awake() { RotationValue = 0; }

void BucketsManager::OnPointerPress(const engine::PhysicsPointerEvent&) { lastPos = PointerViewportPosition(); }

void BucketsManager::OnPointerDrag(const engine::PhysicsPointerEvent&) {
    engine::Vector3 p = PointerViewportPosition();
    RotationValue = (p.x - lastPos.x) * sensitivity;
    lastPos = p;
}

void BucketsManager::FixedUpdate() {
    if (!CanTurn()) return;
    GameManager* gm = GameManager::Instance();
    float param = gm ? gm->rotateParam : 0.0f;
    transform()->Rotate(engine::Vector3{0, 0, 1}, RotationValue * param, engine::Space::Self);
}
