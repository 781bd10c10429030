// Components that record their hooks, shared by the core tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace coretest {

// One list for the whole test program: a static inside an inline function is the same object in
// every source file that includes this. Nothing here empties it, so a test clears it before
// comparing.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> e;
    return e;
}

class Recorder : public engine::Component {
    CUPDROP_COMPONENT(Recorder)
public:
    static void Reflect(engine::TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label).Field("count", &Recorder::count);
    }
    // Hooks that run inside AddComponent log this default, because the caller can set a label only
    // once the call returns.
    std::string label = "r";
    int count = 0;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    // Entries read label, colon, hook, as in g:OnDisable.
    void Log(const char* hook) { Events().push_back(label + ":" + hook); }
};

// Holds references, to check how Instantiate remaps them.
class Holder : public engine::Component {
    CUPDROP_COMPONENT(Holder)
public:
    static void Reflect(engine::TypeBuilder<Holder>& t) {
        t.Field("inside", &Holder::inside)
            .Field("outside", &Holder::outside)
            .Field("recorder", &Holder::recorder)
            .Field("list", &Holder::list)
            .Field("speed", &Holder::speed);
    }
    engine::Ref<engine::GameObject> inside;
    engine::Ref<engine::GameObject> outside;
    engine::Ref<Recorder> recorder;
    std::vector<engine::Ref<engine::GameObject>> list;
    float speed = 1.0f;
};

// The scene fixture calls this before every test in the same process, so registering a type again
// has to be harmless.
inline void RegisterTestTypes() {
    engine::RegisterCoreTypes();
    engine::TypeRegistry::Register<Recorder>();
    engine::TypeRegistry::Register<Holder>();
}

}  // namespace coretest
