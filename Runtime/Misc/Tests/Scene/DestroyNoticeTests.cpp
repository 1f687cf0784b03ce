/*
 * Checks which notices components receive, and in what order, when game objects are destroyed or
 * unloaded. Recorder components append a line to one shared list on deactivation, before
 * destruction and on deletion, and the tests compare that list with the expected sequence.
 * Destroying through DestroyObjectHighLevel sends the first two notices before the deletes, while
 * the unload functions go straight to the deletes. Further tests change the hierarchy from inside
 * a notice, by adding components or destroying the father, and then look objects up by instance ID
 * to see what survived.
 */
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <utility>

using Tovix::GameObject;

namespace
{
// Shared by the whole process and not emptied between tests, so a test that compares it clears it
// after its set-up and right before the call under test.
std::vector<std::string> gNotices;

// A component (answering the listener's class, which has no handlers) that records its notices.
class Recorder : public Tovix::Component
{
public:
    Recorder(MemLabelId label, ObjectCreationMode mode) : Tovix::Component(label, mode) {}
    // The list is global, so this line can still be recorded while the component itself is going
    // away.
    ~Recorder() override { gNotices.push_back("delete " + label); }
    int GetClassIDVirtualInternal() const override { return kListenerClassID; }
    void Deactivate(DeactivateOperation operation) override
    {
        // The operation is logged as its integer value, so "deactivate leaf 3" is the recorder
        // labelled leaf, deactivated with operation 3.
        gNotices.push_back("deactivate " + label + " " + std::to_string(int(operation)));
        // The exchange empties the member before the call, so a nested deactivation of this
        // recorder can't run the action twice. The callable lives in a temporary until the call
        // returns, so it doesn't depend on the member while it runs.
        if (onDeactivate)
            std::exchange(onDeactivate, nullptr)();
    }
    // What a script's OnDisable would do, once.
    std::function<void()> onDeactivate;
    void WillDestroyComponent() override
    {
        // Logged before the optional component is added, so the notice comes ahead of anything
        // that the addition causes.
        gNotices.push_back("will destroy " + label);
        if (addOnWillDestroy)
            addedLate.push_back(AddComponent(GetGameObject(), "BoxCollider")->GetInstanceID());
    }
    std::string label;
    bool addOnWillDestroy = false;
    // Static, because the recorders are gone by the time a test reads it. It holds IDs and not
    // pointers, since the added components are expected to be deleted too.
    static std::vector<int> addedLate;
};

std::vector<int> Recorder::addedLate;

// Builds the recorder by hand: produce it, give it an instance ID, label it, then attach it. The
// label is set before attaching, so a notice sent from then on carries it. The returned reference
// lets a test set onDeactivate or addOnWillDestroy, and is valid only until the game object is
// destroyed.
Recorder& AddRecorder(GameObject& go, const std::string& label)
{
    Recorder* recorder = static_cast<Recorder*>(ProduceObjectOfType<Recorder>(kMemBaseObject, kCreateObjectDefault));
    Object::AllocateAndAssignInstanceID(recorder);
    recorder->label = label;
    go.AddComponentInternal(recorder);
    return *recorder;
}
} // namespace

TEST(DestroyNotices, ThreeLevelsDeactivateLeavesFirstPreDestroyRootFirstDeleteLeavesFirst)
{
    GameObject& root = NewGameObject("root");
    GameObject& middle = NewGameObject("middle", &root.GetTransform());
    GameObject& leaf = NewGameObject("leaf", &middle.GetTransform());
    AddRecorder(root, "root");
    AddRecorder(middle, "middle");
    AddRecorder(leaf, "leaf");
    gNotices.clear();
    DestroyObjectHighLevel(&root);
    // Three complete passes: every object is deactivated before the first "will destroy", and
    // every "will destroy" comes before the first delete. Only the middle pass runs from the root
    // down.
    const std::vector<std::string> expected = {
        "deactivate leaf 3", "deactivate middle 3", "deactivate root 3",
        "will destroy root", "will destroy middle", "will destroy leaf",
        "delete leaf", "delete middle", "delete root"};
    EXPECT_EQ(expected, gNotices);
}

TEST(DestroyNotices, CreatedGameObjectsGetTheirComponentsAndLogFailures)
{
    StartSceneForTests();
    LogCapture log;
    // The null pointer ends the variable-length list of class names.
    GameObject& go = CreateGameObject("Door", "HingeJoint", "NoSuchThing", "BoxCollider", nullptr);
    const std::string text = log.Stop();
    // Two of the three names exist, yet there are four components: the Transform at 0, the
    // BoxCollider at 3, and between them the HingeJoint with one more component that no name asked
    // for.
    ASSERT_EQ(4, go.GetComponentCount());
    EXPECT_EQ(ClassID(Transform), go.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID(BoxCollider), go.GetComponentClassIDAtIndex(3));
    EXPECT_TRUE(go.IsActive());
    EXPECT_STREQ("Door", go.GetName());
    EXPECT_NE(std::string::npos, text.find("Can't add component because class 'NoSuchThing' doesn't exist!"));
    DestroyObjectHighLevel(&go);
}

