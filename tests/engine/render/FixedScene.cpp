/*
 * Builds the 3D scene and the UI list that pixel tests draw. Look and Solid prepare rotations and
 * coloured mesh objects for BuildFixedScene, while BuildFixedUI lays out its rectangles through
 * AddQuad. AddQuad can also be called alone: it appends to whatever the list already holds.
 */
#include "FixedScene.h"

#include <cmath>

#include "engine/core/MeshFilter.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace rendertest {

namespace {
// Turns a direction into pitch and yaw with no roll; a downward direction gives a positive pitch.
// The camera's direction (0, -1.6, 4.5) becomes a pitch of about 19.6 degrees and a yaw of 0.
Quaternion Look(Vector3 d) {
    d = d.Normalized();
    return Quaternion::Euler(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg,
                             std::atan2(d.x, d.z) * kRad2Deg, 0);
}

GameObject* Solid(Scene& s, const char* name, MeshShape shape, Color c, float gloss) {
    GameObject* g = s.CreateGameObject(name);
    g->AddComponent<MeshFilter>()->SetShape(shape);
    auto* r = g->AddComponent<MeshRenderer>();
    r->material().color = c;
    r->material().glossiness = gloss;
    return g;
}
}  // namespace

void BuildFixedScene(Scene& s) {
    GameObject* cam = s.CreateGameObject("Camera");
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = 50;
    c->backgroundColor = Color::FromHex(0xCFEAFF);
    cam->transform()->SetPosition({0, 2.2f, -4.5f});
    cam->transform()->SetRotation(Look(Vector3{0, 0.6f, 0} - Vector3{0, 2.2f, -4.5f}));

    GameObject* sun = s.CreateGameObject("Light");
    sun->AddComponent<Light>();
    sun->transform()->SetRotation(Look({-0.35f, -0.9f, 0.45f}));

    GameObject* floor = Solid(s, "Floor", MeshShape::Box, Color::FromHex(0xFFE3C9), 0.05f);
    floor->GetComponent<MeshFilter>()->SetSize({8, 0.2f, 8});
    // The box is centred on its position, so 0.2 of thickness at y -0.1 puts the top face at y 0,
    // the height of the cup's base.
    floor->transform()->SetPosition({0, -0.1f, 1});

    GameObject* ball = Solid(s, "Ball", MeshShape::Sphere, Color::FromHex(0xFF6F91), 0.9f);
    ball->transform()->SetPosition({-0.7f, 0.5f, 0});

    GameObject* cup = Solid(s, "Cup", MeshShape::Lathe, Color::FromHex(0xC7A8FF), 0.4f);
    auto* f = cup->GetComponent<MeshFilter>();
    f->SetProfile({{0.35f, 0}, {0.45f, 0.8f}});
    f->SetWallThickness(0.06f);
    cup->transform()->SetPosition({0.8f, 0, 0.2f});

    GameObject* glass = Solid(s, "Glass", MeshShape::Box, Color(0.7f, 0.9f, 1.0f, 0.4f), 0.6f);
    glass->GetComponent<MeshRenderer>()->material().transparent = true;
    glass->transform()->SetPosition({0, 0.4f, -1.2f});
    glass->transform()->SetLocalScale({0.8f, 0.8f, 0.1f});

    GameObject* fx = s.CreateGameObject("Confetti");
    fx->transform()->SetPosition({0, 0.3f, 0.5f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // Seed and burst size must be set before Play, which emits the burst at once.
    ps->seed = 11;
    ps->burstCount = 40;
    ps->size = {0.12f, 0.18f};
    ps->Play();
    // Thirty steps of 1/60 leave the burst half a second into its flight.
    for (int i = 0; i < 30; ++i) ps->Simulate(1.0f / 60.0f);
}

void AddQuad(UIDrawList& list, Rect r, Color c, float radius, UITextureKind tex, const std::string& asset, int page,
             const Rect* clip) {
    // Indices count from the start of the whole list, so a second quad has base 4 and indices 4,
    // 5, 6, 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(list.vertices.size());
    Vector2 center{r.x + r.width / 2, r.y + r.height / 2};
    Vector2 half{r.width / 2, r.height / 2};
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& k : corners) {
        UIVertex v;
        v.position = {r.x + k[0] * r.width, r.y + k[1] * r.height};
        // Flipped: the edge at r.y gets v 1 and the opposite edge gets v 0.
        v.uv = {k[0], 1 - k[1]};
        v.color = c;
        v.local = v.position - center;
        // Any negative radius means a plain quad; a radius of 0 still goes through the rounded
        // shape.
        v.shape = radius >= 0 ? Vector4{half.x, half.y, radius, kShapeRoundedRect} : Vector4{0, 0, 0, kShapeNone};
        list.vertices.push_back(v);
    }
    UIDrawCommand cmd;
    cmd.texture = tex;
    cmd.assetPath = asset;
    cmd.glyphPage = page;
    if (clip) {
        cmd.clip = true;
        cmd.clipRect = *clip;
    }
    cmd.firstIndex = static_cast<uint32_t>(list.indices.size());
    cmd.indexCount = 6;
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(base + i);
    list.commands.push_back(cmd);
}

void BuildFixedUI(UIDrawList& list) {
    list.Clear();
    AddQuad(list, {10, 8, 100, 44}, Color::FromHex(0xFFF8EC), 12);
    AddQuad(list, {20, 18, 56, 24}, Color::FromHex(0x4CD964), 12);
    // A radius of half the side makes this square a circle.
    AddQuad(list, {84, 20, 20, 20}, Color::FromHex(0xFFC83D), 10);
    AddQuad(list, {0, 140, 120, 20}, Color(0, 0, 0, 0.25f));
}

}  // namespace rendertest
