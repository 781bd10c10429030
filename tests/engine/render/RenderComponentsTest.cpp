// The drawing components without any GL: camera projections, materials in
// prefab JSON, particles on the game clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        // Camera::main() takes no scene, so the fixture makes its own scene the active one.
        Scene::SetActive(&scene);
        GameObject* g = scene.CreateGameObject("Cam");
        cam = g->AddComponent<Camera>();
        g->transform()->SetPosition({1, 2, -5});
        // Placed off the origin and turned on two axes, so a swapped axis or a lost translation
        // cannot cancel out.
        g->transform()->SetRotation(Quaternion::Euler(20, 10, 0));
    }
    // The scene is a member and dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { Scene::SetActive(nullptr); }
    Scene scene{"Cam", true};
    Camera* cam = nullptr;
};

TEST_F(CameraTest, ViewportAndWorldPointsRoundTrip) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->orthographic = ortho;
        // x and y are fractions of the viewport and z is the distance along forward. The last
        // point lies outside the viewport and must still come back unchanged, so neither mapping
        // may clamp.
        for (Vector3 v : {Vector3{0.5f, 0.5f, 3}, Vector3{0.1f, 0.9f, 7}, Vector3{1.2f, -0.2f, 0.5f}}) {
            Vector3 w = cam->ViewportToWorldPoint(v);
            ExpectNear(cam->WorldToViewportPoint(w), v);
        }
        // The screen centre looks straight ahead.
        Ray r = cam->ScreenPointToRay({270, 480, 0});
        ExpectNear(r.direction, cam->transform()->forward());
        // A ray through a corner passes the matching world point.
        Vector3 far = cam->ViewportToWorldPoint({0, 1, 10});
        Ray c = cam->ViewportPointToRay({0, 1, 0});
        // Measured from the ray's own origin, not from the camera, because parallel orthographic
        // rays each start at a different point.
        Vector3 toFar = (far - c.origin).Normalized();
        ExpectNear(toFar, c.direction, 1e-3f);
    }
}

TEST_F(CameraTest, ProjectionAgreesWithViewportMapping) {
    Vector3 world{0.3f, 1.1f, 2.0f};
    Vector3 vp = cam->WorldToViewportPoint(world);
    Matrix4x4 vpm = cam->projectionMatrix() * cam->worldToCameraMatrix();
    Vector4 clip = vpm * Vector4{world.x, world.y, world.z, 1};
    // Dividing by w gives -1 to 1, and the rest maps that to the viewport's 0 to 1, so a clip x of
    // 0 lands at 0.5.
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, vp.x, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, vp.y, 1e-4f);
    EXPECT_NEAR(clip.w, vp.z, 1e-4f);  // depth along forward
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraThenTheLowestDepth) {
    GameObject* other = scene.CreateGameObject("Other");
    auto* second = other->AddComponent<Camera>();
    // Lower than the depth cam was left with, so this camera wins as long as neither is tagged.
    second->depth = -1;
    EXPECT_EQ(Camera::main(), second);
    cam->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), cam);
    // An inactive camera is passed over even when it has the tag.
    cam->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    scene.DestroyImmediate(other);
    // One camera is destroyed and the other is still inactive, so none is left to return.
    EXPECT_EQ(Camera::main(), nullptr);
}

class RenderPrefabTest : public ::testing::Test {
protected:
    // Both sets of types must be registered before Build, because the loader finds components by
    // their type name.
    void SetUp() override {
        RegisterCoreTypes();
        RegisterRenderTypes();
    }
    GameObject* Build(const Json& components) {
        return loader.BuildPrefab(templates, {{"name", "Thing"}, {"components", components}}, "thing.json");
    }
    Scene templates{"Templates", false};
    Scene live{"Live", true};
    PrefabLoader loader{"."};
};

TEST_F(RenderPrefabTest, MaterialsLoadDumpAndCopyApart) {
    GameObject* t = Build(Json::array(
        {{{"type", "MeshFilter"}, {"shape", "sphere"}},
         {{"type", "MeshRenderer"},
          {"materials", {{{"color", "#FF8000"}, {"glossiness", 0.9}, {"textureOffset", {0.25, 0}}}}}}}));
    auto* r = t->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->materials.size(), 1u);
    EXPECT_EQ(r->material().color, Color::FromHex(0xFF8000));
    EXPECT_FLOAT_EQ(r->material().glossiness, 0.9f);
    // The JSON key textureOffset and the property name _MainTex reach the same value.
    EXPECT_EQ(r->material().GetTextureOffset("_MainTex"), (Vector2{0.25f, 0}));
    EXPECT_EQ(DumpComponent(*r)["materials"][0]["glossiness"], 0.9f);

    // A copy has materials of its own: changing one leaves the other be.
    GameObject* copy = live.Instantiate(t);
    auto* rc = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(rc->sharedMaterial(), r->sharedMaterial());
    rc->material().color.a = 0.5f;
    EXPECT_FLOAT_EQ(r->material().color.a, 1.0f);
    // Code holding the renderer's material changes what the renderer draws.
    MaterialPtr held = rc->sharedMaterial();
    // The pointer is shared and not a snapshot, so the change shows up through the renderer.
    held->SetTextureOffset("_MainTex", {3, 4});
    EXPECT_EQ(rc->material().textureOffset, (Vector2{3, 4}));
}

