/*
 * Drops a ball onto the floor and checks that it comes to rest there with one logged collision
 * whose contact normal points up.
 */
#include "PhysicsTestUtil.h"

using namespace physicstest;

TEST_F(PhysicsTest, BallFallsAndRestsOnFloor) {
    Floor();
    GameObject* ball = Ball("ball", {0, 1, 0});
    auto* l = ball->AddComponent<Listener>();
    Step(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "ball:CollisionEnter:floor");
    ASSERT_FALSE(l->lastContacts.empty());
    EXPECT_NEAR(l->lastContacts[0].normal.y, 1.0f, 1e-3f);
}
