/*
 * Builds a scene in code from a camera, a light, a floor, a tilted container, cups, balls and two
 * particle effects, then adds a UI canvas described in JSON. Meshes go through one helper that
 * attaches a filter and a renderer; the caller then sizes and places the object it returns. The
 * JSON becomes a prefab in the second scene, and a copy of it is put into the first, so type
 * registration has to come before that. Optional extra balls and quads go on fixed grids, so equal
 * options give an equal layout.
 */
#include "DemoScene.h"

#include <cmath>

#include "engine/app/PrefabLoader.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITypes.h"

using namespace engine;

namespace demo {

// Yaw is 0 along +z, and y is negated so that a positive pitch looks down. The square root is the
// horizontal length and cannot be negative, which keeps pitch within -90 to 90 degrees. Example:
// direction (0, -3.9, 9) gives yaw 0 and pitch atan2(3.9, 9), about 23.4 degrees. Straight up or
// down, yaw falls back to atan2(0, 0) = 0.
Quaternion LookRotation(const Vector3& d) {
    Vector3 n = d.Normalized();
    float yaw = std::atan2(n.x, n.z) * kRad2Deg;
    float pitch = std::atan2(-n.y, std::sqrt(n.x * n.x + n.z * n.z)) * kRad2Deg;
    return Quaternion::Euler(pitch, yaw, 0);
}

namespace {

// A null parent leaves the object at the scene's root. An alpha below 1 in the colour does not
// switch on transparency by itself; the flag has to be passed as well.
GameObject* MeshObject(Scene& s, const char* name, GameObject* parent, MeshShape shape, const Color& color,
                       float gloss, bool transparent = false) {
    GameObject* g = s.CreateGameObject(name, parent);
    auto* f = g->AddComponent<MeshFilter>();
    f->SetShape(shape);
    auto* r = g->AddComponent<MeshRenderer>();
    r->material().color = color;
    r->material().glossiness = gloss;
    r->material().transparent = transparent;
    return g;
}

// The loops below pick from this with a literal % 6, so that number must follow the array's
// length.
const Color kBallColors[] = {Color::FromHex(0xFF6F91), Color::FromHex(0xFFC845), Color::FromHex(0x4FC3F7),
                             Color::FromHex(0x7ED957), Color::FromHex(0xB388FF), Color::FromHex(0xFF9F5A)};

// The names Panel, Track and Fill form the path looked up after instantiation; if one is renamed
// here alone, the lookup finds nothing and the bar silently keeps its default type. In txt_coin
// the anchors span the parent, so sizeDelta is relative to it: 220 - 96 = 124 wide.
const char* kUI = R"({
  "name": "Canvas",
  "transform": {"type": "RectTransform"},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Coins", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
       "pivot": [1, 1], "anchoredPosition": [-28, -36], "sizeDelta": [220, 76]},
     "components": [{"type": "Image", "color": "#FFFFFFD9", "shape": 1, "cornerRadius": 38}],
     "children": [
       {"name": "Disc", "transform": {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
          "anchoredPosition": [40, 0], "sizeDelta": [56, 56]},
        "components": [{"type": "Image", "color": "#FFC83D", "shape": 2}],
        "children": [
          {"name": "Inner", "transform": {"type": "RectTransform", "sizeDelta": [36, 36]},
           "components": [{"type": "Image", "color": "#FFE08A", "shape": 2}]}]},
       {"name": "txt_coin", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
          "sizeDelta": [-96, 0], "anchoredPosition": [32, 0]},
        "components": [{"type": "Text", "text": "1280", "fontSize": 40, "bold": true, "alignment": 4,
                         "color": "#6B4A2B"}]}]},
    {"name": "Panel", "transform": {"type": "RectTransform", "anchoredPosition": [0, -400], "sizeDelta": [600, 380]},
     "components": [{"type": "Image", "color": "#FFF8EC", "shape": 1, "cornerRadius": 32}],
     "children": [
       {"name": "Ribbon", "transform": {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
          "anchoredPosition": [0, -8], "sizeDelta": [420, 96]},
        "components": [{"type": "Image", "color": "#FF7A9C", "shape": 1, "cornerRadius": 48}],
        "children": [
          {"name": "Title", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           "components": [{"type": "Text", "text": "关卡完成", "fontSize": 56, "bold": true, "alignment": 4,
                            "color": "#FFFFFF"}]}]},
       {"name": "Body", "transform": {"type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [520, 80]},
        "components": [{"type": "Text", "text": "获得金币 +50", "fontSize": 36, "alignment": 4,
                         "color": "#7A5A3A"}]},
       {"name": "Track", "transform": {"type": "RectTransform", "anchoredPosition": [0, -20], "sizeDelta": [460, 36]},
        "components": [{"type": "Image", "color": "#F1E3CF", "shape": 1, "cornerRadius": 18}],
        "children": [
          {"name": "Fill", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           "components": [{"type": "Image", "color": "#FFB238", "shape": 1, "cornerRadius": 18, "fillAmount": 0.65}]}]},
       {"name": "btn_Continue", "transform": {"type": "RectTransform", "anchoredPosition": [0, -110],
          "sizeDelta": [360, 104]},
        "components": [{"type": "Image", "color": "#4CD964", "shape": 1, "cornerRadius": 52}],
        "children": [
          {"name": "Label", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           "components": [{"type": "Text", "text": "继续", "fontSize": 48, "bold": true, "alignment": 4,
                            "color": "#FFFFFF"}]}]}]}
  ]
})";

}  // namespace

