#include "sdk/InlandSdkTools.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "sdk/SdkRecorder.h"

InlandSdkTools* InlandSdkTools::instance() {
    if (!m_Instance) {
        engine::Scene* scene = engine::Scene::Active();
        if (scene) {
            if (InlandSdkTools* found = scene->FindObjectOfType<InlandSdkTools>()) m_Instance = found;
            if (!m_Instance) {
                if (engine::GameObject* parent = scene->Find(kParentName)) {
                    engine::GameObject* holder = scene->CreateGameObject(kObjectName, parent);
                    // Its Awake takes the role and initialises the SDK.
                    InlandSdkTools* created = holder->AddComponent<InlandSdkTools>();
                    if (!m_Instance) m_Instance = created;
                }
            }
        }
    }
    return m_Instance.Get();
}

void InlandSdkTools::Awake() {
    if (!m_Instance) m_Instance = this;
    Initialize();
}

void InlandSdkTools::CallSdk(const char* method, std::vector<std::string> args) {
    SdkRecorder::Instance().Record(method, std::move(args));
}

void InlandSdkTools::Initialize() { CallSdk("Initialize"); }

std::string InlandSdkTools::GetChannelName() {
    CallSdk("getChannelName");
    return SdkRecorder::Instance().ChannelName();
}

void InlandSdkTools::ExitSDK() { CallSdk("exit"); }

bool InlandSdkTools::ShowState(const std::string& key) {
    CallSdk("showState", {key});
    return SdkRecorder::Instance().ShowState(key);
}

int InlandSdkTools::GetConfigInt(const std::string& key) {
    CallSdk("GetConfigInt", {key});
    return SdkRecorder::Instance().ConfigInt(key);
}

bool InlandSdkTools::GetConfigBoolean(const std::string& key) {
    CallSdk("GetConfigBoolean", {key});
    return SdkRecorder::Instance().ConfigBoolean(key);
}

void InlandSdkTools::CustomEvent(const std::string& eventid) {
    CallSdk("CustomEvent", {eventid});
    spdlog::info("打点信息：{}", eventid);
}

void InlandSdkTools::CustomEventMap(const std::string& eventid, const std::string& key, const std::string& val) {
    CallSdk("CustomEventMap", {eventid, key, val});
}

void InlandSdkTools::LevelFail(int lvID, bool isSpecial) {
    std::string name = isSpecial ? fmt::format("specialLevel_{0}", lvID) : fmt::format("level_{0}", lvID);
    CallSdk("failLevel", {name});
    CustomEventMap("Level", "LevelFail", name);
}
