/*
 * Registers the saved fields of a graphic and finds its rectangle and root canvas through its game
 * object on each call, with nothing cached.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICast.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
}

// Null when the graphic has no game object.
RectTransform* Graphic::rectTransform() const {
    return gameObject() ? UICast<RectTransform>(gameObject()->transform()) : nullptr;
}

Canvas* Graphic::canvas() const { return Canvas::RootOf(gameObject()); }

}  // namespace engine