// The prefab is built into `templates`, while everything else goes into `s`. The registration
// calls run on each build, so they have to tolerate being repeated: a caller may build twice in
// one process.
void BuildDemoScene(Scene& s, Scene& templates, const DemoOptions& o) {
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterUITypes();

    GameObject* camObj = s.CreateGameObject("Main Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 52;
    cam->backgroundColor = Color::FromHex(0xCFEAFF);
    Vector3 eye{0, 6.2f, -9.0f};
    camObj->transform()->SetPosition(eye);
    camObj->transform()->SetRotation(LookRotation(Vector3{0, 2.3f, 0} - eye));

    GameObject* sun = s.CreateGameObject("Light");
    sun->AddComponent<Light>();
    sun->transform()->SetRotation(LookRotation({-0.35f, -0.9f, 0.45f}));

    GameObject* floor = MeshObject(s, "Floor", nullptr, MeshShape::Box, Color::FromHex(0xFFE3C9), 0.05f);
    // The box is 0.4 thick and centred at y = -0.2, which puts its top at y = 0, the level the
    // cups and loose balls stand on.
    floor->GetComponent<MeshFilter>()->SetSize({60, 0.4f, 60});
    floor->transform()->SetPosition({0, -0.2f, 20});

    // The container: an open box of five thin glassy walls, tilted.
    GameObject* box = s.CreateGameObject("Container");
    box->transform()->SetPosition({0, 2.9f, 0.5f});
    box->transform()->SetRotation(Quaternion::Euler(0, 0, -14));
    struct Wall {
        Vector3 pos, size;
    };
    // Order matters: bottom, left, right, back, front. The loop recognises the front wall, the one
    // nearest the camera at negative z, by its index 4, and makes that one transparent so the
    // balls show through. Positions are local to the container, so its tilt carries the walls
    // along.
    const Wall walls[] = {{{0, -0.9f, 0}, {2.4f, 0.12f, 1.4f}}, {{-1.14f, 0, 0}, {0.12f, 1.8f, 1.4f}},
                          {{1.14f, 0, 0}, {0.12f, 1.8f, 1.4f}}, {{0, 0, 0.64f}, {2.4f, 1.8f, 0.12f}},
                          {{0, 0, -0.64f}, {2.4f, 1.8f, 0.12f}}};
    int wi = 0;
    for (const Wall& w : walls) {
        bool front = wi == 4;
        GameObject* g = MeshObject(s, "Wall", box, MeshShape::Box,
                                   front ? Color(0.9f, 0.97f, 1.0f, 0.25f) : Color::FromHex(0xB9E4FF), 0.5f, front);
        g->GetComponent<MeshFilter>()->SetSize(w.size);
        g->transform()->SetLocalPosition(w.pos);
        ++wi;
    }
    for (int i = 0; i < o.balls; ++i) {
        GameObject* b = MeshObject(s, "Ball", box, MeshShape::Sphere, kBallColors[i % 6], 0.9f);
        b->SetTag("Ball");
        b->GetComponent<MeshFilter>()->SetRadius(0.27f);
        // Four balls to a row, with rows stacked upwards: ball 5 is column 1, row 1, at x = -0.25,
        // y = -0.05. Columns are 0.5 apart, less than the 0.54 diameter, so z alternates by 0.3 to
        // keep neighbours in a row from touching: their centres end up about 0.58 apart.
        float x = -0.75f + 0.5f * static_cast<float>(i % 4), y = -0.55f + 0.5f * static_cast<float>(i / 4);
        b->transform()->SetLocalPosition({x, y, (i % 2) ? 0.15f : -0.15f});
    }

    const Color cupColors[] = {Color::FromHex(0xFF9EC4), Color::FromHex(0xFFD36E), Color::FromHex(0xC7A8FF)};
    for (int i = 0; i < 3; ++i) {
        GameObject* cup = MeshObject(s, "Cup", nullptr, MeshShape::Lathe, cupColors[i], 0.45f);
        auto* f = cup->GetComponent<MeshFilter>();
        // Points are radius and height, from the base up: 0.46 wide at the bottom, 0.66 at the
        // rim, 1.0 high.
        f->SetProfile({{0.46f, 0}, {0.52f, 0.35f}, {0.62f, 0.9f}, {0.66f, 1.0f}});
        f->SetWallThickness(0.07f);
        f->SetSegments(48);
        cup->transform()->SetPosition({-2.1f + 2.1f * static_cast<float>(i), 0, -0.4f});
    }
    GameObject* inCup = MeshObject(s, "Ball", nullptr, MeshShape::Sphere, kBallColors[2], 0.9f);
    inCup->GetComponent<MeshFilter>()->SetRadius(0.27f);
    // Same x and z as the third cup (-2.1 + 2.1 * 2 = 2.1). The ball's underside is at 0.36 - 0.27
    // = 0.09, just above the 0.07 wall thickness.
    inCup->transform()->SetPosition({2.1f, 0.36f, -0.4f});

    for (int i = 0; i < o.extraMeshes; ++i) {
        GameObject* b = MeshObject(s, "Ball", nullptr, MeshShape::Sphere, kBallColors[i % 6], 0.9f);
        b->GetComponent<MeshFilter>()->SetRadius(0.22f);
        // Rows of 15 going away from the camera; y equals the radius, so the balls rest on the
        // floor. Ball 17 is column 2, row 1: x = -2.9, z = 3.1.
        b->transform()->SetPosition({-4.0f + 0.55f * static_cast<float>(i % 15), 0.22f, 2.5f + 0.6f * static_cast<float>(i / 15)});
    }

    // Configured while inactive, so the burst on switching on uses these values.
    GameObject* confetti = s.CreateInactiveGameObject("ConfettiFX");
    confetti->transform()->SetPosition({0, 0.5f, 0.8f});
    auto* ps = confetti->AddComponent<ParticleSystem>();
    ps->burstCount = 160;
    ps->speed = {5.0f, 9.0f};
    ps->spreadAngle = 38;
    ps->size = {0.1f, 0.16f};
    // A fixed seed, so that runs with the same frame times can show the same burst.
    ps->seed = 7;

    GameObject* sparkle = s.CreateInactiveGameObject("Obj_keyEffect");
    sparkle->transform()->SetPosition({2.1f, 1.3f, -0.4f});
    auto* sp = sparkle->AddComponent<ParticleSystem>();
    sp->style = ParticleStyle::Sparkles;
    sp->burstCount = 14;
    sp->speed = {0.2f, 0.6f};
    sp->spreadAngle = 180;
    sp->gravity = 0;
    sp->size = {0.12f, 0.22f};
    sp->colors = {Color::FromHex(0xFFC93C), Color::FromHex(0xFF9EC4)};
    sp->lifetime = {3, 4};
    sp->seed = 3;
    confetti->SetActive(true);
    sparkle->SetActive(true);

    if (o.ui) {
        PrefabLoader loader(".");
        GameObject* t = loader.BuildPrefab(templates, Json::parse(kUI), "demo-ui");
        GameObject* canvas = s.Instantiate(t);
        // "type" names the component in prefab JSON, so the fill mode is set here.
        if (GameObject* fill = canvas->FindByRelativePath("Panel/Track/Fill"))
            fill->GetComponent<Image>()->SetType(Image::ImageType::Filled);
        for (int i = 0; i < o.uiQuads; ++i) {
            GameObject* q = s.CreateGameObject("Dot", canvas);
            // A plain object has no RectTransform, so its transform is swapped before the size and
            // anchored position can be set.
            auto* rt = q->ReplaceTransform<RectTransform>();
            rt->SetSizeDelta({22, 22});
            // 23 to a row, from x = -330 to 330, with rows going down. Quad 25 is column 2, row 1:
            // (-270, 390). A 22 unit quad on a 30 unit step leaves a gap of 8.
            rt->SetAnchoredPosition({-330.0f + 30.0f * static_cast<float>(i % 23), 420.0f - 30.0f * static_cast<float>(i / 23)});
            auto* img = q->AddComponent<Image>();
            img->SetShape(Image::Shape::RoundedRectangle);
            img->SetCornerRadius(6);
            img->SetColor(kBallColors[i % 6]);
        }
    }
}

}  // namespace demo
