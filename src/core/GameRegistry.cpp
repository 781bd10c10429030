/*
 * Registers the engine's core, UI and render types and then the game's own types with the engine's
 * TypeRegistry, all in one call.
 */
#include "core/GameRegistry.h"

#include "core/PageView_Horizontal.h"
#include "core/ResourceUI.h"
#include "core/UIBase.h"
#include "core/UIButton.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"
#include "progress/PlayerData.h"
#include "sdk/InlandSdkTools.h"

void RegisterGameTypes() {
    using engine::TypeRegistry;
    engine::RegisterCoreTypes();
    engine::RegisterUITypes();
    engine::RegisterRenderTypes();
    TypeRegistry::Register<UIBase>();
    // The second type argument ties UIButton to engine::Button; the other game types name none.
    TypeRegistry::Register<UIButton, engine::Button>();
    TypeRegistry::Register<PageView_Horizontal>();
    TypeRegistry::Register<PlayerData>();
    TypeRegistry::Register<ResourceUI>();
    TypeRegistry::Register<InlandSdkTools>();
}
