// InlandSdkTools: the game's one gateway to the publishing SDK (ads, remote
// configuration, analytics, store services). The SDK addresses its callback
// messages to the scene object "InlandSdk" that carries this component.
//
// Reached through instance(): the recorded instance, else the first one in the
// active scene, else a new "InlandSdk" object under "Game Manager"; null while
// none of these exists. Each operation forwards to one SDK method by name; for
// now the SDK end is the SdkRecorder.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class InlandSdkTools : public engine::Component {
    CUPDROP_COMPONENT(InlandSdkTools)
public:
    static InlandSdkTools* instance();

    static constexpr const char* kObjectName = "InlandSdk";
    static constexpr const char* kParentName = "Game Manager";

    // Takes the instance role when it is free, then initialises the SDK.
    void Awake() override;

    void Initialize();
    std::string GetChannelName();
    // The SDK's exit flow (the device back key).
    void ExitSDK();
    bool ShowState(const std::string& key);

    int GetConfigInt(const std::string& key);
    bool GetConfigBoolean(const std::string& key);

    void CustomEvent(const std::string& eventid);
    void CustomEventMap(const std::string& eventid, const std::string& key, const std::string& val);
    void LevelFail(int lvID, bool isSpecial = false);

private:
    // The one place an SDK method is invoked.
    void CallSdk(const char* method, std::vector<std::string> args = {});

    static inline engine::Ref<InlandSdkTools> m_Instance;
};
