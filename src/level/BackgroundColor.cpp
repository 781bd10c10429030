/*
 * Chooses a random material from the list, puts it on this object's renderer and gives the mask
 * image the same colour. An empty list or an empty slot leaves both as they were.
 */
#include "level/BackgroundColor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

void BackgroundColor::Reflect(engine::TypeBuilder<BackgroundColor>& t) {
    t.Field("img_topMask", &BackgroundColor::img_topMask).Field("BackgoundColors", &BackgroundColor::BackgoundColors);
}

BackgroundColor* BackgroundColor::Instance() {
    // Once the held reference is empty, the active scene is searched again on each call until the
    // component is found; until then the result is null.
    if (BackgroundColor* held = m_Instance.Get()) return held;
    if (engine::Scene* scene = engine::Scene::Active())
        if (engine::GameObject* g = scene->Find("Backgound")) m_Instance = g->GetComponent<BackgroundColor>();
    return m_Instance.Get();
}

void BackgroundColor::Awake() { RandomColor(); }

void BackgroundColor::RandomColor() {
    if (BackgoundColors.empty()) return;
    int i = engine::Random::Range(0, static_cast<int>(BackgoundColors.size()));
    const engine::MaterialPtr& m = BackgoundColors[static_cast<size_t>(i)];
    if (!m) return;
    if (auto* r = gameObject()->GetComponent<engine::MeshRenderer>()) r->SetMaterial(m);
    if (engine::Image* mask = img_topMask.Get()) mask->SetColor(m->color);
}
