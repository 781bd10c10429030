/*
 * Supplies the one shared instance of the component, adding it to the scene's holder object when
 * none is recorded, and logs two notifications.
 */
#include "sdk/FaceBookSDKManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "sdk/SdkManager.h"

FaceBookSDKManager* FaceBookSDKManager::instance() {
    if (!m_Instance) {
        engine::Scene* scene = engine::Scene::Active();
        if (engine::GameObject* holder = scene ? scene->Find(SdkManager::kObjectName) : nullptr) {
            FaceBookSDKManager* added = holder->AddComponent<FaceBookSDKManager>();
            // Awake may already have recorded the new component by the time AddComponent returns,
            // hence the second test.
            if (!m_Instance) m_Instance = added;
        }
    }
    return m_Instance.Get();
}

void FaceBookSDKManager::Awake() {
    if (!m_Instance) m_Instance = this;
}

void FaceBookSDKManager::OnInitComplete() { spdlog::info("FaceBookSDKManager Init OnInitComplete!!!"); }

void FaceBookSDKManager::OnHideGame(bool isGameShown) {
    spdlog::info("FaceBookSDKManager game shown: {}", isGameShown ? "True" : "False");
}
