// A box of `size` (full edge lengths) in the object's local axes.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    CUPDROP_COMPONENT(BoxCollider)
public:
    static void Reflect(TypeBuilder<BoxCollider>& t);

    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s);

private:
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
