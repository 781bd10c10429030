// One physics step of a level-like world — twenty balls in an open box on a
// kinematic body that is turned back and forth, a floor below, a cup trigger —
// run through the engine (PhysicsSystem and components, with callbacks on the
// balls and the cup), through the engine with the game's own level pieces and
// level controller, and built directly in Bullet and stepped alone. The goal
// is the engine and the game at most 1.3 times Bullet alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/PreferencesStore.h"
#include "level/BallsController.h"
#include "level/GameManager.h"
#include "level/TargetCupManager.h"

#include <filesystem>
#include <unistd.h>

using namespace engine;

namespace {

constexpr int kBalls = 20;
constexpr float kBallRadius = 0.08f;
constexpr int kWarmUpSteps = 100;

struct WallSpec {
    Vector3 at, size;
};
constexpr WallSpec kWalls[] = {
    {{0, -0.4f, 0}, {1.2f, 0.04f, 0.5f}}, {{-0.6f, 0, 0}, {0.04f, 0.8f, 0.5f}}, {{0.6f, 0, 0}, {0.04f, 0.8f, 0.5f}},
    {{0, 0, -0.25f}, {1.2f, 0.8f, 0.04f}}, {{0, 0, 0.25f}, {1.2f, 0.8f, 0.04f}},
};

Vector3 BallStart(int i) {
    return {-0.45f + 0.2f * static_cast<float>(i % 5), -0.25f + 0.17f * static_cast<float>(i / 5), i % 2 ? 0.05f : -0.05f};
}

// The container rocks by up to 25 degrees, so the balls keep rolling but stay in.
float ContainerAngle(int step) { return 25.0f * std::sin(static_cast<float>(step) * 0.05f); }

// What a level puts on balls and cups: callbacks that look at tags.
struct BallPiece : Component, PhysicsCallbacks {
    int hits = 0;
    void OnTriggerEnter(Collider* other) override { hits += other->gameObject()->CompareTag("Boundery"); }
};
struct CupPiece : Component, PhysicsCallbacks {
    int entries = 0;
    void OnTriggerEnter(Collider* other) override { entries += other->gameObject()->CompareTag("Ball"); }
};

// Times Bullet's own step inside the frame loop, for the same-state ratio.
struct TimedPhysicsSystem : PhysicsSystem {
    std::chrono::steady_clock::duration inStep{};
    void PhysicsStep(float dt) override {
        auto t0 = std::chrono::steady_clock::now();
        PhysicsSystem::PhysicsStep(dt);
        inStep += std::chrono::steady_clock::now() - t0;
    }
};

struct EngineWorld {
    std::unique_ptr<Engine> engine;
    PhysicsSystem* physics = nullptr;
    GameObject* bucket = nullptr;
    int step = 0;

    // With `game`, the pieces are the game's own (ball, cup, level
    // controller judging the run at every step) instead of small stand-ins.
    explicit EngineWorld(bool game = false) {
        RegisterPhysicsTypes();
        engine = std::make_unique<Engine>(true);
        physics = engine->AddSystem(std::make_unique<TimedPhysicsSystem>());
        Scene& s = engine->scene();
        if (game) {
            static const std::filesystem::path prefs =
                std::filesystem::temp_directory_path() / ("cupdrop_bench_" + std::to_string(::getpid()) + ".db");
            std::filesystem::remove(prefs);
            PreferencesStore::Open(prefs);
            s.CreateGameObject("Game Manager")->AddComponent<GameManager>()->rotateParam = 1;
        }
        GameObject* floor = s.CreateGameObject("floor");
        floor->transform()->SetPosition({0, -2.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
        GameObject* cup = s.CreateGameObject("cup");
        cup->transform()->SetPosition({-1.0f, -1.7f, 0});
        auto* zone = cup->AddComponent<BoxCollider>();
        zone->SetSize({1, 0.6f, 1});
        zone->SetIsTrigger(true);
        if (game) {
            cup->AddComponent<TargetCupManager>()->BallsNedded = kBalls;
        } else {
            cup->AddComponent<CupPiece>();
        }
        bucket = s.CreateGameObject("bucket");
        bucket->AddComponent<Rigidbody>()->SetIsKinematic(true);
        for (const WallSpec& w : kWalls) {
            GameObject* g = s.CreateGameObject("wall", bucket);
            g->transform()->SetLocalPosition(w.at);
            g->AddComponent<BoxCollider>()->SetSize(w.size);
        }
        for (int i = 0; i < kBalls; ++i) {
            GameObject* b = s.CreateGameObject("ball");
            b->SetTag("Ball");
            b->transform()->SetPosition(BallStart(i));
            auto* c = b->AddComponent<SphereCollider>();
            c->SetRadius(kBallRadius);
            c->SetBounciness(0.2f);
            c->SetRollingFriction(0.01f);
            auto* rb = b->AddComponent<Rigidbody>();
            rb->SetMass(0.1f);
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
            if (game) {
                b->AddComponent<BallsController>();
            } else {
                b->AddComponent<BallPiece>();
            }
        }
        s.RunPendingStarts();
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    // What one fixed step does for physics: the container turned by its
    // transform, then the physics system's three phases.
    void Step() {
        bucket->transform()->SetLocalRotation(Quaternion::AngleAxis(ContainerAngle(step++), Vector3::Forward()));
        physics->BeforePhysicsStep();
        physics->PhysicsStep(0.02f);
        physics->AfterPhysicsStep();
    }
};

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The same bodies, shapes and settings, made and moved with Bullet's own API.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> walls;
    int step = 0;

    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, int flags) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setCollisionFlags(body->getCollisionFlags() | flags);
        body->setFriction(0.6f);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }
    btCollisionShape* Box(const Vector3& size) {
        auto box = std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f);
        box->setMargin(std::min(0.01f, std::min({size.x, size.y, size.z}) * 0.25f));
        shapes.push_back(std::move(box));
        return shapes.back().get();
    }

