// Camera: looks along its transform's forward (+Z), up along its up (+Y).
// Perspective with a vertical field of view, or orthographic with a half
// height. Cameras draw in order of depth (lower first), each clearing as its
// clearFlags say; the UI is drawn over all of them.
//
// Screen points are pixels with the origin at the bottom left (like the
// pointer); viewport points run 0..1 over the screen; in both, z is the
// distance in front of the camera in world units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/EnabledSet.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera : public Component {
    CUPDROP_COMPONENT(Camera)
public:
    static void Reflect(TypeBuilder<Camera>& t);

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, world units
    Color backgroundColor = Color::FromHex(0xF6E7D8);
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0.0f;
    // Layers drawn: bit n for layer n.
    int32_t cullingMask = -1;

    // The enabled camera tagged "MainCamera", else the enabled camera of
    // lowest depth; null when there is none.
    static Camera* main();
    static const EnabledSet<Camera>& Enabled();

    // Width over height of the screen (engine::Screen).
    float aspect() const;
    // GL conventions: the view looks down -Z, clip space -1..1.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 projectionMatrix(float aspect) const;

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through a screen point.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