TEST_F(RenderPrefabTest, BadMaterialsAndStylesNameTheirPlace) {
    struct Bad {
        Json components;
        const char* where;
    };
    // An unknown key such as colour is an error rather than being skipped, and the path names the
    // key inside its material.
    const Bad cases[] = {
        {Json::array({{{"type", "MeshRenderer"}, {"materials", {{{"colour", "#FFFFFF"}}}}}}),
         "/components/0/materials/0/colour"},
        {Json::array({{{"type", "MeshRenderer"}, {"materials", {{{"glossiness", "high"}}}}}}),
         "/components/0/materials/0/glossiness"},
        {Json::array({{{"type", "ParticleSystem"}, {"style", "smoke"}}}), "/components/0/style"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.where);
        try {
            Build(c.components);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

class ParticleTest : public ::testing::Test {
protected:
    // The game clock is global, so each test starts it afresh.
    void SetUp() override { Time::Reset(); }
    // The object stays inactive until its fields are set. On an active object the component would
    // start playing inside AddComponent, before playOnAwake and seed could take effect.
    ParticleSystem* Make(bool playOnAwake = false) {
        GameObject* g = scene.CreateInactiveGameObject("FX");
        auto* p = g->AddComponent<ParticleSystem>();
        p->playOnAwake = playOnAwake;
        p->seed = 5;
        g->SetActive(true);
        return p;
    }
    Scene scene{"FX", true};
};

TEST_F(ParticleTest, BurstRisesFallsAndEnds) {
    ParticleSystem* p = Make();
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    // The burst is out as soon as Play returns, with no Simulate call needed.
    ASSERT_EQ(p->particleCount(), static_cast<size_t>(p->burstCount));
    float y0 = 0;
    for (const Particle& q : p->particles()) y0 += q.position.y;
    p->Simulate(0.2f);
    float upSum = 0;
    for (const Particle& q : p->particles()) upSum += q.position.y;
    EXPECT_GT(upSum, y0);  // thrown upwards first
    for (int i = 0; i < 100; ++i) p->Simulate(0.02f);
    // By now 2.2 seconds have been simulated. With no particles left the sum would be 0 and the
    // check would fail, so some have to live longer than that.
    float vy = 0;
    for (const Particle& q : p->particles()) vy += q.velocity.y;
    EXPECT_LT(vy, 0);  // then falling
    // Gives up after 10 simulated seconds, so a system that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 200 && p->isPlaying(); ++i) p->Simulate(0.05f);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleTest, SameSeedSameParticlesAndTheGameRandomUntouched) {
    Random::InitState(42);
    int expected = Random::Range(0, 1000000);
    // Rewinds to the state expected was drawn from. If the particles drew from the game's Random,
    // the final draw would no longer match.
    Random::InitState(42);
    ParticleSystem* a = Make();
    ParticleSystem* b = Make();
    a->Play();
    b->Play();
    a->Simulate(0.3f);
    b->Simulate(0.3f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    for (size_t i = 0; i < a->particleCount(); ++i) {
        // Exact equality is meant: the same seed and the same step must give identical values, not
        // just close ones.
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].color, b->particles()[i].color);
    }
    EXPECT_EQ(Random::Range(0, 1000000), expected);
}

TEST_F(ParticleTest, PlaysWhenSwitchedOnAndClearsWhenSwitchedOff) {
    ParticleSystem* p = Make(true);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_GT(p->particleCount(), 0u);
    p->gameObject()->SetActive(false);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0u);
    p->gameObject()->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleTest, StopKeepsFlyingParticlesUnlessCleared) {
    ParticleSystem* p = Make();
    p->Play();
    p->Stop();
    // isPlaying turns false at once even though particles remain, so it does not tell whether
    // there is still something to draw.
    EXPECT_FALSE(p->isPlaying());
    EXPECT_GT(p->particleCount(), 0u);
    p->Play();
    p->Stop(true);
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleTest, LoopingEmitsEveryCycleUpToTheCap) {
    ParticleSystem* p = Make();
    p->loop = true;
    p->duration = 0.5f;
    p->burstCount = 10;
    // Longer than the 5 seconds simulated, so no particle dies and only the cap limits the count.
    p->lifetime = {10, 10};
    p->maxParticles = 35;
    p->Play();
    for (int i = 0; i < 50; ++i) p->Simulate(0.1f);  // ten cycles
    EXPECT_TRUE(p->isPlaying());
    // Ten bursts of 10 would make 100. After three there are 30, so the fourth has room for only
    // five.
    EXPECT_EQ(p->particleCount(), 35u);
}

TEST_F(ParticleTest, RunsOnTheGameClockHeadless) {
    Engine engine(true);
    GameObject* g = engine.scene().CreateGameObject("FX");
    auto* p = g->AddComponent<ParticleSystem>();
    p->seed = 1;
    // The object is active and playOnAwake keeps its default, so the burst is already out and
    // front() is valid below.
    ASSERT_TRUE(p->isPlaying());
    Vector3 before = p->particles().front().position;
    // Simulate is not called here; the engine's own frames have to move the particles.
    engine.RunFrames(10);
    EXPECT_NE(p->particles().front().position, before);
    float alpha = p->AlphaOf(p->particles().front());
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LE(alpha, 1.0f);
}
