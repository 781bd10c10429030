// ConstStringTools: fills the label on its object with table text txtId (in
// the screens' language) once, when created; loads the tables first if nobody has yet.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class ConstStringTools : public engine::Component {
    CUPDROP_COMPONENT(ConstStringTools)
public:
    static void Reflect(engine::TypeBuilder<ConstStringTools>& t);

    uint32_t txtId = 0;

    void Awake() override;
};
