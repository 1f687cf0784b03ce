// The kit's character controller: steps, slopes, walls, flags and hits,
// against boxes laid out in a scene.
#include "External/PhysicsKit/NxController.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/Tests/KitSceneTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Drives a character controller through scenes of static boxes and checks where it ends up, which
// collision flags its moves give and which shapes it reports touching. The fixture lays a ground
// and makes controllers that record their hits in one shared list, so a test interested only in
// later hits must clear that list first. Tests add boxes, walk a controller by repeated small
// moves and compare the result with positions worked out from its radius, height and skin.
const float kRadius = 0.3f, kHeight = 1.4f, kSkin = 0.08f;
// Centre height of a controller standing on y = 0.
const float kStanding = kSkin + kRadius + 0.5f * kHeight;

// Keeps a copy of each shape hit in order of arrival, so a test can look at the latest contact or
// search for a given shape. Hits between controllers are dropped.
class Hits : public NxUserControllerHitReport
{
public:
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        hits.push_back(hit);
        return NX_ACTION_NONE;
    }
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }
    std::vector<NxControllerShapeHit> hits;
};

class Controllers : public KitSceneTest
{
protected:
    void SetUp() override
    {
        KitSceneTest::SetUp();
        manager = NxCreateControllerManager(nullptr);
        // The centre lies 0.5 down and the half height is 0.5, so the top face is at y = 0, the
        // level kStanding is measured from.
        ground = Box(NxVec3{0.0f, -0.5f, 0.0f}, NxVec3{50.0f, 0.5f, 50.0f});
    }
    void TearDown() override
    {
        // The manager goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        NxReleaseControllerManager(manager);
        KitSceneTest::TearDown();
    }

    // No body is set, so the actor is static. The extents are halves: a box standing on the ground
    // with its top at h needs both its centre and its half height at h / 2.
    NxShape* Box(const NxVec3& position, const NxVec3& halfExtents, const NxQuat& rotation = NxQuat())
    {
        NxShapeDesc shape(NX_SHAPE_BOX);
        shape.dimensions = halfExtents;
        NxActorDesc desc;
        desc.globalPose.p = position;
        desc.globalPose.q = rotation;
        desc.shapes.push_back(&shape);
        NxActor* actor = scene->createActor(desc);
        return actor != nullptr ? actor->getShapes()[0] : nullptr;
    }
    // A ramp rising at the angle (degrees) in +x from x = 1 on the ground.
    void Ramp(float degrees)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        // The top-left edge of the box (local (-5, 0.5)) lies at (1, 0).
        const NxVec3 centre{1.0f - (-5.0f * c - 0.5f * s), -(-5.0f * s + 0.5f * c), 0.0f};
        // At 44 degrees the centre comes to about (4.94, 3.11). The quaternion is a turn about z,
        // so it takes the sine and cosine of half the angle.
        Box(centre, NxVec3{5.0f, 0.5f, 5.0f}, NxQuat{0.0f, 0.0f, std::sin(a / 2), std::cos(a / 2)});
    }
    // Starts 1 cm above the standing height of 0.08 + 0.3 + 0.7 = 1.08 and presses 0.1 down, so
    // each test begins with the controller settled. That first move can already put ground
    // contacts into hits.
    NxController* Make(float x = 0.0f, float z = 0.0f)
    {
        NxCapsuleControllerDesc desc;
        desc.position = NxExtendedVec3{x, kStanding + 0.01f, z};
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is given as a cosine, about 0.707 here, so a larger value means a gentler
        // slope.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.callback = &hits;
        NxController* controller = manager->createController(scene, desc);
        unsigned flags;
        controller->move(NxVec3{0.0f, -0.1f, 0.0f}, 0xFFFFFFFFu, 0.0f, flags);
        return controller;
    }
    // Frames of a walk with a little gravity each.
    unsigned Walk(NxController& controller, const NxVec3& step, int frames)
    {
        unsigned flags = 0;
        for (int i = 0; i < frames; ++i)
            controller.move(NxVec3{step.x, step.y - 0.05f, step.z}, 0xFFFFFFFFu, 0.0f, flags);
        return flags;
    }

    NxControllerManager* manager = nullptr;
    NxShape* ground = nullptr;
    Hits hits;
};

