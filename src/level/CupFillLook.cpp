/*
 * Shows a cup's fill by recolouring its pip children and animating its body. Prepare dims the
 * pips, and each later Show lights them up to the count, celebrates on the exact match and adds a
 * red pip beyond it. No state is kept between calls: children are looked up by name each time, and
 * a pip's material tells whether it is already lit.
 */
#include "level/CupFillLook.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"

namespace {

const engine::Color kLit{1.0f, 0.97f, 0.86f, 1.0f};
const engine::Color kOver{1.0f, 0.23f, 0.19f, 1.0f};

// "Pip<n>" children in the order of n.
std::vector<engine::GameObject*> Pips(engine::GameObject* cup) {
    std::vector<std::pair<int, engine::GameObject*>> found;
    for (size_t i = 0; i < cup->childCount(); ++i) {
        engine::GameObject* c = cup->child(i);
        const std::string& n = c->name();
        // The digit test keeps the extra "PipOver" child out of the list, so it never counts as a
        // slot.
        if (n.size() > 3 && n.compare(0, 3, "Pip") == 0 && std::isdigit(static_cast<unsigned char>(n[3])))
            found.emplace_back(std::atoi(n.c_str() + 3), c);
    }
    // Sorted by number rather than by name, so Pip10 follows Pip9 instead of Pip1.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<engine::GameObject*> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

engine::Material* MaterialOf(engine::GameObject* g) {
    auto* r = g ? g->GetComponent<engine::MeshRenderer>() : nullptr;
    return r && !r->materials.empty() && r->materials[0] ? r->materials[0].get() : nullptr;
}

engine::GameObject* Body(engine::GameObject* cup) {
    for (size_t i = 0; i < cup->childCount(); ++i)
        if (cup->child(i)->name() == "Body") return cup->child(i);
    return nullptr;
}

void Light(engine::GameObject* pip, const engine::Color& c) {
    engine::Material* m = MaterialOf(pip);
    // A pip already glowing in this colour is left alone, so when the count goes from 2 to 3 only
    // the third pip pops.
    if (!m || (m->unlit && m->color == c)) return;
    m->color = c;
    m->unlit = true;  // glows against the shaded cup
    engine::Transform* t = pip->transform();
    // Any running tween is ended first, so that two of them never drive the same scale.
    engine::Tween::KillAll(t);
    t->SetLocalScale({1, 1, 1});
    engine::Tween::Scale(t, 1.0f, 0.28f).From(engine::Vector3{1.7f, 1.7f, 1.7f}).SetEase(engine::Ease::OutBack);
}

void Celebrate(engine::GameObject* cup) {
    if (engine::GameObject* body = Body(cup)) {
        engine::Transform* t = body->transform();
        engine::Tween::KillAll(t);
        t->SetLocalScale({1, 1, 1});
        // Two yoyo loops squash the body for 0.09 s and bring it back in another 0.09 s.
        engine::Tween::Scale(t, engine::Vector3{1.1f, 0.9f, 1.1f}, 0.09f)
            .SetEase(engine::Ease::OutQuad)
            .SetLoops(2, engine::LoopType::Yoyo);
    }
    engine::Scene* scene = cup->scene();
    if (!scene) return;
    engine::GameObject* fx = scene->CreateGameObject(CupFillLook::kSparkle, cup);
    fx->transform()->SetLocalPosition({0, 1.3f, -0.2f});
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    ps->style = engine::ParticleStyle::Sparkles;
    ps->burstCount = 26;
    ps->lifetime = {0.45f, 0.9f};
    ps->speed = {1.6f, 3.2f};
    ps->spreadAngle = 65;
    ps->gravity = 2.5f;
    ps->size = {0.1f, 0.18f};
    ps->emitterRadius = 0.5f;
    ps->colors = {engine::Color{1.0f, 0.88f, 0.35f, 1.0f}, engine::Color{1, 1, 1, 1}};
    ps->Play();
}

}  // namespace

namespace CupFillLook {

void Prepare(engine::GameObject* cup) {
    if (!cup) return;
    // A cup without a "Body" child lends its own material; if that is missing too, the pips are
    // based on light grey.
    engine::Material* shell = MaterialOf(Body(cup) ? Body(cup) : cup);
    for (engine::GameObject* pip : Pips(cup)) {
        engine::Material* m = MaterialOf(pip);
        if (!m) continue;
        // A hollow in the cup's own colour: the empty slots read as slots.
        engine::Color base = shell ? shell->color : engine::Color{0.8f, 0.8f, 0.8f, 1};
        // A shell channel of 0.8 becomes 0.56. Clearing unlit also lets Light treat the pip as
        // new.
        m->color = engine::Color{base.r * 0.7f, base.g * 0.7f, base.b * 0.7f, 1.0f};
        m->unlit = false;
    }
}

void Show(engine::GameObject* cup, int count, int needed) {
    if (!cup) return;
    std::vector<engine::GameObject*> pips = Pips(cup);
    if (pips.empty()) return;
    // Counts beyond the number of pips light them all and index no further.
    int lit = std::clamp(count, 0, static_cast<int>(pips.size()));
    for (int i = 0; i < lit; ++i) Light(pips[static_cast<size_t>(i)], kLit);
    // Equality, not >=, so balls after the filling one do not set off the celebration again.
    if (count == needed) Celebrate(cup);
    if (count > needed) {
        engine::GameObject* over = nullptr;
        for (size_t i = 0; i < cup->childCount(); ++i)
            if (cup->child(i)->name() == kOverPip) over = cup->child(i);
        engine::Scene* scene = cup->scene();
        if (!over && scene) {
            engine::GameObject* last = pips.back();
            over = scene->Instantiate(last, cup);
            over->SetName(kOverPip);
            engine::Vector3 p = last->transform()->localPosition();
            // The extra pip continues the row's spacing: neighbours at 0.26 and 0.52 put it at
            // 0.78. A single pip has no neighbour to measure from, so 0.26 is used.
            float step = pips.size() > 1
                             ? p.x - pips[pips.size() - 2]->transform()->localPosition().x
                             : 0.26f;
            over->transform()->SetLocalPosition({p.x + step, p.y, p.z});
        }
        if (over) Light(over, kOver);
    }
}

}  // namespace CupFillLook
