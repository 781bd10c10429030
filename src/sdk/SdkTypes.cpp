/*
 * Registers six SDK component types with the engine's type registry in one call, then has
 * InlandSdkTools register its message receivers, after its own type is in.
 */
#include "sdk/SdkTypes.h"

#include "engine/core/Reflection.h"
#include "sdk/AdNetworkManager.h"
#include "sdk/AdmobManager.h"
#include "sdk/FaceBookSDKManager.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/SdkManager.h"

void RegisterSdkTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<InlandSdkTools>();
    TypeRegistry::Register<GameADManager>();
    TypeRegistry::Register<SdkManager>();
    TypeRegistry::Register<FaceBookSDKManager>();
    TypeRegistry::Register<AdmobManager>();
    TypeRegistry::Register<AdNetworkManager>();
    InlandSdkTools::RegisterMessageReceivers();
}
