/*
 * Fades the cap's materials while objects tagged Ball touch it. Awake records materials and their
 * colours under matching indices, enter and exit keep the list of touching balls, stay writes the
 * faded colour, and the exit that empties the list restores the recorded one.
 */
#include "level/CapAphla.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshRenderer.h"

void CapAphla::Reflect(engine::TypeBuilder<CapAphla>& t) {
    t.Field("defaultColor", &CapAphla::defaultColor).Field("stayQueue", &CapAphla::stayQueue);
}

void CapAphla::Awake() {
    materials.clear();
    defaultColor.clear();
    if (auto* r = gameObject()->GetComponent<engine::MeshRenderer>()) materials = r->materials;
    // A null material still gets an entry, so defaultColor[i] stays valid for each materials[i].
    for (const auto& m : materials) defaultColor.push_back(m ? m->color : engine::Color::White());
}

void CapAphla::OnCollisionEnter(const engine::Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("Ball")) return;
    engine::Ref<engine::GameObject> ball(c.gameObject);
    if (std::find(stayQueue.begin(), stayQueue.end(), ball) == stayQueue.end()) stayQueue.push_back(ball);
}

void CapAphla::OnCollisionStay(const engine::Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("Ball")) return;
    for (size_t i = 0; i < materials.size(); ++i) {
        if (!materials[i]) continue;
        // Built from the recorded colour on every report, so repeated contacts hold alpha at 0.5
        // instead of compounding.
        engine::Color d = defaultColor[i];
        materials[i]->color = engine::Color(d.r, d.g, d.b, 0.5f);
    }
}

void CapAphla::OnCollisionExit(const engine::Collision& c) {
    engine::Ref<engine::GameObject> ball(c.gameObject);
    auto it = std::find(stayQueue.begin(), stayQueue.end(), ball);
    if (it != stayQueue.end()) stayQueue.erase(it);
    // Balls destroyed while touching leave no exit; drop their stale entries.
    std::erase_if(stayQueue, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    if (!c.gameObject || !c.gameObject->CompareTag("Ball") || !stayQueue.empty()) return;
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i]) materials[i]->color = defaultColor[i];
}
