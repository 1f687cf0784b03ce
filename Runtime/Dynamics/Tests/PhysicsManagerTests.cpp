// The physics manager's settings and the kit state they drive: the layer
// matrix, ignored layer pairs, gravity changes, solver iterations and the
// renewal of an empty main scene, also after a level unload.
#include "Runtime/Dynamics/Tests/PhysicsTestSupport.h"

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Misc/SceneUnloading.h"

using namespace PhysicsTest;

// Each test fetches the shared manager with StartPhysics, changes one setting through it and reads
// the effect back from the kit's SDK or main scene. Manager and kit live on from test to test, so
// a listener in PhysicsTestSupport.h destroys leftover objects and restores gravity, layer matrix
// and kit parameters after each one. A renewal replaces the main scene, so the tests that cause
// one call GetDynamicsScene again instead of keeping the old pointer.
TEST(PhysicsManager, StartsTheKitWithItsScenesAndMaterials)
{
    PhysicsManager& manager = StartPhysics();
    ASSERT_NE(nullptr, GetDynamicsSDK());
    ASSERT_NE(nullptr, GetDynamicsScene());
    ASSERT_NE(nullptr, GetInactiveDynamicsScene());
    EXPECT_EQ(0.0f, GetDynamicsSDK()->getParameter(NX_IMPROVED_SPRING_SOLVER));
    EXPECT_FLOAT_EQ(0.01f, manager.GetMinPenetrationForPenalty());
    // The default material, then the hole and wheel materials.
    EXPECT_EQ(3, GetDynamicsScene()->getNbMaterials());
    EXPECT_FLOAT_EQ(0.6f, GetDynamicsScene()->getMaterialFromIndex(0)->getDynamicFriction());
    EXPECT_EQ(unsigned(NX_MF_DISABLE_FRICTION), GetDynamicsScene()->getMaterialFromIndex(2)->getFlags());
}

TEST(PhysicsManager, IgnoringALayerWithItselfClearsOneBitAndTheKitFlag)
{
    PhysicsManager& manager = StartPhysics();
    manager.IgnoreCollision(5, 5, true);
    // Word 5 becomes 0xFFFFFFDF. A layer paired with itself has a single bit, where a pair of two
    // layers has one in each of their words.
    EXPECT_EQ(0xFFFFFFFFu & ~(1u << 5), manager.GetLayerCollisionMatrix()[5]);
    EXPECT_TRUE(manager.GetIgnoreCollision(5, 5));
    EXPECT_FALSE(GetDynamicsScene()->getGroupCollisionFlag(5, 5));
    manager.IgnoreCollision(5, 7, true);
    // Ignoring 5 with 7 must also clear bit 5 of word 7, so that both words of the pair agree.
    EXPECT_EQ(0u, manager.GetLayerCollisionMatrix()[7] & (1u << 5));
    manager.IgnoreCollision(5, 7, false);
    EXPECT_FALSE(manager.GetIgnoreCollision(5, 7));

    LogCapture log;
    // 32 is one past the last layer and -1 one before the first. The log is read once after both
    // calls, so a message from either satisfies the search.
    manager.IgnoreCollision(32, 0, true);
    EXPECT_FALSE(manager.GetIgnoreCollision(-1, 0));
    EXPECT_NE(std::string::npos, log.Stop().find("layer numbers must be between 0 and 31"));
}

TEST(PhysicsManager, OnlyTheUpperTriangleOfTheMatrixReachesTheKit)
{
    PhysicsManager& manager = StartPhysics();
    // The words are edited in place because IgnoreCollision changes both halves of a pair, and
    // this test needs them to disagree.
    std::vector<unsigned>& matrix = const_cast<std::vector<unsigned>&>(manager.GetLayerCollisionMatrix());
    matrix[2] &= ~(1u << 9); // word 2 says no, word 9 still says yes
    manager.SetupCollisionLayerMatrix();
    EXPECT_FALSE(GetDynamicsScene()->getGroupCollisionFlag(2, 9));
    matrix[2] |= 1u << 9;
    matrix[9] &= ~(1u << 2); // only the lower word: ignored
    manager.SetupCollisionLayerMatrix();
    EXPECT_TRUE(GetDynamicsScene()->getGroupCollisionFlag(2, 9));
}

