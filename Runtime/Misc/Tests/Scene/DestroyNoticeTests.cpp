#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include <gtest/gtest.h>

using Tovix::GameObject;

namespace
{
std::vector<std::string> gNotices;

// A component (answering a mesh filter's class) that records its notices.
class Recorder : public Tovix::Component
{
public:
    Recorder(MemLabelId label, ObjectCreationMode mode) : Tovix::Component(label, mode) {}
    ~Recorder() override { gNotices.push_back("delete " + label); }
    int GetClassIDVirtualInternal() const override { return ClassID(MeshFilter); }
    void Deactivate(DeactivateOperation operation) override { gNotices.push_back("deactivate " + label + " " + std::to_string(int(operation))); }
    void WillDestroyComponent() override { gNotices.push_back("will destroy " + label); }
    std::string label;
};

void AddRecorder(GameObject& go, const std::string& label)
{
    Recorder* recorder = static_cast<Recorder*>(ProduceObjectOfType<Recorder>(kMemBaseObject, kCreateObjectDefault));
    Object::AllocateAndAssignInstanceID(recorder);
    recorder->label = label;
    go.AddComponentInternal(recorder);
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
    GameObject& go = CreateGameObject("Door", "HingeJoint", "NoSuchThing", "BoxCollider", nullptr);
    const std::string text = log.Stop();
    ASSERT_EQ(4, go.GetComponentCount());
    EXPECT_EQ(ClassID(Transform), go.GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID(BoxCollider), go.GetComponentClassIDAtIndex(3));
    EXPECT_TRUE(go.IsActive());
    EXPECT_STREQ("Door", go.GetName());
    EXPECT_NE(std::string::npos, text.find("Can't add component because class 'NoSuchThing' doesn't exist!"));
    DestroyObjectHighLevel(&go);
}
