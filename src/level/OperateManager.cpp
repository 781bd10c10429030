/*
 * Turns the objects tagged "Player" at each physics step by an angle taken from pointer drags. A
 * press stores the starting point, each drag event converts the horizontal movement since the
 * previous event into RotationValue, and FixedUpdate applies that value while BucketsManager
 * allows turning. RotationValue is static, so all instances share it.
 */
#include "level/OperateManager.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "level/BucketsManager.h"
#include "level/GameManager.h"

namespace {
std::string Text(const engine::Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
}  // namespace

void OperateManager::Reflect(engine::TypeBuilder<OperateManager>& t) {
    t.Field("sensitivity", &OperateManager::sensitivity)
        .Field("lastPos", &OperateManager::lastPos)
        .Field("cups", &OperateManager::cups);
}

void OperateManager::Awake() { RotationValue = 0; }

void OperateManager::OnPointerPress(const engine::PhysicsPointerEvent&) {
    lastPos = BucketsManager::PointerViewportPosition();
}

void OperateManager::OnPointerDrag(const engine::PhysicsPointerEvent&) {
    engine::Vector3 p = BucketsManager::PointerViewportPosition();
    spdlog::info("点击坐标：{0}, lastpos: {1}", Text(p), Text(lastPos));
    // Only the horizontal part counts: with sensitivity 200, a move of 0.01 gives 2.
    RotationValue = (p.x - lastPos.x) * sensitivity;
    spdlog::info("最终旋转：{}", RotationValue);
    lastPos = p;
}

void OperateManager::FixedUpdate() {
    if (!BucketsManager::CanTurn()) return;
    GameManager* gm = GameManager::Instance();
    // Without a GameManager the factor is 0: nothing turns, but cups is still refilled.
    float angle = RotationValue * (gm ? gm->rotateParam : 0.0f);
    cups.clear();
    for (engine::GameObject* g : scene()->FindGameObjectsWithTag("Player")) {
        cups.emplace_back(g);
        g->transform()->Rotate(engine::Vector3{0, 0, 1}, angle, engine::Space::Self);
    }
}
