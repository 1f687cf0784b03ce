// A camera's cull of the scene: visible nodes in list order, the callbacks in
// their order, the transform copy after them, and temporary memory returned.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// The script callbacks of a cull among everything recorded.
std::vector<std::string> RendererCallbacks()
{
    std::vector<std::string> names;
    // Recorded order and repeats are kept, so a test can check both how often a callback ran and
    // its place among the others.
    for (const std::string& name : RecordedMessageNames())
        if (name == "OnBecameVisible" || name == "OnBecameInvisible" || name == "OnWillRenderObject")
            names.push_back(name);
    return names;
}

// Each test starts from a prepared scene with no recorded messages, adds renderers through
// RendererAt, and only then fills the culling parameters.
class CullResultsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        HideEarlierSceneRenderers();
        // Cleared last, so messages recorded during the two setup steps above don't reach a test's
        // expectations.
        ReceivedMessages().clear();
    }

    Tovix::Scene& scene() { return Tovix::GetScene(); }

    // A camera at the origin seeing everything of layer 0 between the planes |x| <= 50.
    static void FillParameters(SceneCullingParameters& p)
    {
        p.cullingMask = 1u;
        p.planeCount = 2;
        // A point is inside when normal · point + distance is not negative. For x = 10 the planes
        // give 60 and 40, so it is inside; for x = 80 the second gives -80 + 50 = -30, so it is
        // outside.
        p.planes[0] = Plane(Vector3f(1, 0, 0), 50.0f);
        p.planes[1] = Plane(Vector3f(-1, 0, 0), 50.0f);
        Tovix::Scene& s = Tovix::GetScene();
        // These are the scene's own arrays and their counts at this moment, so call this after the
        // last renderer is added; a later one would not be counted.
        p.renderers[kStaticRenderers] = {s.GetStaticBoundingBoxes(), s.GetStaticSceneNodes(), s.GetStaticObjectCount()};
        p.renderers[kDynamicRenderers] = {s.GetDynamicBoundingBoxes(), s.GetDynamicSceneNodes(), s.GetDynamicObjectCount()};
    }

    TestRenderer& RendererAt(float x, const char* name)
    {
        TestRenderer& r = NewTestRenderer(name, true);
        Renderer::UpdateAllRenderersInternal();
        r.GetGameObject().GetTransform().SetPosition(Vector3f(x, 0, 0));
        // Runs after the move, so that the bounds the cull reads belong to the new position.
        scene().RecalculateDirtyBounds();
        return r;
    }
};
} // namespace

TEST_F(CullResultsTest, VisibleNodesCallbacksAndTransformsOfOneCull)
{
    TestRenderer& seen = RendererAt(10, "Seen");
    TestRenderer& outside = RendererAt(80, "Outside");
    TestRenderer& moved = RendererAt(-10, "Moved");
    // Only this renderer asks for the cull callback, which is why a single OnWillRenderObject is
    // expected below.
    scene().GetRendererNode(seen.GetSceneHandle()).needsCullCallback = true;
    (void)outside;
    // A script moving its object in the callbacks: it is drawn where it moved.
    moved.whenBecameVisible = [](TestRenderer& r) { r.GetGameObject().GetTransform().SetPosition(Vector3f(-20, 0, 0)); };

    // The main thread's temporary stack, as the player has it; builds on the
    // system allocator have none.
    StackAllocator* stack = nullptr;
#if !TOVIX_USE_SYSTEM_MALLOC
    MemoryManager::StaticInitialize();
    stack = GetMemoryManager().GetTempAllocator()->GetCurrentAllocator();
    ASSERT_NE(nullptr, stack);
#endif
    void* topBefore = stack != nullptr ? stack->GetTop() : nullptr;
    scene().NotifyInvisible();
    {
        // The inner scope destroys the results before the stack top is compared again.
        CullResults results;
        FillParameters(results.sceneCullParameters);
        // Takes the renderer lists just filled in, so FillParameters has to come first.
        results.Init(UmbraTomeData(), results.sceneCullParameters.renderers);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(results.sceneCullingOutput.visible[kDynamicRenderers].indices) % 16);
        CullScene(results.sceneCullParameters, results);

        ASSERT_EQ(2u, results.nodes.size());
        const IndexList& dynamicList = results.sceneCullingOutput.visible[kDynamicRenderers];
        // Room is reserved for every dynamic object, not just for the two found visible.
        EXPECT_EQ(int(scene().GetDynamicObjectCount()), dynamicList.reservedSize);
        if (stack != nullptr)
        {
            EXPECT_TRUE(stack->Contains(dynamicList.indices));
            EXPECT_TRUE(stack->Contains(results.nodes.data()));
        }
        EXPECT_EQ(static_cast<BaseRenderer*>(&seen), results.nodes[0].renderer);
        EXPECT_EQ(static_cast<BaseRenderer*>(&moved), results.nodes[1].renderer);
        // The callback moved the object from -10 to -20 during the cull; a transform copied before
        // the callbacks would still give -10.
        EXPECT_FLOAT_EQ(-20.0f, results.nodes[1].transformInfo.worldAABB.GetCenter().x) << "the copy is current";
        EXPECT_EQ(0.0f, results.nodes[0].lodFade);
        EXPECT_EQ((std::vector<std::string>{"OnBecameVisible", "OnBecameVisible", "OnWillRenderObject"}),
                  RendererCallbacks())
            << "the callback runs once, after the camera's became-visible calls";
        EXPECT_FALSE(scene().IsPreventAddRemoveRenderer());
    }
    if (stack != nullptr)
    {
        EXPECT_EQ(topBefore, stack->GetTop()) << "nothing of the cull survives it";
    }
}

TEST_F(CullResultsTest, IntermediateOnlyTakesTheCameraListWithoutTests)
{
    // Both tests would reject this node: at x = 500 the second plane gives -450, and layer 30 is
    // not in the mask 1u.
    TestRenderer& a = RendererAt(500, "FarAway");
    std::vector<SceneNode> list(1);
    list[0].renderer = &a;
    list[0].layer = 30;
    // Not set from the renderer, so the centre of 500 expected below has to come from the renderer
    // itself.
    const AABB box;
    CullResults results;
    FillParameters(results.sceneCullParameters);
    results.sceneCullParameters.renderers[kCameraIntermediateRenderers] = {&box, list.data(), 1};
    CullIntermediateRenderersOnly(results.sceneCullParameters, results);
    ASSERT_EQ(1u, results.nodes.size());
    EXPECT_EQ(static_cast<BaseRenderer*>(&a), results.nodes[0].renderer);
    EXPECT_FLOAT_EQ(500.0f, results.nodes[0].transformInfo.worldAABB.GetCenter().x);
    EXPECT_TRUE(RendererCallbacks().empty());
}
