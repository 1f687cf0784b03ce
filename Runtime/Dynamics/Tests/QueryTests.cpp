// The manager's scene queries, a collider's own ray, a body's sweeps and the
// ray caster that other modules reach through GetRaycastInterface.
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cfloat>
#include <cmath>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Builds small arrangements of boxes and checks what rays, sweeps and overlap tests find among
// them, with distances that follow from the box sizes. The fixture starts physics, Box places a
// collider and notes its game object, and TearDown destroys what was noted, so a crate made in a
// test has to be pushed to made by hand. No test runs a fixed step, so things stay where they are
// put. The last test compares batches run on job threads with one run on the calling thread. As a
// layer mask, -1 has all 32 bits set and shuts out no layer.
const int kAll = -1;

class Queries : public testing::Test
{
protected:
    void SetUp() override { StartPhysics(); }
    void TearDown() override
    {
        for (Tovix::GameObject* go : made)
            DestroyHierarchy(*go);
    }
    // The layer is in place before the collider is added and awoken, while the size is changed
    // afterwards on the live collider. Game objects noted here must not be destroyed by the test
    // itself, since TearDown does it.
    BoxCollider& Box(const char* name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1), int layer = 0)
    {
        Tovix::GameObject& go = Placed(name, position);
        go.SetLayer(layer);
        made.push_back(&go);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }
    std::vector<Tovix::GameObject*> made;
};

// The ray starts at height 10 with a unit direction, so a hit on a surface at height h has
// distance 10 - h.
Ray Down(float x, float z)
{
    return Ray(Vector3f(x, 10, z), Vector3f(0, -1, 0));
}
} // namespace

TEST_F(Queries, RaysAnswerTheNearestColliderItsPointAndDistance)
{
    BoxCollider& low = Box("Low", Vector3f(0, 0.5f, 0));
    BoxCollider& high = Box("High", Vector3f(0, 3, 0), Vector3f(1, 1, 1), 8);
    PhysicsManager& manager = GetPhysicsManager();
    RaycastHit hit;
    // High spans 2.5 to 3.5, so its top is hit after 10 - 3.5 = 6.5. The limits of 6 and 7 further
    // down lie on either side of that.
    ASSERT_TRUE(manager.Raycast(Down(0.2f, 0), INFINITY, hit, kAll));
    EXPECT_EQ(&high, hit.collider);
    EXPECT_NEAR(6.5f, hit.distance, 1e-3f);
    EXPECT_NEAR(3.5f, hit.point.y, 1e-3f);
    EXPECT_NEAR(1.0f, hit.normal.y, 1e-3f);
    ASSERT_TRUE(manager.Raycast(Down(0.2f, 0), INFINITY, hit, ~(1 << 8)));
    EXPECT_EQ(&low, hit.collider);
    EXPECT_FALSE(manager.Raycast(Down(0.2f, 0), INFINITY, hit, 0));
    EXPECT_FALSE(manager.RaycastTest(Down(0.2f, 0), 6.0f, kAll));
    EXPECT_TRUE(manager.RaycastTest(Down(0.2f, 0), 7.0f, kAll));

    // All hits, in the kit's order; the next call refills the same list.
    const std::vector<RaycastHit>& all = manager.RaycastAll(Down(0.2f, 0), INFINITY, kAll);
    ASSERT_EQ(2u, all.size());
    const std::vector<RaycastHit>* first = &all;
    // At x = 5 the ray misses both boxes, so the list seen through the old pointer must now be
    // empty. A caller that wants to keep hits has to copy them first.
    manager.RaycastAll(Down(5, 0), INFINITY, kAll);
    EXPECT_TRUE(first->empty());
}

TEST_F(Queries, TriggersAreHitOnlyWhileRaycastsHitTriggers)
{
    PhysicsManager& manager = GetPhysicsManager();
    BoxCollider& ground = Box("Ground", Vector3f(0, 0, 0));
    manager.SetRaycastsHitTriggers(false);
    BoxCollider& zone = Box("Zone", Vector3f(0, 3, 0));
    zone.SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(manager.Raycast(Down(0, 0), INFINITY, hit, kAll));
    EXPECT_EQ(&ground, hit.collider);
    manager.SetRaycastsHitTriggers(true);
    // The zone is marked as a trigger again after the setting changes. In both halves the marking
    // follows the setting, so the test does not show whether the setting alone reaches a trigger
    // that already exists.
    zone.SetIsTrigger(true);
    ASSERT_TRUE(manager.Raycast(Down(0, 0), INFINITY, hit, kAll));
    EXPECT_EQ(&zone, hit.collider);
}

