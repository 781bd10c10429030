// Physics components as level prefabs describe them.
#include "PhysicsTestUtil.h"
#include "engine/app/PrefabLoader.h"

using namespace physicstest;

namespace {

// The JSON comes from the string and the object is built among the engine's templates, not in the
// scene. The file name is only a label, the one that the error tests look for in messages.
GameObject* Build(Engine& engine, const char* json) {
    PrefabLoader loader(CUPDROP_ASSET_DIR);
    return loader.BuildPrefab(engine.templates(), Json::parse(json), "ball.json");
}

TEST_F(PhysicsTest, PrefabFieldsLoadByNameOrNumber) {
    GameObject* named = Build(*engine_, R"({"name": "ball", "components": [
        {"type": "SphereCollider", "radius": 0.25, "bounciness": 0.4, "rollingFriction": 0.02},
        {"type": "Rigidbody", "mass": 0.5, "constraints": ["FreezePositionZ", "FreezeRotationX"],
         "collisionDetectionMode": "Continuous"}]})");
    auto* rb = named->GetComponent<Rigidbody>();
    // Names in a list are combined as flags, so two names give both bits.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotationX);
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    EXPECT_FLOAT_EQ(rb->mass(), 0.5f);
    EXPECT_FLOAT_EQ(named->GetComponent<SphereCollider>()->radius(), 0.25f);
    EXPECT_FLOAT_EQ(named->GetComponent<SphereCollider>()->rollingFriction(), 0.02f);

    // The same fields as plain numbers: 8 has to mean FreezePositionZ and 1 Continuous, so
    // renumbering either enum would break prefabs written this way.
    GameObject* numbered = Build(*engine_, R"({"name": "ball", "components": [
        {"type": "Rigidbody", "constraints": 8, "collisionDetectionMode": 1}]})");
    EXPECT_EQ(numbered->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezePositionZ);
    EXPECT_EQ(numbered->GetComponent<Rigidbody>()->collisionDetectionMode(), CollisionDetectionMode::Continuous);

    // Dumps read back the same way.
    Json dump = DumpComponent(*rb);
    EXPECT_EQ(dump["collisionDetectionMode"], "Continuous");
    // The dump gives the mode by name but the constraints as a number: the two names loaded above
    // come back as 8 | 16 = 24.
    EXPECT_EQ(dump["constraints"], 8 | 16);

    // The template itself never simulates; its copy does.
    Floor();
    GameObject* copy = scene().Instantiate(named);
    copy->transform()->SetPosition({0, 1, 0});
    Step(100);
    // The floor's top is at y = 0, so a resting copy sits at its radius of 0.25. That also shows
    // that the collider's loaded radius survived the copying.
    EXPECT_NEAR(copy->transform()->position().y, 0.25f, 0.01f);
}

struct BadField {
    const char* json;
    // The path to the bad value inside the JSON, with list elements given by index from 0.
    const char* where;
};

void PrintTo(const BadField& c, std::ostream* os) { *os << c.where; }

class PrefabErrors : public PhysicsTest, public ::testing::WithParamInterface<BadField> {};

// FAIL ends the test when the prefab loads without complaint. Only LoadError is caught, so an
// exception of an unrelated type also fails the test. The message may hold more than the file and
// the path, since they are searched for within it.
TEST_P(PrefabErrors, NameTheFileAndThePlace) {
    try {
        Build(*engine_, GetParam().json);
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("ball.json: ") + GetParam().where), std::string::npos)
            << e.what();
    }
}

// The path goes as deep as the fault does. An unknown name in a list is reported at its element,
// constraints/0, while a value of the wrong shape, such as a bare string for constraints or two
// numbers for size, is reported at the field.
INSTANTIATE_TEST_SUITE_P(
    Prefabs, PrefabErrors,
    ::testing::Values(
        BadField{R"({"name": "b", "components": [{"type": "Rigidbody", "constraints": ["FreezeZ"]}]})",
                 "/components/0/constraints/0"},
        BadField{R"({"name": "b", "components": [{"type": "Rigidbody", "constraints": "FreezePositionZ"}]})",
                 "/components/0/constraints"},
        BadField{R"({"name": "b", "components": [{"type": "Rigidbody", "collisionDetectionMode": "Fast"}]})",
                 "/components/0/collisionDetectionMode"},
        BadField{R"({"name": "b", "components": [{"type": "BoxCollider", "size": [1, 2]}]})",
                 "/components/0/size"}));

}  // namespace
