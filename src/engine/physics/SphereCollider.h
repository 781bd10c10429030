// A sphere; the radius scales with the largest axis of the lossy scale.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    CUPDROP_COMPONENT(SphereCollider)
public:
    static void Reflect(TypeBuilder<SphereCollider>& t);

    float radius() const { return radius_; }
    void SetRadius(float r);

private:
    float radius_ = 0.5f;
};

}  // namespace engine
