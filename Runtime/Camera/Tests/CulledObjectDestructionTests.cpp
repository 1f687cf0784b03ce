// Destruction asked for while a camera's cull results are alive: what waits
// for the end of the camera render, what goes at once, and nesting.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Asks for destruction while culled-object destruction is delayed and checks which objects survive
// until the delay ends. The tests hold instance IDs and look them up again with Exists, so the
// answer comes from the object table and not from a pointer that may dangle. The first test opens
// and closes one delay for each kind of object; the second nests two delays and repeats requests.
class CulledObjectDestructionTest : public testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }
    // The delay is global state, so a Begin without its End would carry over into the tests that
    // run after this one.
    void TearDown() override { EXPECT_FALSE(IsDelayingCulledObjectDestruction()); }

    static bool Exists(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
};
} // namespace

TEST_F(CulledObjectDestructionTest, RenderersAndObjectsHoldingThemWaitOthersGoAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<Object*()> make;
        bool waits;
    };
    const Case cases[] = {
        {"a renderer", [] { return static_cast<Object*>(&NewRendererInScene()); }, true},
        {"the game object of a renderer", [] { return static_cast<Object*>(&NewRendererInScene().GetGameObject()); }, true},
        {"a game object whose child holds a renderer",
         [] {
             Tovix::GameObject& parent = NewGameObject("Parent");
             NewRendererInScene().GetGameObject().GetTransform().SetParent(&parent.GetTransform(), kLocalPositionStays);
             return static_cast<Object*>(&parent);
         },
         true},
        {"a game object without renderers", [] { return static_cast<Object*>(&NewGameObject("Plain")); }, false},
        {"a camera", [] { return static_cast<Object*>(&NewCamera()); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The ID is taken before the request, because an object that doesn't wait is gone as soon
        // as DestroyObjectHighLevel returns.
        const int id = c.make()->GetInstanceID();
        BeginDelayingCulledObjectDestruction();
        DestroyObjectHighLevel(Object::IDToPointer(id));
        // With the delay still open, the renderer must be found here, while "Plain" must already
        // be missing.
        EXPECT_EQ(c.waits, Exists(id));
        EndDelayingCulledObjectDestruction();
        EXPECT_FALSE(Exists(id));
    }
}

TEST_F(CulledObjectDestructionTest, TheOutermostEndDestroysInOrderAndSkipsWhatIsAlreadyGone)
{
    TestRenderer& child = NewRendererInScene("Child");
    TestRenderer& parent = NewRendererInScene("Parent");
    child.GetGameObject().GetTransform().SetParent(&parent.GetGameObject().GetTransform(), kLocalPositionStays);
    const int childID = child.GetInstanceID();
    const int childObjectID = child.GetGameObject().GetInstanceID();
    const int parentObjectID = parent.GetGameObject().GetInstanceID();
    // Counted after the reparenting and before any request, so both transforms are in the number
    // the last check starts from.
    const size_t nodes = Tovix::GetScene().GetNodeCount();

    BeginDelayingCulledObjectDestruction();
    {
        // A camera rendered from inside another camera's render.
        CulledObjectDestructionDelay inner;
        // The parent's hierarchy goes first and takes the child with it: the
        // child's own requests find nothing left.
        DestroyObjectHighLevel(Object::IDToPointer(parentObjectID));
        // The pointer is still good, since the parent's request above has only been noted. The
        // request is made twice to cover duplicates.
        DestroyObjectHighLevel(&child);
        DestroyObjectHighLevel(&child);
    }
    EXPECT_TRUE(Exists(childID)) << "an inner render's end leaves them to the outer one";
    EXPECT_TRUE(Exists(parentObjectID));
    EXPECT_TRUE(IsDelayingCulledObjectDestruction());
    EndDelayingCulledObjectDestruction();
    EXPECT_FALSE(Exists(childID));
    EXPECT_FALSE(Exists(childObjectID));
    EXPECT_FALSE(Exists(parentObjectID));
    // Two transforms leave the scene, the parent's and the child's. A lower count would mean that
    // the repeated requests removed something twice.
    EXPECT_EQ(nodes - 2, Tovix::GetScene().GetNodeCount());
}