TEST_F(Controllers, StandsOnTheGroundAtItsSkinAndIsGrounded)
{
    NxController* controller = Make();
    ASSERT_NE(nullptr, controller);
    unsigned flags = 0;
    controller->move(NxVec3{0.0f, -0.2f, 0.0f}, 0xFFFFFFFFu, 0.0f, flags);
    EXPECT_EQ(unsigned(NXCC_COLLISION_DOWN), flags);
    EXPECT_NEAR(kStanding, controller->getPosition().y, 3e-3);
    EXPECT_FALSE(hits.hits.empty());
    EXPECT_EQ(ground, hits.hits.back().shape);
    EXPECT_NEAR(1.0f, hits.hits.back().worldNormal.y, 1e-3f);

    // Masked out, the ground is not there.
    controller->move(NxVec3{0.0f, -0.2f, 0.0f}, 0u, 0.0f, flags);
    EXPECT_EQ(0u, flags);
    EXPECT_NEAR(kStanding - 0.2f, controller->getPosition().y, 3e-3);
}

TEST_F(Controllers, StepsUpToTheStepOffsetAreClimbed)
{
    struct Case
    {
        float step;
        bool climbed;
    };
    // The two heights sit 1 cm either side of the 0.3 step offset. Eighty frames of 0.05 ask for 4
    // m, while the box's near face is at x = 2, so a climber ends well on top of it.
    for (const Case c : {Case{0.29f, true}, Case{0.31f, false}})
    {
        NxShape* step = Box(NxVec3{4.0f, 0.5f * c.step, 0.0f}, NxVec3{2.0f, 0.5f * c.step, 5.0f});
        NxController* controller = Make();
        Walk(*controller, NxVec3{0.05f, 0.0f, 0.0f}, 80);
        const NxExtendedVec3 p = controller->getPosition();
        if (c.climbed)
        {
            EXPECT_GT(p.x, 3.0) << c.step;
            EXPECT_NEAR(kStanding + c.step, p.y, 0.01) << c.step;
        }
        else
        {
            EXPECT_LT(p.x, 2.0 - kRadius) << c.step;
            EXPECT_NEAR(kStanding, p.y, 0.01) << c.step;
        }
        manager->releaseController(*controller);
        scene->releaseActor(step->getActor());
    }
}

TEST_F(Controllers, SlopesUpToTheLimitAreWalked)
{
    // One degree either side of the 45 degree limit. The walk asks for 4 m in x and the ramp
    // begins at x = 1.
    for (float degrees : {44.0f, 46.0f})
    {
        Ramp(degrees);
        NxController* controller = Make();
        Walk(*controller, NxVec3{0.04f, 0.0f, 0.0f}, 100);
        const NxExtendedVec3 p = controller->getPosition();
        if (degrees < 45.0f)
        {
            EXPECT_GT(p.y, kStanding + 1.0) << degrees;
            EXPECT_GT(p.x, 2.0) << degrees;
        }
        else
        {
            EXPECT_LT(p.y, kStanding + 0.1) << degrees;
            EXPECT_LT(p.x, 1.5) << degrees;
        }
        manager->releaseController(*controller);
        // Ramp does not hand back its shape, so the ramp is found as the last actor in the scene.
        // The controller has to be released first, or an actor of its own could be last.
        scene->releaseActor(scene->getActors()[scene->getNbActors() - 1][0]);
    }
}

