#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using Tovix::GameObject;

namespace
{
std::vector<std::string> gLog;

// A behaviour of a class derived from Behaviour (it answers the skybox's class
// ID) that registers with the per-frame manager under its key.
class TestBehaviour : public Behaviour
{
public:
    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    int GetClassIDVirtualInternal() const override { return ClassID(Skybox); }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, key); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }
    void Update() override
    {
        gLog.push_back(label);
        if (onUpdate)
            onUpdate();
    }
    void Deactivate(DeactivateOperation operation) override
    {
        gLog.push_back("deactivate " + label);
        if (onDeactivate)
            onDeactivate();
        Behaviour::Deactivate(operation);
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        gLog.push_back("awake " + label + " " + std::to_string(int(mode)));
        Behaviour::AwakeFromLoad(mode);
    }

    std::string label;
    int key = 0;
    std::function<void()> onUpdate;
    std::function<void()> onDeactivate;

private:
    ListNode<Behaviour> m_Node;
};

TestBehaviour& AddBehaviour(GameObject& go, const std::string& label, int key = 0)
{
    TestBehaviour* b = static_cast<TestBehaviour*>(ProduceObjectOfType<TestBehaviour>(kMemBaseObject, kCreateObjectDefault));
    Object::AllocateAndAssignInstanceID(b);
    b->label = label;
    b->key = key;
    go.AddComponentInternal(b);
    return *b;
}

class SceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        gLog.clear();
        ReceivedMessages().clear();
    }
    void RunUpdate()
    {
        gLog.clear();
        GetBehaviourManager().Update();
    }
};
} // namespace

TEST_F(SceneTest, DeactivationRunsDeepestFirstAndActivationWakesWithMode8)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child", &parent.GetTransform());
    GameObject& grandchild = NewGameObject("grandchild", &child.GetTransform());
    AddBehaviour(parent, "p1");
    AddBehaviour(parent, "p2");
    AddBehaviour(child, "c");
    AddBehaviour(grandchild, "g");
    gLog.clear();
    parent.Deactivate(kNormalDeactivate);
    EXPECT_EQ((std::vector<std::string>{"deactivate g", "deactivate c", "deactivate p1", "deactivate p2"}), gLog);
    EXPECT_FALSE(grandchild.IsActive());
    EXPECT_TRUE(grandchild.IsSelfActive());
    EXPECT_FALSE(grandchild.GetActiveGONode().IsInList());

    gLog.clear();
    parent.Activate();
    EXPECT_EQ((std::vector<std::string>{"awake g 8", "awake c 8", "awake p1 8", "awake p2 8"}), gLog);
    EXPECT_TRUE(grandchild.IsActive());

    // Inactive because of the parent: clearing the own flag deactivates nothing.
    parent.Deactivate(kNormalDeactivate);
    gLog.clear();
    child.Deactivate(kNormalDeactivate);
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(child.IsSelfActive());
    DestroyHierarchy(parent);
}

TEST_F(SceneTest, PersistentGameObjectsAreNeverActive)
{
    GameObject& go = NewGameObject("asset");
    go.Deactivate(kNormalDeactivate);
    go.SetIsPersistent(true);
    go.Activate();
    EXPECT_FALSE(go.IsActive());
    EXPECT_TRUE(go.IsActiveIgnoreImplicitPrefab());
    go.SetIsPersistent(false);
    DestroyHierarchy(go);
}

TEST_F(SceneTest, LayerAndTag)
{
    GameObject& go = NewGameObject("go", nullptr, true);
    ReceivedMessages().clear();
    go.SetLayer(32);
    go.SetLayer(-1);
    EXPECT_EQ(0, go.GetLayer());
    EXPECT_TRUE(ReceivedMessages().empty());
    go.SetLayer(5);
    EXPECT_EQ(5, go.GetLayer());
    go.SetTag(5);
    ASSERT_EQ(2u, ReceivedMessages().size());
    EXPECT_EQ("OnLayersChanged", ReceivedMessages()[1].message);
    Tovix::GameObjectManager& manager = Tovix::GetGameObjectManager();
    EXPECT_EQ(&go.GetActiveGONode(), manager.m_TaggedNodes.end()->GetPrev());
    DestroyHierarchy(go);
}

