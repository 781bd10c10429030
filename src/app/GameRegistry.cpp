/*
 * Hands the engine's and the game's component types to the shared TypeRegistry, where a loader can
 * look them up when a scene or prefab refers to a component. The single function runs straight
 * through and keeps no state of its own. Engine types go in as groups through helper functions,
 * while the game's own components go in one by one as template arguments, which is why their
 * headers are included here in full.
 */
#include "app/GameRegistry.h"

#include "config/ConstStringTools.h"
#include "core/PageView_Horizontal.h"
#include "core/ResourceManager.h"
#include "core/ResourceUI.h"
#include "core/UIBase.h"
#include "core/UIButton.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"
#include "progress/PlayerData.h"
#include "screens/BoxItem.h"
#include "screens/BoxItemAnimator.h"
#include "screens/GachaUI.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/SdkTypes.h"
#include "engine/physics/Physics.h"
#include "engine/audio/AudioSource.h"
#include "level/BackgroundColor.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"
#include "level/ButtonEffect.h"
#include "level/CapAphla.h"
#include "level/GameManager.h"
#include "level/LevelCamera.h"
#include "level/OperateManager.h"
#include "level/SceneMangment.h"
#include "level/ScrollingUVs.h"
#include "level/SimpleCupTarget.h"
#include "level/Tansporter.h"
#include "level/TargetCupManager.h"
#include "core/HintItem.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"
#include "screens/ShopChildItem.h"
#include "screens/ShopPageItem.h"
#include "screens/ShopUI.h"
#include "screens/LevelCompletedUI.h"
#include "screens/LuckySkinUI.h"
#include "screens/SkinShopChildItem.h"
#include "screens/SkinShopUI.h"
#include "screens/HintMessageBoxUI.h"
#include "screens/RateUI.h"
#include "screens/SettingsManager.h"
#include "screens/AgeTip.h"
#include "screens/AgeTipUI.h"

// Has to run before a scene or prefab that uses these components is loaded. A new component needs
// its include above and a Register line here, or data that names it finds no type.
void RegisterGameTypes() {
    using engine::TypeRegistry;
    // The core, UI and render groups are in place before the first game component is registered,
    // so UIButton below follows the engine's UI types.
    engine::RegisterCoreTypes();
    engine::RegisterUITypes();
    engine::RegisterRenderTypes();
    TypeRegistry::Register<UIBase>();
    // Register takes a second type here, engine::Button, which the other calls leave out; keep it
    // when editing, because it ties UIButton to the engine's button type in the registry.
    TypeRegistry::Register<UIButton, engine::Button>();
    TypeRegistry::Register<PageView_Horizontal>();
    TypeRegistry::Register<ConstStringTools>();
    TypeRegistry::Register<BoxItemAnimator>();
    TypeRegistry::Register<BoxItem>();
    TypeRegistry::Register<GachaUI>();
    TypeRegistry::Register<PlayerData>();
    TypeRegistry::Register<ResourceUI>();
    TypeRegistry::Register<LevelCompletedUI>();
    TypeRegistry::Register<ResourceManager>();
    TypeRegistry::Register<InlandSdkTools>();
    // The SDK's scene components, so the scene can carry them (the start-up
    // "SdkManager" object among them).
    RegisterSdkTypes();
    // Physics and audio go in ahead of the level components, so a level type that refers to one of
    // them finds it registered already.
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    TypeRegistry::Register<BucketsManager>();
    TypeRegistry::Register<OperateManager>();
    TypeRegistry::Register<TargetCupManager>();
    TypeRegistry::Register<SimpleCupTarget>();
    TypeRegistry::Register<BallsController>();
    TypeRegistry::Register<Tansporter>();
    TypeRegistry::Register<CapAphla>();
    TypeRegistry::Register<BackgroundColor>();
    TypeRegistry::Register<LevelCamera>();
    TypeRegistry::Register<ScrollingUVs>();
    TypeRegistry::Register<ButtonEffect>();
    TypeRegistry::Register<SceneMangment>();
    TypeRegistry::Register<GameManager>();
    TypeRegistry::Register<HintItem>();
    TypeRegistry::Register<HintUI>();
    TypeRegistry::Register<RewardUI>();
    TypeRegistry::Register<ShopChildItem>();
    TypeRegistry::Register<ShopPageItem>();
    TypeRegistry::Register<ShopUI>();
    TypeRegistry::Register<LuckySkinUI>();
    TypeRegistry::Register<SkinShopChildItem>();
    TypeRegistry::Register<SkinShopUI>();
    TypeRegistry::Register<HintMessageBoxUI>();
    TypeRegistry::Register<RateUI>();
    TypeRegistry::Register<SettingsManager>();
    TypeRegistry::Register<AgeTip>();
    TypeRegistry::Register<AgeTipUI>();
}