TEST_F(Controllers, AWallMetAtFortyFiveDegreesIsSlidAlong)
{
    NxShape* wall = Box(NxVec3{2.5f, 1.0f, 0.0f}, NxVec3{0.5f, 1.0f, 20.0f});
    NxController* controller = Make();
    // Drops the contacts from settling in Make, leaving those of the walk.
    hits.hits.clear();
    const float d = 0.05f / std::sqrt(2.0f);
    const unsigned flags = Walk(*controller, NxVec3{d, 0.0f, d}, 100);
    const NxExtendedVec3 p = controller->getPosition();
    // The wall's face is at x = 2, so the centre stops at 2 - 0.3 - 0.08 = 1.62. In z the walk
    // asks for 100 * 0.0354, about 3.5, and must keep nearly all of it.
    EXPECT_NEAR(2.0 - kRadius - kSkin, p.x, 0.01);
    EXPECT_GT(p.z, 3.0) << "sliding on at the speed along the wall";
    EXPECT_EQ(unsigned(NXCC_COLLISION_SIDES | NXCC_COLLISION_DOWN), flags);
    bool sawWall = false;
    for (const NxControllerShapeHit& hit : hits.hits)
        if (hit.shape == wall)
        {
            sawWall = true;
            EXPECT_NEAR(-1.0f, hit.worldNormal.x, 1e-2f);
            EXPECT_NEAR(1.0f, hit.dir.x * hit.dir.x + hit.dir.y * hit.dir.y + hit.dir.z * hit.dir.z, 1e-4f);
        }
    EXPECT_TRUE(sawWall);
}

TEST_F(Controllers, ACeilingStopsARiseAndSaysSo)
{
    // The underside is 0.5 above the top of the capsule and its skin, so of the 2.0 asked for only
    // 0.5 can be risen.
    Box(NxVec3{0.0f, kStanding + 0.5f * kHeight + kRadius + kSkin + 0.5f + 0.5f, 0.0f}, NxVec3{2.0f, 0.5f, 2.0f});
    NxController* controller = Make();
    unsigned flags = 0;
    controller->move(NxVec3{0.0f, 2.0f, 0.0f}, 0xFFFFFFFFu, 0.0f, flags);
    EXPECT_NE(0u, flags & NXCC_COLLISION_UP);
    EXPECT_NEAR(kStanding + 0.5, controller->getPosition().y, 0.01);
}

TEST_F(Controllers, ItsCapsuleBlocksBodiesWithoutPushingThemAndFollowsItsMoves)
{
    NxController* controller = Make();
    NxActor* actor = controller->getActor();
    ASSERT_NE(nullptr, actor);
    EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC));
    controller->setPosition(NxExtendedVec3{3.0, kStanding, 0.0});
    // The actor follows at once, with no simulation step in between.
    EXPECT_NEAR(3.0f, actor->getGlobalPose().p.x, 1e-5f);

    NxShapeDesc box(NX_SHAPE_BOX);
    box.dimensions = NxVec3{0.2f, 0.2f, 0.2f};
    NxBodyDesc body;
    NxActorDesc desc;
    desc.body = &body;
    desc.shapes.push_back(&box);
    desc.globalPose.p = NxVec3{3.0f, 3.0f, 0.0f};
    NxActor* falling = scene->createActor(desc);
    for (int i = 0; i < 150; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    // The box is dropped over the controller's new place at x = 3. The bound of 1.78 is the centre
    // of the capsule's upper cap, far above the 0.2 at which the box would rest on the ground.
    EXPECT_GT(falling->getGlobalPose().p.y, kStanding + 0.5f * kHeight) << "came to rest on the capsule";

    controller->setCollision(false);
    // The box may have fallen asleep during its three seconds on the capsule, and a sleeping body
    // would stay hanging there.
    falling->wakeUp();
    for (int i = 0; i < 100; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    EXPECT_LT(falling->getGlobalPose().p.y, 0.5f) << "falls through once collisions are off";
}

TEST_F(Controllers, ReleasingTheSceneFirstLeavesTheControllerWithoutActor)
{
    NxController* controller = Make();
    sdk->releaseScene(*scene);
    // The pointer is cleared because the scene is gone. The controller still belongs to the
    // manager and is released through it.
    scene = nullptr;
    EXPECT_EQ(nullptr, controller->getActor());
    manager->releaseController(*controller);
    EXPECT_EQ(0, manager->getNbControllers());
}
} // namespace