TEST(PhysicsManager, SolverIterationsStayWithinOneToHundred)
{
    PhysicsManager& manager = StartPhysics();
    // Input and expected count: values below 1 rise to 1, 101 falls to 100 and 7 passes unchanged.
    const int cases[][2] = {{0, 1}, {-5, 1}, {7, 7}, {101, 100}};
    for (const auto& c : cases)
    {
        manager.SetSolverIterationCount(c[0]);
        EXPECT_EQ(c[1], manager.GetSolverIterationCount()) << c[0];
    }
}

TEST(PhysicsManager, ChangingGravityWakesSleepingBodiesTheSameValueDoesNot)
{
    PhysicsManager& manager = StartPhysics();
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    body.Sleep();
    // Writing the value already set must not count as a change, or a caller that repeats it would
    // keep bodies from sleeping.
    manager.SetGravity(manager.GetGravity());
    EXPECT_TRUE(body.IsSleeping());
    manager.SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(-1.0f, GetDynamicsScene()->getGravity().y);
    // The later tests fall under the default gravity.
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    DestroyHierarchy(body.GetGameObject());
}

TEST(PhysicsManager, RecreateSceneKeepsASceneThatHoldsAnActor)
{
    StartPhysics();
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    NxScene* before = GetDynamicsScene();
    PhysicsManager::RecreateScene();
    EXPECT_EQ(before, GetDynamicsScene());
    EXPECT_EQ(before, &body.GetActor()->getScene());
    DestroyHierarchy(body.GetGameObject());
}

TEST(PhysicsManager, RecreateSceneRenewsAnEmptySceneWithItsMaterials)
{
    StartPhysics();
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial), 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    material->SetBounciness(0.75f);
    ASSERT_NE(nullptr, material->GetKitMaterial());
    GetPhysicsManager().IgnoreCollision(4, 6, true);
    // A mark only the old scene has (a new one may reuse its address).
    NxMaterialDesc marker;
    // Made straight in the kit, so no PhysicMaterial stands behind it and the renewal does not
    // carry it over. With the three built-in materials and the one above, the count goes from 5 to
    // 4.
    ASSERT_NE(nullptr, GetDynamicsScene()->createMaterial(marker));
    const int materialsBefore = GetDynamicsScene()->getNbMaterials();
    PhysicsManager::RecreateScene();
    ASSERT_NE(nullptr, GetDynamicsScene());
    EXPECT_EQ(materialsBefore - 1, GetDynamicsScene()->getNbMaterials());
    // The kit material belonged to the old scene, so its pointer has to be read again after the
    // renewal.
    ASSERT_NE(nullptr, material->GetKitMaterial());
    EXPECT_EQ(GetDynamicsScene(), &material->GetKitMaterial()->getScene());
    EXPECT_FLOAT_EQ(0.75f, material->GetKitMaterial()->getRestitution());
    // The manager's matrix reaches the new scene.
    EXPECT_FALSE(GetDynamicsScene()->getGroupCollisionFlag(4, 6));
}

TEST(PhysicsManager, ALevelUnloadRenewsTheSceneItsBodiesLeftEmpty)
{
    StartPhysics();
    Rigidbody& body = Crate(Vector3f(0.0f, 10.0f, 0.0f));
    ASSERT_NE(nullptr, body.GetActor());
    NxMaterialDesc marker;
    ASSERT_NE(nullptr, GetDynamicsScene()->createMaterial(marker));
    const int materialsBefore = GetDynamicsScene()->getNbMaterials();
    // The unload destroys the crate, so body dangles from here on and must not be destroyed a
    // second time.
    UnloadGameScene();
    ASSERT_NE(nullptr, GetDynamicsScene());
    EXPECT_EQ(0, GetDynamicsScene()->getNbActors());
    EXPECT_EQ(materialsBefore - 1, GetDynamicsScene()->getNbMaterials()) << "the marked scene was replaced";
}

TEST(PhysicsManager, DeepHierarchiesShareTheLastDepthListWithAnError)
{
    PhysicsManager& manager = StartPhysics();
    Rigidbody& body = Crate(Vector3f(0.0f, 0.0f, 0.0f));
    LogCapture log;
    // The crate has no parent; the depth argument of 70 alone provokes the error. The body is
    // taken out again below.
    manager.AddBody(70, body);
    EXPECT_NE(std::string::npos, log.Stop().find("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    manager.RemoveBody(body);
}