TEST_F(Queries, OverlapSphereListsCollidersWhoseShapesMeetTheSphere)
{
    BoxCollider& box = Box("Box", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    Box("Far", Vector3f(10, 0, 0));
    PhysicsManager& manager = GetPhysicsManager();
    // The box face is at x = 1 and the sphere reaches down to 2.4 - 1.5 = 0.9, so they meet. Far
    // begins at 9.5.
    const std::vector<Collider*>& found = manager.OverlapSphere(Vector3f(2.4f, 0, 0), 1.5f, kAll);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(&box, found[0]);
    // Inside the bounds of the corner, but off the box itself.
    EXPECT_TRUE(manager.OverlapSphere(Vector3f(1.8f, 1.8f, 1.8f), 1.3f, kAll).empty());
    // The nearest point of the box is its corner (1, 1, 1), 0.8 x sqrt(3) = 1.39 away and so
    // beyond the radius of 1.3, although 1.8 - 1.3 = 0.5 lies within the bounds on each axis.
    EXPECT_FALSE(manager.SphereTest(Vector3f(1.8f, 1.8f, 1.8f), 1.3f, kAll));
    EXPECT_TRUE(manager.SphereTest(Vector3f(0, 0, 0), 0.1f, kAll));
    // Both end points lie outside the box, so the stretch between them must count. Its underside
    // is at 1.4 - 0.5 = 0.9, below the box top at 1; in the next case it is at 1.1.
    EXPECT_TRUE(manager.CapsuleTest(Vector3f(-3, 1.4f, 0), Vector3f(3, 1.4f, 0), 0.5f, kAll));
    EXPECT_FALSE(manager.CapsuleTest(Vector3f(-3, 1.6f, 0), Vector3f(3, 1.6f, 0), 0.5f, kAll));
}

TEST_F(Queries, CapsuleCastsSweepAMillionUnitsForAnInfiniteDistance)
{
    BoxCollider& wall = Box("Wall", Vector3f(0, 0, 5), Vector3f(2, 2, 1));
    BoxCollider& back = Box("Back", Vector3f(0, 0, 10), Vector3f(2, 2, 1));
    PhysicsManager& manager = GetPhysicsManager();
    RaycastHit hit;
    // The capsule's front starts at z = 0.5 and the wall's face is at 4.5, which leaves 4 units to
    // travel. The back box, with its face at 9.5, is 9 away.
    ASSERT_TRUE(manager.CapsuleCast(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.5f, Vector3f(0, 0, 1), INFINITY, hit, kAll));
    EXPECT_EQ(&wall, hit.collider);
    // Four units are a fraction of only 0.000004, and any rounding in it is multiplied by a
    // million, hence the wider tolerance.
    EXPECT_NEAR(4.0f, hit.distance, 0.01f); // fraction x 1,000,000
    EXPECT_EQ(0.0f, hit.barycentricCoordinate.x);
    const std::vector<RaycastHit>& all =
        manager.CapsuleCastAll(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.5f, Vector3f(0, 0, 1), 20.0f, kAll);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(&back, all[1].collider);
    EXPECT_NEAR(9.0f, all[1].distance, 0.01f);
}

TEST_F(Queries, AColliderRaysOnlyItsOwnShapeAndABoxHasNoTexcoord)
{
    BoxCollider& low = Box("Low", Vector3f(0, 0, 0));
    Box("High", Vector3f(0, 3, 0));
    RaycastHit hit;
    ASSERT_TRUE(low.Raycast(Down(0, 0), INFINITY, hit));
    EXPECT_EQ(&low, hit.collider);
    EXPECT_NEAR(9.5f, hit.distance, 1e-3f);
    EXPECT_FALSE(low.Raycast(Down(0, 0), 9.0f, hit));
    low.SetEnabled(false);
    EXPECT_FALSE(low.Raycast(Down(0, 0), INFINITY, hit)) << "no shape";
    // The point left from the earlier hit serves as input here; for a box the answer is (0, 0)
    // whatever the barycentric pair.
    const Vector2f uv = CalculateRaycastTexcoord(&low, Vector2f(0.3f, 0.3f), hit.point, 0, 0);
    EXPECT_EQ(0.0f, uv.x);
    EXPECT_EQ(0.0f, uv.y);
}

// A script's ray carries its direction as the script set it: distances and
// the limit are in world units along the unit direction, however long the
// given one is; a direction without length finds nothing.
TEST_F(Queries, AColliderRayMeasuresAlongItsUnitDirection)
{
    BoxCollider& box = Box("Ahead", Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    // The near face is at x = 4, so the answer stays 4 for each length; measured in multiples of
    // the given direction it would be 2 for x = 2 and 8 for x = 0.5. The square of 2e19 is 4e38,
    // more than a float holds, so a length taken by squaring in floats would overflow.
    for (const float x : {1.0f, 2.0f, 0.5f, 2e19f, 3e38f})
    {
        RaycastHit hit;
        ASSERT_TRUE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(x, 0, 0)), 100.0f, hit)) << x;
        EXPECT_NEAR(4.0f, hit.distance, 1e-4f) << x;
        EXPECT_NEAR(4.0f, hit.point.x, 1e-4f) << x;
        // If the limit were scaled by the direction, 3 would become 6 for x = 2 and the box would
        // wrongly be found.
        EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(x, 0, 0)), 3.0f, hit)) << x << ": not within 3";
    }
    RaycastHit hit;
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), 100.0f, hit));
    // A length of one millionth is treated like no length at all.
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0.000001f, 0, 0)), 100.0f, hit));
}

