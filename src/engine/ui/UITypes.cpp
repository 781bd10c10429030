/*
 * Enters the UI component types in the type registry, on top of the core ones. A second type
 * argument names the base class, as Toggle does with Selectable, and Graphic and Selectable come
 * ahead of the types built on them.
 */
#include "engine/ui/UITypes.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

void RegisterUITypes() {
    // Goes first because RectTransform names Transform, which this list does not register.
    RegisterCoreTypes();
    TypeRegistry::Register<RectTransform, Transform>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<Graphic>();
    TypeRegistry::Register<Image, Graphic>();
    TypeRegistry::Register<RawImage, Graphic>();
    TypeRegistry::Register<Text, Graphic>();
    TypeRegistry::Register<RectMask2D>();
    TypeRegistry::Register<Selectable>();
    TypeRegistry::Register<Button, Selectable>();
    TypeRegistry::Register<Toggle, Selectable>();
    TypeRegistry::Register<ToggleGroup>();
    TypeRegistry::Register<ScrollRect>();
}

}  // namespace engine
