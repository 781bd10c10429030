// A fixed simulation hashed bit for bit. Level solutions are replayed as input
// scripts, so the same build must give the same poses every time.
//
// When a change to the physics is meant to change results, run
//   test_engine_physics --gtest_filter='Determinism.*'
// and copy the printed hash into kGolden.
#include <cstring>

#include "PhysicsTestUtil.h"

using namespace physicstest;

namespace {

constexpr uint64_t kGolden = 0xc7daa24d75095222;

class CupCounter : public Component, public PhysicsCallbacks {
    CUPDROP_COMPONENT(CupCounter)
public:
    int entries = 0;
    void OnTriggerEnter(Collider* other) override { entries += other->gameObject()->CompareTag("Ball") ? 1 : 0; }
};

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void Add(float f) { Add(&f, sizeof f); }
    void Add(int v) { Add(&v, sizeof v); }
};

// An open box of five walls on a kinematic body, twenty balls inside, turned
// about z by its transform until it pours them onto a floor with a cup. With
// `pressArea` the box also carries a pointer-only collider round its whole
// body, balls included, as the game's containers do.
uint64_t RunContainer(bool pressArea = false) {
    RegisterPhysicsTypes();
    Engine engine(true);
    engine.AddSystem(std::make_unique<PhysicsSystem>());
    Scene& s = engine.scene();

    GameObject* floor = s.CreateGameObject("floor");
    floor->transform()->SetPosition({0, -2.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    GameObject* cup = s.CreateGameObject("cup");
    cup->transform()->SetPosition({-1.0f, -1.7f, 0});
    auto* cupZone = cup->AddComponent<BoxCollider>();
    cupZone->SetSize({1, 0.6f, 1});
    cupZone->SetIsTrigger(true);
    auto* counter = cup->AddComponent<CupCounter>();

    GameObject* bucket = s.CreateGameObject("bucket");
    bucket->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto wall = [&](const Vector3& at, const Vector3& size) {
        GameObject* w = s.CreateGameObject("wall", bucket);
        w->transform()->SetLocalPosition(at);
        w->AddComponent<BoxCollider>()->SetSize(size);
    };
    wall({0, -0.4f, 0}, {1.2f, 0.04f, 0.5f});
    wall({-0.6f, 0, 0}, {0.04f, 0.8f, 0.5f});
    wall({0.6f, 0, 0}, {0.04f, 0.8f, 0.5f});
    wall({0, 0, -0.25f}, {1.2f, 0.8f, 0.04f});
    wall({0, 0, 0.25f}, {1.2f, 0.8f, 0.04f});
    if (pressArea) {
        auto* area = bucket->AddComponent<BoxCollider>();
        area->SetSize({1.24f, 0.84f, 0.54f});
        area->SetPointerOnly(true);
    }

    std::vector<GameObject*> balls;
    for (int i = 0; i < 20; ++i) {
        GameObject* b = s.CreateGameObject("ball", bucket->parent());
        b->SetTag("Ball");
        b->transform()->SetPosition({-0.45f + 0.2f * static_cast<float>(i % 5), -0.25f + 0.17f * static_cast<float>(i / 5),
                                     i % 2 ? 0.05f : -0.05f});
        auto* c = b->AddComponent<SphereCollider>();
        c->SetRadius(0.08f);
        c->SetBounciness(0.2f);
        c->SetRollingFriction(0.01f);
        auto* rb = b->AddComponent<Rigidbody>();
        rb->SetMass(0.1f);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        balls.push_back(b);
    }

    struct Turner : Component {
        void FixedUpdate() override { transform()->Rotate(Vector3::Forward(), 0.6f); }
    };
    bucket->AddComponent<Turner>();
    engine.RunPhysicsSteps(300);

    Hasher h;
    for (GameObject* b : balls) {
        Vector3 p = b->transform()->position();
        Quaternion q = b->transform()->rotation();
        h.Add(p.x), h.Add(p.y), h.Add(p.z);
        h.Add(q.x), h.Add(q.y), h.Add(q.z), h.Add(q.w);
    }
    h.Add(counter->entries);
    return h.h;
}

TEST(Determinism, TwoRunsInOneProcessAgree) { EXPECT_EQ(RunContainer(), RunContainer()); }

TEST(Determinism, ContainerPourMatchesGolden) {
    uint64_t actual = RunContainer();
    EXPECT_EQ(actual, kGolden) << "hash 0x" << std::hex << actual;
}

TEST(Determinism, APressAreaLeavesThePourBitForBitTheSame) {
    uint64_t actual = RunContainer(true);
    EXPECT_EQ(actual, kGolden) << "hash 0x" << std::hex << actual;
}

}  // namespace