// A sweep as long as a float allows reaches what lies on its way, as an
// infinite one does; a far batched ray hits the box it passes through.
TEST_F(Queries, LongSweepsAndFarBatchedRaysFindWhatLiesOnTheirPath)
{
    BoxCollider& wall = Box("Wall", Vector3f(0, 0, 5), Vector3f(2, 2, 1));
    PhysicsManager& manager = GetPhysicsManager();
    for (const float distance : {20.0f, 1e6f, 1e20f, 3e38f})
    {
        RaycastHit hit;
        ASSERT_TRUE(manager.CapsuleCast(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.5f, Vector3f(0, 0, 1), distance, hit, kAll))
            << distance;
        EXPECT_EQ(&wall, hit.collider);
        EXPECT_NEAR(4.0f, hit.distance, 0.01f) << distance;
    }
    // Each entry holds an index, a start and an end point. Both rays meet the wall's face at z =
    // 4.5, the second after about 1,000,004.5 units, where neighbouring floats are already 0.0625
    // apart.
    std::vector<BatchedRaycast> rays = {{7, Vector3f(0, 0, -10), Vector3f(0, 0, 1e20f)},
                                        {8, Vector3f(0, 0, -1e6f), Vector3f(0, 0, 3e38f)}};
    std::vector<BatchedRaycastResult> results;
    ASSERT_EQ(2, GetRaycastInterface()->BatchIntersect(rays, results, 0xFFFFFFFFu, false));
    for (const BatchedRaycastResult& result : results)
        EXPECT_NEAR(4.5f, result.hitInfo.intersection.z, 0.01f) << result.index;
}

TEST_F(Queries, ABodySweepsItsShapesButNotItself)
{
    BoxCollider& wall = Box("Wall", Vector3f(5, 0, 0), Vector3f(1, 4, 4));
    Rigidbody& body = Crate(Vector3f(0, 0, 0));
    made.push_back(&body.GetGameObject());
    body.SetUseGravity(false);
    RaycastHit hit;
    // From the crate's side at 0.5 to the wall's face at 4.5 is 4 units. The sweep starts inside
    // the crate's own box, which must not be reported.
    ASSERT_TRUE(body.SweepTest(Vector3f(1, 0, 0), 10.0f, hit));
    EXPECT_EQ(&wall, hit.collider);
    EXPECT_NEAR(4.0f, hit.distance, 0.01f);
    EXPECT_EQ(1u, body.SweepTestAll(Vector3f(1, 0, 0), INFINITY).size());
    EXPECT_FALSE(body.SweepTest(Vector3f(-1, 0, 0), 10.0f, hit));
    EXPECT_TRUE(body.SweepTestAll(Vector3f(-1, 0, 0), 10.0f).empty());
}

