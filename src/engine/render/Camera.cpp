/*
 * Converts points between world, viewport and screen space, builds the view and projection
 * matrices, and picks the main camera. Enabled cameras sit in one shared set, joined in OnEnable
 * and left in OnDisable, which main() searches. Conversions between screen and world go through
 * viewport space, so their projection maths sits in the viewport methods and has to agree with the
 * matrices. Screen's size is read on each call, so results follow a resize.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Never destroyed: components may leave it while statics are being torn down.
EnabledSet<Camera>& CameraSet() {
    static auto* s = new EnabledSet<Camera>();
    return *s;
}

// With no active scene every camera passes, so main() can still find one.
bool InActiveScene(const Component* c) {
    Scene* active = Scene::Active();
    return !active || c->scene() == active;
}
}  // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask);
}

void Camera::OnEnable() { CameraSet().Add(this); }
void Camera::OnDisable() { CameraSet().Remove(this); }
const EnabledSet<Camera>& Camera::Enabled() { return CameraSet(); }

Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
    CameraSet().ForEach([&](Camera* c) {
        if (!InActiveScene(c)) return;
        if (!tagged && c->gameObject()->CompareTag("MainCamera")) tagged = c;
        // Strictly less, so of cameras with equal depth the one enabled first wins: depths 1, 0, 0
        // give the second.
        if (!lowest || c->depth < lowest->depth) lowest = c;
    });
    return tagged ? tagged : lowest;
}

float Camera::aspect() const {
    int w = Screen::width(), h = Screen::height();
    // A screen without a positive size counts as square, which keeps a zero out of the divisions
    // by aspect.
    return h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Unit scale, so a scaled transform does not stretch the view; WorldToViewportPoint leaves
    // scale out too.
    Matrix4x4 inv = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::One()).Inverse();
    // Our cameras look along +Z; GL's view space looks down -Z.
    Matrix4x4 flip;
    flip(2, 2) = -1;
    return flip * inv;
}

Matrix4x4 Camera::projectionMatrix() const { return projectionMatrix(aspect()); }

Matrix4x4 Camera::projectionMatrix(float a) const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 local = transform()->rotation().Inverse() * (world - transform()->position());
    float a = aspect();
    if (orthographic)
        return {local.x / (orthographicSize * a) * 0.5f + 0.5f, local.y / orthographicSize * 0.5f + 0.5f, local.z};
    // t is half the view height at distance 1, so z * t is half the height at z. With a 90 degree
    // view t is 1, and a point 2 up and 4 ahead gets y = 2 / 4 * 0.5 + 0.5 = 0.75.
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // Keeps the division finite for a point level with the camera. Negative z stays negative, so a
    // point behind comes out mirrored, and the z returned tells it apart.
    float z = std::fabs(local.z) > 1e-12f ? local.z : 1e-12f;
    return {local.x / (z * t * a) * 0.5f + 0.5f, local.y / (z * t) * 0.5f + 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    float x = v.x * 2 - 1, y = v.y * 2 - 1, a = aspect();
    Vector3 local;
    if (orthographic) {
        local = {x * orthographicSize * a, y * orthographicSize, v.z};
    } else {
        float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
        // Undoes the perspective divide by scaling with v.z; at v.z = 0 every viewport point lands
        // on the camera's position.
        local = {x * t * a * v.z, y * t * v.z, v.z};
    }
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    float w = static_cast<float>(std::max(Screen::width(), 1)), h = static_cast<float>(std::max(Screen::height(), 1));
    return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
    float x = v.x * 2 - 1, y = v.y * 2 - 1, a = aspect();
    Quaternion r = transform()->rotation();
    Vector3 p = transform()->position();
    if (orthographic) {
        Vector3 local{x * orthographicSize * a, y * orthographicSize, nearClipPlane};
        return {p + r * local, (r * Vector3::Forward()).Normalized()};
    }
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // With z = 1, scaling dir by nearClipPlane puts the origin on the near plane; normalizing
    // first would leave off-centre origins short of it.
    Vector3 dir{x * t * a, y * t, 1};
    return {p + r * (dir * nearClipPlane), (r * dir).Normalized()};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
