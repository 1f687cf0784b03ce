// The module's registration: its classes, the player-loop slots and module
// interface, the profiler sites and the module state made at program start.
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"

#include <cstring>

using namespace physics2d_test;

namespace
{
// Holds the module's wiring to literal expected values: class IDs and their parents, the
// player-loop callbacks, the module interface pointer and the profiler site names. The two fixture
// tests go through the live manager, and one of them steps a body by calling the loop callback
// itself rather than the manager. The last test is a plain TEST without the fixture, so it relies
// on nothing a fixture sets up.
class Module2D : public Physics2DTest
{
};
} // namespace

TEST_F(Module2D, EveryClassIsRegistered)
{
    struct Row
    {
        int classID;
        const char* name;
        int baseID;
    };
    // The base IDs pin the inheritance chain, not just the presence of a class: PolygonCollider2D
    // (60) must reach Collider2D (53) through PolygonColliderBase2D (69), while BoxCollider2D
    // derives from 53 directly.
    const Row rows[] = {
        {19, "Physics2DSettings", 6},    {50, "Rigidbody2D", 2},
        {53, "Collider2D", 8},           {58, "CircleCollider2D", 53},
        {60, "PolygonCollider2D", 69},   {69, "PolygonColliderBase2D", 53},
        {61, "BoxCollider2D", 53},       {68, "EdgeCollider2D", 53},
        {230, "Joint2D", 8},             {229, "AnchoredJoint2D", 230},
        {231, "SpringJoint2D", 229},     {232, "DistanceJoint2D", 229},
        {233, "HingeJoint2D", 229},      {234, "SliderJoint2D", 229},
        {235, "WheelJoint2D", 229},      {62, "PhysicsMaterial2D", 130},
    };
    for (const Row& row : rows)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(row.classID);
        // Has to be an ASSERT, because the lines below dereference rtti.
        ASSERT_NE(nullptr, rtti) << row.name;
        EXPECT_EQ(row.name, rtti->className);
        EXPECT_EQ(row.baseID, rtti->base->classID) << row.name;
        // Index 0 is a valid row, so only a negative result counts as absent.
        EXPECT_LE(0, FindClassIDTableIndex(row.classID)) << row.name << " has its row in the class table";
    }
    for (int abstractID : {53, 69, 229, 230})
        EXPECT_TRUE(Object::ClassIDToRTTI(abstractID)->isAbstract) << abstractID;
    // The IDs are sorted first, so the order the manager lists them in is not tested. The abstract
    // classes 53 and 69 must not appear. The parentheses around the vector keep its commas from
    // splitting the macro arguments.
    EXPECT_EQ((std::vector<int>{58, 60, 61, 68}), [] {
        std::vector<int> ids = GetPhysics2DManager()->GetColliderClassIDs();
        std::sort(ids.begin(), ids.end());
        return ids;
    }()) << "every concrete collider class";
}

TEST_F(Module2D, TheManagerIsTheModuleInterfaceAndFillsBothSlots)
{
    // The cast moves the pointer to the interface part of the manager, so both sides compare as
    // the same type.
    EXPECT_EQ(static_cast<IPhysics2D*>(GetPhysics2DManager()), GetIPhysics2D());
    EXPECT_NE(nullptr, gPlayerLoopCallbacks.Physics2DFixedUpdate);
    EXPECT_NE(nullptr, gPlayerLoopCallbacks.Physics2DUpdate);
    EXPECT_EQ(nullptr, GetIPhysics2D()->ConvertCollision2DToScripting(nullptr));
    ASSERT_NE(nullptr, GetPhysicsGroundBody2D());
    EXPECT_EQ(b2BodyType::kStatic, GetPhysicsGroundBody2D()->GetType());

    // Starts at y = 10 so that a single fixed update must lower it. The transform is then compared
    // exactly, which needs the step to write the new pose back before the callback returns.
    Rigidbody2D& body = Add<Rigidbody2D>(Make("Falling", Vector3f(0, 10, 0)));
    gPlayerLoopCallbacks.Physics2DFixedUpdate();
    EXPECT_LT(body.GetPosition().y, 10.0f) << "the slot steps the world";
    EXPECT_EQ(body.GetPosition().y, body.GetTransform().GetPosition().y);
}

TEST(Physics2DStatics, TheProfilerSitesAndTheModuleStateExistFromProgramStart)
{
    const char* const names[] = {
        "Physics2D.DynamicUpdate", "Physics2D.FixedUpdate", "Physics2D.MovementState", "Physics2D.Simulate",
        "Physics2D.UpdateTransforms", "Physics2D.Callbacks", "Physics2D.Linecast", "Physics2D.LinecastAll",
        "Physics2D.Raycast", "Physics2D.RaycastAll", "Physics2D.CircleCast", "Physics2D.CircleCastAll",
        "Physics2D.BoxCast", "Physics2D.BoxCastAll", "Physics2D.OverlapPoint", "Physics2D.OverlapPointAll",
        "Physics2D.OverlapCircle", "Physics2D.OverlapCircleAll", "Physics2D.OverlapArea", "Physics2D.OverlapAreaAll",
        "Physics2D.GetRayIntersection", "Physics2D.GetRayIntersectionAll", "Physics2D.ContactPreSolveAcquire",
        "Physics2D.ContactBeginAcquire", "Physics2D.ContactEndAcquire", "Physics2D.ContactReporting",
        "Physics2D.ContactReportTriggers", "Physics2D.ContactReportCollisions"};
    // Ties the list length to the site count, so the loop below cannot run past the names, and a
    // new site fails to compile until it is listed here.
    static_assert(sizeof(names) / sizeof(names[0]) == physics2d::kProfileSiteCount);
    for (int i = 0; i < physics2d::kProfileSiteCount; ++i)
    {
        // Compares by index, so the names must stand in the same order as the sites.
        EXPECT_STREQ(names[i], physics2d::gProfilerSites[i].name);
        EXPECT_EQ(3, physics2d::gProfilerSites[i].group) << names[i];
    }
    // The listener's record table took its buckets when the program started.
    EXPECT_GE(GetPhysics2DState().m_CollisionListener.GetCollisions().bucket_count(), 32u);
}
