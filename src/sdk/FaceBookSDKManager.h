// FaceBookSDKManager: the place for the social-network SDK's start-up, which
// this game does not use: Init does nothing. Lives on the "SdkManager" object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class FaceBookSDKManager : public engine::Component {
    CUPDROP_COMPONENT(FaceBookSDKManager)
public:
    // The recorded instance; else one added to the object "SdkManager"; null
    // without that object.
    static FaceBookSDKManager* instance();

    void Awake() override;
    void Init() {}
    void OnInitComplete();
    void OnHideGame(bool isGameShown);

private:
    static inline engine::Ref<FaceBookSDKManager> m_Instance;
};