TEST_F(SceneTest, ComponentNamesFollowTheGameObject)
{
    Tovix::Component* loose = static_cast<Tovix::Component*>(Object::Produce(ClassID(Rigidbody), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_STREQ("Rigidbody", loose->GetName());
    GameObject& go = NewGameObject("named");
    go.AddComponentInternal(loose);
    EXPECT_STREQ("named", loose->GetName());
    loose->SetName("renamed");
    EXPECT_STREQ("renamed", go.GetName());
    EXPECT_EQ(loose, go.QueryComponentImplementation(ClassID(Rigidbody)));
    EXPECT_EQ(&go.GetTransform(), go.QueryComponentTransform());
    DestroyHierarchy(go);
}

TEST_F(SceneTest, BehaviourPassOrderAndChangesDuringThePass)
{
    GameObject& go = NewGameObject("go");
    TestBehaviour& late = AddBehaviour(go, "key100", 100);
    TestBehaviour& early = AddBehaviour(go, "key-1", -1);
    TestBehaviour& a = AddBehaviour(go, "a");
    TestBehaviour& b = AddBehaviour(go, "b");
    TestBehaviour& c = AddBehaviour(go, "c");
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"key-1", "a", "b", "c", "key100"}), gLog);

    // a disables b before its turn, and c disables itself.
    a.onUpdate = [&] { b.SetEnabled(false); };
    c.onUpdate = [&] { c.SetEnabled(false); };
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"key-1", "a", "c", "key100"}), gLog);
    a.onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"key-1", "a", "key100"}), gLog);

    // Enabled during the pass: first called in the next pass.
    early.onUpdate = [&] { b.SetEnabled(true); };
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"key-1", "a", "key100"}), gLog);
    early.onUpdate = nullptr;
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"key-1", "a", "b", "key100"}), gLog) << "b registered again under key 0, after a";

    // Enabling an enabled behaviour changes nothing; inactive game objects register nothing.
    b.SetEnabled(true);
    go.Deactivate(kNormalDeactivate);
    c.SetEnabled(true);
    EXPECT_FALSE(c.IsAddedToManager());
    RunUpdate();
    EXPECT_TRUE(gLog.empty());
    go.Activate();
    EXPECT_TRUE(c.IsAddedToManager());
    (void)late;
    DestroyHierarchy(go);
}

TEST_F(SceneTest, SwapComponentsReregistersBehaviours)
{
    GameObject& go = NewGameObject("go");
    AddBehaviour(go, "first");
    AddBehaviour(go, "second");
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), gLog);
    go.SwapComponents(1, 2);
    RunUpdate();
    EXPECT_EQ((std::vector<std::string>{"second", "first"}), gLog);
    DestroyHierarchy(go);
}

namespace
{
int gAddedDuringDispatch = 0;
void AddComponentOnLayerChange(void* receiver, int, MessageData&)
{
    ++gAddedDuringDispatch;
    Tovix::Component* component = static_cast<Tovix::Component*>(receiver);
    if (gAddedDuringDispatch == 1)
        component->GetGameObject().AddComponentInternal(
            static_cast<Tovix::Component*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault)));
}
void RegisterDispatchHandlers()
{
    GameObject::RegisterMessageHandler(ClassID(MeshFilter), kLayerChanged, &AddComponentOnLayerChange, kNoParameter);
}
const bool gRegistered = (SceneTestExtraHandlers() = &RegisterDispatchHandlers, true);
} // namespace

TEST(SceneDispatch, ComponentAddedByAHandlerReceivesTheSameMessage)
{
    StartSceneForTests();
    GameObject& go = NewGameObject("go");
    go.AddComponentInternal(static_cast<Tovix::Component*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault)));
    gAddedDuringDispatch = 0;
    go.SetLayer(3);
    EXPECT_EQ(2, gAddedDuringDispatch);
    EXPECT_EQ(3, go.GetComponentCount());
    EXPECT_FALSE(go.WillHandleMessage(kTransformChanged));
    DestroyHierarchy(go);
}

TEST_F(SceneTest, HierarchyCannotChangeWhileTheFatherIsBeingDeactivated)
{
    GameObject& parent = NewGameObject("parent");
    GameObject& child = NewGameObject("child", &parent.GetTransform());
    TestBehaviour& b = AddBehaviour(child, "b");
    bool result = true;
    b.onDeactivate = [&] { result = child.GetTransform().SetParent(nullptr); };
    std::string output;
    {
        LogCapture capture;
        parent.Deactivate(kNormalDeactivate);
        output = capture.Stop();
    }
    EXPECT_FALSE(result);
    EXPECT_NE(std::string::npos, output.find("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    EXPECT_EQ(&parent.GetTransform(), child.GetTransform().GetParent());
    b.onDeactivate = nullptr;
    DestroyHierarchy(parent);
}
