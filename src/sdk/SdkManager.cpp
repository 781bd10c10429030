/*
 * Creates the manager on demand and has it start the Facebook SDK component from Start.
 */
#include "sdk/SdkManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "sdk/FaceBookSDKManager.h"

SdkManager* SdkManager::instance() {
    if (!m_Instance) {
        if (engine::Scene* scene = engine::Scene::Active()) {
            engine::GameObject* holder = scene->Find(kObjectName);
            if (!holder) holder = scene->CreateGameObject(kObjectName);
            SdkManager* added = holder->AddComponent<SdkManager>();
            // Fills the slot only if Awake has not already done so.
            if (!m_Instance) m_Instance = added;
        }
    }
    return m_Instance.Get();
}

void SdkManager::Awake() {
    if (!m_Instance) m_Instance = this;
    // Marks the recorded instance, which is not this one when a second manager wakes.
    m_Instance->keepAcrossSceneLoads = true;
}

void SdkManager::Start() {
    if (FaceBookSDKManager* fb = FaceBookSDKManager::instance()) fb->Init();
}
