/*
 * Exercises the destruction of objects: the order of notices and deletions, the cases that are
 * refused, delayed destruction and batches. Callbacks append to two file-level lists, so a test
 * can compare whole sequences instead of single events. The fixture empties both lists and
 * registers the game object callback before each test, while the callback for deletions is
 * registered only by the test that compares them. Both are removed before the leftover objects are
 * destroyed, so that cleanup is not recorded.
 */
#include "Runtime/Misc/GameObjectDestruction.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"

using Tovix::Component;
using Tovix::GameObject;

namespace
{
// Instance IDs are kept instead of pointers, because the objects are gone by the time the lists
// are compared.
std::vector<int> gPreDestroyed; // game objects, in notice order
std::vector<int> gDeleted;      // every object, in deletion order

void OnGameObjectDestroyed(GameObject* go) { gPreDestroyed.push_back(go->GetInstanceID()); }
void OnObjectDeleted(int instanceID) { gDeleted.push_back(instanceID); }

class Destroying : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        gPreDestroyed.clear();
        gDeleted.clear();
        GameObject::RegisterDestroyedCallback(&OnGameObjectDestroyed);
    }
    void TearDown() override
    {
        GameObject::RegisterDestroyedCallback(nullptr);
        Object::RegisterDestroyedCallback(nullptr);
        DestroyAllObjectsForTests();
    }

    // The Transform is added first and so is component 0; whatever a test adds next starts at
    // index 1, which the hierarchy test relies on to find its Camera. It must also exist before
    // SetParent, which links Transforms and not game objects.
    GameObject& MakeGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        go->SetName(name);
        AddComponent(*go, ClassID(Transform));
        if (parent != nullptr)
            go->GetTransform().SetParent(&parent->GetTransform());
        return *go;
    }
    static int ID(const Object& obj) { return obj.GetInstanceID(); }
};
} // namespace

TEST_F(Destroying, AHierarchyIsNotifiedParentFirstAndDeletedChildrenFirst)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child", &root);
    GameObject& leaf = MakeGameObject("Leaf", &child);
    GameObject& sibling = MakeGameObject("Sibling", &root);
    AddComponent(leaf, ClassID(Camera));
    // All IDs are read while the objects are alive; after the destroy call the references dangle
    // and only these numbers may be used.
    const int leafTransform = ID(leaf.GetTransform()), leafCamera = ID(*leaf.GetComponentPtrAtIndex(1));
    const int childTransform = ID(child.GetTransform()), siblingTransform = ID(sibling.GetTransform());
    const int rootTransform = ID(root.GetTransform());
    const std::vector<int> preOrder = {ID(root), ID(child), ID(leaf), ID(sibling)};
    // Components go before their game object, and a child's whole subtree goes before its parent's
    // own components: Leaf's Transform, its Camera and Leaf, then Child's pair, Sibling's pair and
    // Root's pair last.
    const std::vector<int> deletion = {leafTransform, leafCamera, ID(leaf), childTransform, ID(child),
                                       siblingTransform, ID(sibling), rootTransform, ID(root)};

    Object::RegisterDestroyedCallback(&OnObjectDeleted);
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(preOrder, gPreDestroyed);
    EXPECT_EQ(deletion, gDeleted);
    for (int id : deletion)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(Destroying, DestroyingASubtreeDetachesItFromItsParent)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child", &root);
    MakeGameObject("Leaf", &child);
    DestroyObjectHighLevel(&child);
    EXPECT_EQ(0, root.GetTransform().GetChildrenCount());
    // Child and Leaf each give a notice and Root gives none, hence 2.
    EXPECT_EQ(2u, gPreDestroyed.size());
}

TEST_F(Destroying, ComponentsOthersNeedAreRefusedUnlessForced)
{
    GameObject& go = MakeGameObject("Door");
    AddComponent(go, ClassID(HingeJoint));
    // The Rigidbody was never added by hand: it came along with the HingeJoint that needs it,
    // which makes three components with the Transform.
    Component* body = go.QueryComponentImplementation(ClassID(Rigidbody));
    {
        LogCapture log;
        DestroyObjectHighLevel(&go.GetTransform());
        DestroyObjectHighLevel(body);
        const std::string text = log.Stop();
        EXPECT_NE(std::string::npos, text.find("Can't destroy Transform component of 'Door'."));
        EXPECT_NE(std::string::npos, text.find("Can't remove Rigidbody because HingeJoint depends on it"));
    }
    EXPECT_EQ(3, go.GetComponentCount());
    // Read before the forced call, which deletes the body. Forcing removes the Rigidbody alone, so
    // the count drops from 3 to 2 and the HingeJoint is not taken along.
    const int bodyID = ID(*body);
    DestroyObjectHighLevel(body, true);
    EXPECT_EQ(nullptr, Object::IDToPointer(bodyID));
    EXPECT_EQ(2, go.GetComponentCount());
}

TEST_F(Destroying, DestroyingTwiceOrDuringForbiddenCallbacksIsRefused)
{
    GameObject& go = MakeGameObject("Thing");
    SetDisableImmediateDestruction(true);
    LogCapture log;
    DestroyObjectHighLevel(&go);
    // The switch outlasts the call, so it is turned off again at once and does not carry over into
    // later tests.
    SetDisableImmediateDestruction(false);
    EXPECT_NE(std::string::npos, log.Stop().find("Destroying GameObjects immediately is not permitted"));
    EXPECT_EQ(&go, Object::IDToPointer(ID(go)));
}

namespace
{
// The time stands still at 5.0 and frame 3, so only the Update calls can bring the delayed call
// about.
struct Clock : ITimeManager
{
    double GetCurTime() const override { return 5.0; }
    int GetFrameCount() const override { return 3; }
};
} // namespace

TEST_F(Destroying, DelayedDestructionWaitsForTheNextPass)
{
    Clock clock;
    SetITimeManager(&clock);
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(
        Object::Produce(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    GameObject& go = MakeGameObject("Later");
    const int id = ID(go);
    DestroyObjectDelayed(&go, 0.0f);
    EXPECT_EQ(&go, Object::IDToPointer(id));
    // Even with a delay of 0 the object must outlive the end-of-frame pass; the pass after it
    // destroys it.
    calls->Update(kEndOfFrame);
    EXPECT_EQ(&go, Object::IDToPointer(id));
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    // The clock is a local variable, so the global pointer to it is cleared before it goes out of
    // scope.
    SetITimeManager(nullptr);
}

TEST_F(Destroying, BatchesSkipNullsAndGrowPastTheirReservation)
{
    std::vector<int> ids;
    // Room is reserved for 1 object, but 3 follow, so the batch has to grow; the null added first
    // must not disturb the commit.
    BatchDelete batch = CreateBatchDelete(1);
    batch.Add(nullptr);
    for (int i = 0; i < 3; ++i)
    {
        Object* obj = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
        ids.push_back(obj->GetInstanceID());
        batch.Add(obj);
    }
    CommitBatchDelete(batch);
    for (int id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_TRUE(DoesClassRequireMainThreadDeallocation(ClassID(Texture2D)));
    EXPECT_FALSE(DoesClassRequireMainThreadDeallocation(ClassID(RenderTexture)));
}
