// SdkManager: host of the outside SDKs' start-up components, on the scene
// object "SdkManager", which is meant to outlive scene loads. It only asks
// FaceBookSDKManager to initialise, once, before its first frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SdkManager : public engine::Component {
    CUPDROP_COMPONENT(SdkManager)
public:
    static constexpr const char* kObjectName = "SdkManager";

    // The recorded instance; else a new SdkManager on the object "SdkManager",
    // which is created when the scene has none.
    static SdkManager* instance();

    // Set on the recorded instance's object when a manager is created. The
    // engine keeps only one scene today, so nothing reads it yet.
    bool keepAcrossSceneLoads = false;

    void Awake() override;
    void Start() override;

private:
    static inline engine::Ref<SdkManager> m_Instance;
};
