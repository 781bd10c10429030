// A headless engine with physics, shape builders and a component that writes
// down every physics callback it hears, shared by the physics tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physicstest {

using namespace engine;

// One log serves the whole test program: the function is inline, so its static is the same object
// in each source file that includes this header. Lines stay until somebody clears them, which the
// fixture does around each test.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A null collider gets a printable name, so a callback with nothing on the other side still leaves
// a readable line in the log.
inline std::string NameOf(const Collider* c) { return c ? c->gameObject()->name() : "<null>"; }

// "ball:TriggerEnter:cup" for each callback, in the order received.
class Listener : public Component, public PhysicsCallbacks {
    CUPDROP_COMPONENT(Listener)
public:
    void OnTriggerEnter(Collider* other) override { Write("TriggerEnter", other); }
    // Stays are counted even when they are not written. A body at rest can report one on step
    // after step, which would bury the enter and exit lines that tests compare exactly, so logging
    // them has to be asked for.
    void OnTriggerStay(Collider* other) override {
        if (logStays) Write("TriggerStay", other);
        ++stays;
    }
    void OnTriggerExit(Collider* other) override { Write("TriggerExit", other); }
    // The contact points are copied into lastContacts first and lastEnter.contacts is then set
    // from that copy. A test reading lastEnter after the step thus depends on storage the listener
    // owns, not on what the caller passed for the length of the callback.
    void OnCollisionEnter(const Collision& c) override {
        Write("CollisionEnter", c.collider);
        lastEnter = c;
        lastContacts.assign(c.contacts.begin(), c.contacts.end());
        lastEnter.contacts = lastContacts;
    }
    void OnCollisionStay(const Collision& c) override {
        if (logStays) Write("CollisionStay", c.collider);
        ++stays;
    }
    void OnCollisionExit(const Collision& c) override { Write("CollisionExit", c.collider); }

    bool logStays = false;
    int stays = 0;
    Collision lastEnter;
    std::vector<ContactPoint> lastContacts;

private:
    void Write(const char* what, const Collider* other) {
        Log().push_back(gameObject()->name() + ":" + what + ":" + NameOf(other));
    }
};

class PhysicsTest : public ::testing::Test {
public:
    // Types are registered before the engine exists, so components can be added as soon as a test
    // has a scene. A fixture that overrides this must call it first, since Box, Ball and Step go
    // through engine_.
    void SetUp() override {
        RegisterPhysicsTypes();
        TypeRegistry::Register<Listener>();
        Log().clear();
        engine_ = std::make_unique<Engine>(true);
        physics_ = engine_->AddSystem(std::make_unique<PhysicsSystem>());
    }
    // The engine goes before the log is cleared, so lines written by components while it is torn
    // down do not leak into the next test.
    void TearDown() override {
        engine_.reset();
        Log().clear();
    }

    Scene& scene() { return engine_->scene(); }
    PhysicsWorld& world() { return *physics_->world(); }
    void Step(int n = 1) { engine_->RunPhysicsSteps(n); }

    GameObject* Ball(const std::string& name, const Vector3& at, float radius = 0.1f, GameObject* parent = nullptr) {
        GameObject* g = scene().CreateGameObject(name, parent);
        g->transform()->SetPosition(at);
        g->AddComponent<SphereCollider>()->SetRadius(radius);
        g->AddComponent<Rigidbody>();
        return g;
    }
    // The position is in world space even under a parent. Without a Rigidbody the box stands still
    // by itself, and under a parent with one it becomes part of that body.
    GameObject* Box(const std::string& name, const Vector3& at, const Vector3& size, GameObject* parent = nullptr) {
        GameObject* g = scene().CreateGameObject(name, parent);
        g->transform()->SetPosition(at);
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    }
    // Centred at -0.5 and 1 high, so its top is at y = 0 and a resting ball's height equals its
    // radius.
    GameObject* Floor() { return Box("floor", {0, -0.5f, 0}, {20, 1, 20}); }
    GameObject* TriggerBox(const std::string& name, const Vector3& at, const Vector3& size) {
        GameObject* g = Box(name, at, size);
        g->GetComponent<BoxCollider>()->SetIsTrigger(true);
        return g;
    }

    std::unique_ptr<Engine> engine_;
    // Owned by engine_, so it must be fetched again whenever a test replaces the engine.
    PhysicsSystem* physics_ = nullptr;
};

}  // namespace physicstest