    BulletWorld() {
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        Add(Box({10, 1, 10}), 0, {0, -2.5f, 0}, 0);
        Add(Box({1, 0.6f, 1}), 0, {-1.0f, -1.7f, 0}, btCollisionObject::CF_NO_CONTACT_RESPONSE);
        for (const WallSpec& w : kWalls) {
            btRigidBody* wall = Add(Box(w.size), 0, {w.at.x, w.at.y, w.at.z}, btCollisionObject::CF_KINEMATIC_OBJECT);
            wall->setCollisionFlags(wall->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
            wall->setActivationState(DISABLE_DEACTIVATION);
            walls.push_back(wall);
        }
        shapes.push_back(std::make_unique<btSphereShape>(kBallRadius));
        btCollisionShape* sphere = shapes.back().get();
        for (int i = 0; i < kBalls; ++i) {
            Vector3 p = BallStart(i);
            btRigidBody* b = Add(sphere, 0.1f, {p.x, p.y, p.z}, 0);
            b->setRestitution(0.2f);
            b->setRollingFriction(0.01f);
            b->setDamping(0.0f, 0.0488f);
            b->setSleepingThresholds(0.05f, 0.1f);
            b->setCcdMotionThreshold(kBallRadius * 0.5f);
            b->setCcdSweptSphereRadius(kBallRadius * 0.9f);
        }
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    void Step() {
        btTransform pose(btQuaternion(btVector3(0, 0, 1), ContainerAngle(step++) * 3.14159265f / 180.0f));
        for (size_t i = 0; i < walls.size(); ++i) {
            const Vector3& at = kWalls[i].at;
            walls[i]->setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        }
        world.stepSimulation(0.02f, 0, 0.02f);
    }
};

// Also reports, on the same world state, how much of the step Bullet itself
// took (its share of PhysicsStep): engine_over_bullet is the cost of going
// through the engine, free of the drift between two separately built worlds.
void BM_PhysicsStep_Engine(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    EngineWorld w;
    Clock::duration total{}, bullet{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.bucket->transform()->SetLocalRotation(Quaternion::AngleAxis(ContainerAngle(w.step++), Vector3::Forward()));
        w.physics->BeforePhysicsStep();
        auto t1 = Clock::now();
        w.physics->PhysicsStep(0.02f);
        auto t2 = Clock::now();
        w.physics->AfterPhysicsStep();
        auto t3 = Clock::now();
        total += t3 - t0;
        bullet += t2 - t1;
    }
    double bulletUs = std::chrono::duration<double, std::micro>(bullet).count();
    double totalUs = std::chrono::duration<double, std::micro>(total).count();
    state.counters["bullet_us"] = benchmark::Counter(bulletUs, benchmark::Counter::kAvgIterations);
    int inside = 0;
    for (size_t i = 0; i < w.engine->scene().rootCount(); ++i) {
        GameObject* g = w.engine->scene().root(i);
        if (g->CompareTag("Ball") && g->transform()->position().y > -1.5f) ++inside;
    }
    state.counters["balls_in"] = inside;
    state.counters["engine_over_bullet"] = bulletUs > 0 ? totalUs / bulletUs : 0;
}
BENCHMARK(BM_PhysicsStep_Engine)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_PhysicsStep_BulletAlone(benchmark::State& state) {
    BulletWorld w;
    for (auto _ : state) w.Step();
    int inside = 0;
    for (auto& b : w.bodies)
        if (b->getInvMass() > 0 && b->getWorldTransform().getOrigin().y() > -1.5f) ++inside;
    state.counters["balls_in"] = inside;
}
BENCHMARK(BM_PhysicsStep_BulletAlone)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The whole fixed step as the frame loop runs it (FixedUpdate turning the
// container, the physics phases, one frame's other phases around it).
struct Rocker : Component {
    int step = kWarmUpSteps;
    void FixedUpdate() override {
        transform()->SetLocalRotation(Quaternion::AngleAxis(ContainerAngle(step++), Vector3::Forward()));
    }
};

void BM_PhysicsStep_EngineFrame(benchmark::State& state) {
    EngineWorld w;
    w.bucket->AddComponent<Rocker>();
    for (auto _ : state) w.engine->RunPhysicsSteps(1);
}
BENCHMARK(BM_PhysicsStep_EngineFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same fixed step with the game's pieces and its level controller: the
// cost a level adds on top of Bullet, to compare with BulletAlone.
// game_over_bullet: the whole step over Bullet's share of it, on the same
// world state (the worlds of the other benchmarks drift apart from this one).
void BM_PhysicsStep_GameFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    EngineWorld w(true);
    w.bucket->AddComponent<Rocker>();
    auto* timed = static_cast<TimedPhysicsSystem*>(w.physics);
    timed->inStep = {};
    Clock::duration total{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.engine->RunPhysicsSteps(1);
        total += Clock::now() - t0;
    }
    double bulletUs = std::chrono::duration<double, std::micro>(timed->inStep).count();
    double totalUs = std::chrono::duration<double, std::micro>(total).count();
    state.counters["bullet_us"] = benchmark::Counter(bulletUs, benchmark::Counter::kAvgIterations);
    state.counters["game_over_bullet"] = bulletUs > 0 ? totalUs / bulletUs : 0;
    state.counters["balls"] = w.engine->scene().CountWithTag("Ball");
}
BENCHMARK(BM_PhysicsStep_GameFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
