/*
 * Turns the container from sideways pointer travel, with events and physics meeting in one shared
 * number. A press stores the starting viewport position, and each drag event overwrites
 * RotationValue with the travel since the last sample times sensitivity. FixedUpdate then turns
 * the container about its own z axis by that value times GameManager's rotateParam, as long as
 * CanTurn agrees. Start separately builds the pointer-only box that presses land on and that Holds
 * tests points against.
 */
#include "level/BucketsManager.h"

#include <cmath>

#include "core/UIManager.h"
#include "engine/core/Input.h"
#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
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

// At the start rather than when created: the parts below are active by then,
// a skin model's too.
void BucketsManager::Start() { FitPressArea(); }

void BucketsManager::FitPressArea() {
    engine::Matrix4x4 toLocal = transform()->worldToLocalMatrix();
    engine::Bounds box;
    bool any = false;
    for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        engine::MeshFilter* filter = r->meshFilter();
        const engine::Mesh* mesh = filter ? filter->mesh() : nullptr;
        if (!mesh) continue;
        // Mesh bounds go from the part's space to world and then into the container's axes, so the
        // box fits the same way however the container is turned at that moment.
        engine::Bounds part = mesh->bounds().Transformed(toLocal * r->transform()->localToWorldMatrix());
        // The first part replaces the default box instead of growing it, so the default's own
        // extent never counts.
        if (!any) {
            box = part;
            any = true;
        } else {
            box.Encapsulate(part.min);
            box.Encapsulate(part.max);
        }
    }
    if (!any) return;
    // A copy of a container that had started already brings its area along.
    engine::BoxCollider* area = nullptr;
    for (engine::BoxCollider* c : gameObject()->GetComponents<engine::BoxCollider>())
        if (c->pointerOnly()) area = c;
    if (!area) {
        area = gameObject()->AddComponent<engine::BoxCollider>();
        area->SetPointerOnly(true);
    }
    area->SetCenter(box.center());
    area->SetSize(box.size());
    pressArea_ = area;
}

// False until FitPressArea has found something visible, and while the area is disabled.
bool BucketsManager::Holds(const engine::Vector3& worldPoint, float margin) const {
    engine::BoxCollider* area = pressArea_.Get();
    if (!area || !area->isActiveAndEnabled()) return false;
    // In the container's axes, where the box is square to them; the margin is
    // in world units, so it is taken out of the scale per axis.
    engine::Vector3 p = transform()->InverseTransformPoint(worldPoint) - area->center();
    engine::Vector3 half = area->size() * 0.5f;
    engine::Vector3 scale = transform()->lossyScale();
    auto inside = [&](float v, float h, float s) {
        // A margin of 0.5 at scale 2 adds 0.25 in local units. An axis scaled to 0 gets no margin,
        // which avoids the division.
        float m = s != 0 ? margin / std::abs(s) : 0;
        return std::abs(v) <= h + m;
    };
    return inside(p.x, half.x, scale.x) && inside(p.y, half.y, scale.y) && inside(p.z, half.z, scale.z);
}

void BucketsManager::OnPointerPress(const engine::PhysicsPointerEvent&) { lastPos = PointerViewportPosition(); }

void BucketsManager::OnPointerDrag(const engine::PhysicsPointerEvent&) {
    engine::Vector3 p = PointerViewportPosition();
    // Travel of 0.01 of the screen width at sensitivity 200 gives 2, so each physics step turns by
    // 2 * rotateParam.
    RotationValue = (p.x - lastPos.x) * sensitivity;
    lastPos = p;
}

void BucketsManager::FixedUpdate() {
    if (!CanTurn()) return;
    GameManager* gm = GameManager::Instance();
    // Without a GameManager the factor is 0 and the container stays still.
    float param = gm ? gm->rotateParam : 0.0f;
    transform()->Rotate(engine::Vector3{0, 0, 1}, RotationValue * param, engine::Space::Self);
}