// Components added between the counting pass and the collection pass enter
// the batch too, beyond its reservation, and are deleted with the rest.
TEST(DestroyNotices, ComponentsAddedWhileTheHierarchyIsDestroyedAreDeletedToo)
{
    GameObject& root = NewGameObject("root");
    GameObject& leaf = NewGameObject("leaf", &root.GetTransform());
    AddRecorder(root, "root").addOnWillDestroy = true;
    AddRecorder(leaf, "leaf").addOnWillDestroy = true;
    Recorder::addedLate.clear();
    // Read now, because the reference to root dangles once the hierarchy is destroyed.
    const int rootID = root.GetInstanceID();
    DestroyObjectHighLevel(&root);
    // Shows that both callbacks really added a component; with an empty list the loop below would
    // pass without checking anything.
    ASSERT_EQ(2u, Recorder::addedLate.size());
    for (int id : Recorder::addedLate)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
}

TEST(DestroyNotices, UnloadingAHierarchySendsNothing)
{
    GameObject& root = NewGameObject("root");
    GameObject& leaf = NewGameObject("leaf", &root.GetTransform());
    AddRecorder(leaf, "leaf");
    const int leafID = leaf.GetInstanceID();
    gNotices.clear();
    UnloadGameObjectHierarchy(root);
    // A lone delete line means that neither a deactivation nor a "will destroy" notice was sent.
    EXPECT_EQ((std::vector<std::string>{"delete leaf"}), gNotices);
    EXPECT_EQ(nullptr, Object::IDToPointer(leafID));

    GameObject& single = NewGameObject("single");
    AddRecorder(single, "single");
    gNotices.clear();
    UnloadGameObjectAndComponents(single);
    EXPECT_EQ((std::vector<std::string>{"delete single"}), gNotices);
}

// A game object in its deactivation whose OnDisable destroys its father at
// once: the father's hierarchy goes, and the game object, detached, stays as
// a root of its own with its child, never naming the freed father.
TEST(DestroyNotices, AGameObjectInItsDeactivationOutlivesItsDestroyedFatherAsARoot)
{
    GameObject& father = NewGameObject("father");
    GameObject& before = NewGameObject("before", &father.GetTransform());
    GameObject& middle = NewGameObject("middle", &father.GetTransform());
    GameObject& child = NewGameObject("child", &middle.GetTransform());
    GameObject& after = NewGameObject("after", &father.GetTransform());
    // All three IDs are taken up front, since these references are dead after the callback has
    // run.
    const int fatherID = father.GetInstanceID(), beforeID = before.GetInstanceID(), afterID = after.GetInstanceID();
    // Runs inside the SetSelfActive(false) call below, so the father is destroyed while middle is
    // still in the midst of its own deactivation.
    AddRecorder(middle, "middle").onDeactivate = [&father] { DestroyObjectHighLevel(&father); };
    middle.SetSelfActive(false);
    for (int gone : {fatherID, beforeID, afterID})
        EXPECT_EQ(nullptr, Object::IDToPointer(gone));
    EXPECT_TRUE(middle.GetTransform().GetParent() == nullptr);
    EXPECT_TRUE(child.GetTransform().GetParent() == &middle.GetTransform());
    // Reactivating shows that the survivor still works as a root and that activation reaches its
    // child.
    middle.SetSelfActive(true);
    EXPECT_TRUE(child.IsActive());
    DestroyObjectHighLevel(&middle);
}

// The removal of a destroyed hierarchy from its father tells the hierarchy;
// a receiver that destroys that father at once leaves the rest of the
// receivers with a root, not with a freed father.
TEST(DestroyNotices, AFatherDestroyedFromTheRemovalsMessageIsNotNamedAfterwards)
{
    GameObject& father = NewGameObject("father");
    GameObject& root = NewGameObject("root", &father.GetTransform());
    GameObject& leaf = NewGameObject("leaf", &root.GetTransform());
    AddRecorder(root, "root");
    AddRecorder(leaf, "leaf");
    const Transform* freedFather = &father.GetTransform();
    // Starts as the father's transform and not as null, so the final check also fails if the leaf
    // never receives the message.
    const Transform* seenByTheLeaf = freedFather;
    ListenerAction() = [&](Tovix::Component& receiver, const std::string& message) {
        if (message != "OnTransformParentChanged")
            return;
        if (&receiver.GetGameObject() == &root && Object::IDToPointer(father.GetInstanceID()) == &father)
            DestroyObjectHighLevel(&father);
        else if (&receiver.GetGameObject() == &leaf)
            seenByTheLeaf = root.GetTransform().GetParent();
    };
    DestroyObjectHighLevel(&root);
    // The action captures locals of this test by reference and must not stay installed after they
    // are gone.
    ListenerAction() = nullptr;
    EXPECT_TRUE(seenByTheLeaf == nullptr) << "the removed root still named its freed father";
}