TEST_F(Queries, TheRayCasterIsInstalledAndNamesTheBodyOrTheCollider)
{
    IRaycast* raycaster = GetRaycastInterface();
    ASSERT_NE(nullptr, raycaster);
    BoxCollider& ground = Box("Ground", Vector3f(0, 0, 0), Vector3f(4, 1, 4));
    Rigidbody& crate = Crate(Vector3f(0, 3, 0));
    made.push_back(&crate.GetGameObject());
    crate.SetUseGravity(false);
    HitInfo hit;
    ASSERT_TRUE(raycaster->Raycast(Down(0, 0), INFINITY, kAll, hit));
    EXPECT_EQ(crate.GetInstanceID(), hit.rigidBodyOrColliderInstanceID);
    // The crate reaches only to x = 0.5, so this ray passes it and meets the ground. Without a
    // rigid body, both ID fields name the collider.
    ASSERT_TRUE(raycaster->Raycast(Down(1.5f, 0), INFINITY, kAll, hit));
    EXPECT_EQ(ground.GetInstanceID(), hit.colliderInstanceID);
    EXPECT_EQ(ground.GetInstanceID(), hit.rigidBodyOrColliderInstanceID);
    EXPECT_NEAR(0.5f, hit.intersection.y, 1e-3f);
}

namespace
{
// Each job owns its rays and results, so the threads share only the ray caster, which they use
// through a const pointer.
struct BatchJob
{
    const IRaycast* raycaster;
    std::vector<BatchedRaycast> rays;
    std::vector<BatchedRaycastResult> results;
};

void* RunBatch(void* data)
{
    BatchJob& job = *static_cast<BatchJob*>(data);
    job.raycaster->BatchIntersect(job.rays, job.results, 0xFFFFFFFFu, false);
    return nullptr;
}

// Order counts and heights are compared exactly, without a tolerance: the same rays against an
// unchanged scene should give the same bits on any thread.
bool SameResults(const std::vector<BatchedRaycastResult>& a, const std::vector<BatchedRaycastResult>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].index != b[i].index || a[i].hitInfo.colliderInstanceID != b[i].hitInfo.colliderInstanceID ||
            a[i].hitInfo.intersection.y != b[i].hitInfo.intersection.y)
            return false;
    return true;
}
} // namespace

TEST_F(Queries, BatchesSkipTriggersAndEmptyRaysAndAgreeOnFourJobThreads)
{
    // The boxes' tops climb from 0.5 to 1.4 while the trigger begins at 2.5, so a hit at 2 or
    // higher could only be the trigger.
    for (int i = 0; i < 10; ++i)
        Box("Step", Vector3f(float(i), 0.1f * float(i), 0), Vector3f(1, 1, 1));
    Box("Zone", Vector3f(0, 3, 0)).SetIsTrigger(true);
    const IRaycast* raycaster = GetRaycastInterface();
    ASSERT_NE(nullptr, raycaster);

    std::vector<BatchedRaycast> rays;
    // Starts run from x = -1 to 10.94, past both ends of the row of boxes, so the batch holds
    // misses as well as hits.
    for (int r = 0; r < 200; ++r)
    {
        const float x = -1.0f + 0.06f * float(r);
        rays.push_back({r, Vector3f(x, 5, 0.1f), Vector3f(x + 0.05f, -5, 0.2f)});
    }
    rays.push_back({200, Vector3f(1, 5, 0), Vector3f(1, 5, 0)}); // start and end coincide
    std::vector<BatchedRaycastResult> serial;
    const int count = raycaster->BatchIntersect(rays, serial, 0xFFFFFFFFu, false);
    // Without enough hits the comparison of the threads' results would prove little, as empty
    // lists are equal too.
    ASSERT_GT(count, 100);
    for (const BatchedRaycastResult& result : serial)
    {
        EXPECT_NE(200, result.index);
        EXPECT_LT(result.hitInfo.intersection.y, 2.0f) << "the trigger above is never hit";
    }

    JobScheduler scheduler(4, 2, -1);
    BatchJob jobs[4];
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(4);
    for (BatchJob& job : jobs)
    {
        job.raycaster = raycaster;
        job.rays = rays;
        scheduler.SubmitJob(group, &RunBatch, &job, nullptr);
    }
    // The jobs write into the local array, so it may be neither read nor left behind before the
    // group is done.
    scheduler.WaitForGroup(group);
    for (const BatchJob& job : jobs)
        EXPECT_TRUE(SameResults(serial, job.results));
}
