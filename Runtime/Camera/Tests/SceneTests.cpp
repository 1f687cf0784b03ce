// The scene of renderer nodes: removal moves the last node, deferred
// removals under the prevent counter, and the visibility notifications.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectDestruction.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
class SceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        Renderer::UpdateAllRenderersInternal(); // renderers other tests left queued
        m_Base = int(scene().GetNodeCount());
    }

    Tovix::Scene& scene() { return Tovix::GetScene(); }

    std::vector<TestRenderer*> MakeRenderers(int count)
    {
        std::vector<TestRenderer*> renderers;
        for (int i = 0; i < count; ++i)
            renderers.push_back(&NewRendererInScene());
        return renderers;
    }

    // Every renderer in the scene sits in the node its handle names.
    void ExpectHandlesConsistent(const std::vector<TestRenderer*>& renderers)
    {
        for (TestRenderer* r : renderers)
        {
            if (!r->IsInScene())
                continue;
            ASSERT_LT(size_t(r->GetSceneHandle()), scene().GetNodeCount());
            EXPECT_EQ(static_cast<BaseRenderer*>(r), scene().GetRendererNode(r->GetSceneHandle()).renderer);
        }
    }

    // The camera's cull and render of one frame: r is seen when visible.
    void Frame(TestRenderer& r, bool visible)
    {
        scene().NotifyInvisible();
        if (visible)
        {
            const int index = r.GetSceneHandle() - int(scene().GetStaticObjectCount());
            scene().NotifyVisible(nullptr, 0, &index, 1);
        }
    }

    int m_Base = 0;
};
} // namespace

TEST_F(SceneTest, RemovingANodeMovesTheLastOneIntoItsPlace)
{
    std::vector<TestRenderer*> r = MakeRenderers(5);
    ASSERT_EQ(m_Base + 4, r[4]->GetSceneHandle());
    r[4]->GetGameObject().GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(scene().GetRendererNode(r[4]->GetSceneHandle()).dirtyAABB);

    r[1]->RemoveFromScene();
    EXPECT_EQ(size_t(m_Base + 4), scene().GetNodeCount());
    EXPECT_EQ(m_Base + 1, r[4]->GetSceneHandle()) << "the moved renderer is told its new handle";
    EXPECT_EQ(-1, r[1]->GetSceneHandle());
    ExpectHandlesConsistent(r);

    // The moved node's stale box is recomputed at its new place.
    scene().RecalculateDirtyBounds();
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), scene().GetRendererAABB(m_Base + 1).GetCenter());

    // Removing the last node only shortens the arrays.
    r[3]->RemoveFromScene();
    EXPECT_EQ(size_t(m_Base + 3), scene().GetNodeCount());
    ExpectHandlesConsistent(r);
}

TEST_F(SceneTest, OutOfRangeHandlesAreRefused)
{
    MakeRenderers(1);
    for (int handle : {-1, int(scene().GetNodeCount())})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, scene().RemoveRenderer(handle));
        EXPECT_NE(std::string::npos, log.Stop().find("Invalid SceneHandle")) << handle;
    }
}

TEST_F(SceneTest, RemovalsWhilePreventedWaitAndRunLargestFirst)
{
    std::vector<TestRenderer*> r = MakeRenderers(5);
    scene().SetPreventAddRemoveRenderer(true);
    r[1]->RemoveFromScene();
    r[3]->RemoveFromScene();
    EXPECT_EQ(size_t(m_Base + 5), scene().GetNodeCount()) << "the nodes stay until the camera has finished";
    EXPECT_TRUE(scene().GetRendererNode(m_Base + 1).disabled);
    EXPECT_EQ(2u, scene().GetPendingRemovalCount());
    scene().SetPreventAddRemoveRenderer(false);

    LogCapture log;
    scene().EndCameraRender();
    EXPECT_EQ("", log.Stop());
    EXPECT_EQ(size_t(m_Base + 3), scene().GetNodeCount());
    EXPECT_EQ(0u, scene().GetPendingRemovalCount());
    ExpectHandlesConsistent(r);
    for (int i : {0, 2, 4})
        EXPECT_TRUE(r[size_t(i)]->IsInScene()) << i;
}

TEST_F(SceneTest, ADeferredRemovalFollowsItsNodeWhenTheNodeMoves)
{
    // One renderer disabled during the cull (deferred), another after it
    // (immediate): the immediate one moves the deferred node.
    std::vector<TestRenderer*> r = MakeRenderers(5);
    scene().SetPreventAddRemoveRenderer(true);
    r[4]->RemoveFromScene();
    scene().SetPreventAddRemoveRenderer(false);
    r[1]->RemoveFromScene();
    EXPECT_EQ(-1, r[4]->GetSceneHandle()) << "the deferred renderer gets no handle back";

    LogCapture log;
    scene().EndCameraRender();
    EXPECT_EQ("", log.Stop());
    EXPECT_EQ(size_t(m_Base + 3), scene().GetNodeCount());
    ExpectHandlesConsistent(r);

    // It can come back later like any renderer.
    r[4]->SetEnabled(false);
    r[4]->SetEnabled(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(r[4]->IsInScene());
    ExpectHandlesConsistent(r);
}

TEST_F(SceneTest, AdditionsArePreventedWhileTheSceneCallsOut)
{
    TestRenderer& r = NewTestRenderer();
    scene().SetPreventAddRemoveRenderer(true);
    EXPECT_EQ(-1, scene().AddRenderer(&r));
    scene().SetPreventAddRemoveRenderer(false);
    EXPECT_EQ(m_Base, scene().AddRenderer(&r));
    scene().RemoveRenderer(m_Base);
}

TEST_F(SceneTest, BecameVisibleOnceAndInvisibleAtTheStartOfTheFrameAfterTheLastSeen)
{
    TestRenderer& r = NewRendererInScene();
    Frame(r, true); // frame 1
    EXPECT_EQ(1, r.becameVisibleCount);
    EXPECT_TRUE(r.IsVisibleInScene());
    Frame(r, true); // frame 2
    EXPECT_EQ(1, r.becameVisibleCount) << "no second call while it stays in view";
    Frame(r, false); // frame 3
    EXPECT_EQ(0, r.becameInvisibleCount);
    scene().NotifyInvisible(); // start of frame 4
    EXPECT_EQ(1, r.becameInvisibleCount);
    EXPECT_FALSE(r.IsVisibleInScene());
}

// A handler that destroys a renderer at once moves the last node into its
// slot: every renderer that left the view still gets exactly one call.
TEST_F(SceneTest, EveryRendererLeavingTheViewIsToldOnceWhileHandlersDestroyRenderers)
{
    struct Case
    {
        const char* what;
        bool destroyOwn; // else the next one still alive
    };
    for (const Case& c : {Case{"each destroys itself", true}, Case{"each destroys a later one", false}})
    {
        SCOPED_TRACE(c.what);
        std::vector<TestRenderer*> r = MakeRenderers(10);
        std::vector<int> ids;
        std::vector<int> indices;
        for (TestRenderer* each : r)
        {
            ids.push_back(each->GetInstanceID());
            indices.push_back(each->GetSceneHandle() - int(scene().GetStaticObjectCount()));
        }
        scene().NotifyInvisible();
        scene().NotifyVisible(nullptr, 0, indices.data(), indices.size());
        scene().NotifyInvisible(); // the frame in which none is seen
        std::map<int, int> calls;
        std::vector<int> made;
        for (TestRenderer* each : r)
            each->whenBecameInvisible = [&, own = each->GetInstanceID()](TestRenderer& renderer) {
                // The destroy may take this handler with its renderer: nothing
                // of the closure is used after it.
                std::vector<int>& madeHere = made;
                ++calls[own];
                Object* victim = &renderer.GetGameObject();
                if (!c.destroyOwn)
                {
                    victim = nullptr;
                    for (size_t i = ids.size(); i-- > 0 && ids[i] != own;)
                        if (Object* later = Object::IDToPointer(ids[i]))
                            victim = &static_cast<TestRenderer*>(later)->GetGameObject();
                }
                DestroyObjectHighLevel(victim);
                // New renderers may take the freed blocks.
                madeHere.push_back(NewRendererInScene().GetInstanceID());
            };
        scene().NotifyInvisible();
        // One call each: from the walk, or from its removal when another's
        // handler destroyed it first.
        EXPECT_EQ(ids.size(), calls.size());
        for (const auto& [id, count] : calls)
            EXPECT_EQ(1, count) << "renderer " << id;
        for (int id : made)
            if (Object* left = Object::IDToPointer(id))
                DestroyObjectHighLevel(&static_cast<TestRenderer*>(left)->GetGameObject());
        for (int id : ids)
            if (Object* left = Object::IDToPointer(id))
                DestroyObjectHighLevel(&static_cast<TestRenderer*>(left)->GetGameObject());
        Renderer::UpdateAllRenderersInternal();
    }
}

TEST_F(SceneTest, AMovedNodeKeepsItsVisibility)
{
    std::vector<TestRenderer*> r = MakeRenderers(3);
    Frame(*r[2], true);
    r[0]->RemoveFromScene();
    ASSERT_EQ(m_Base, r[2]->GetSceneHandle());
    Frame(*r[2], true);
    EXPECT_EQ(1, r[2]->becameVisibleCount);
}

TEST_F(SceneTest, ANodeWaitingForRemovalIsNeverAnnounced)
{
    TestRenderer& r = NewRendererInScene();
    const int handle = r.GetSceneHandle();
    Frame(r, true);
    scene().SetPreventAddRemoveRenderer(true);
    r.RemoveFromScene(); // the became-invisible call is made here
    scene().SetPreventAddRemoveRenderer(false);
    EXPECT_EQ(1, r.becameInvisibleCount);
    scene().NotifyInvisible();
    scene().NotifyInvisible();
    const int index = handle - int(scene().GetStaticObjectCount());
    scene().NotifyVisible(nullptr, 0, &index, 1);
    EXPECT_EQ(1, r.becameInvisibleCount);
    EXPECT_EQ(1, r.becameVisibleCount);
    scene().EndCameraRender();
}

TEST_F(SceneTest, ARendererDestroyedWithoutDeactivationLeavesTheScene)
{
    std::vector<TestRenderer*> r = MakeRenderers(2);
    Tovix::GameObject& go = r[0]->GetGameObject();
    go.RemoveComponentFromGameObjectInternal(*r[0]);
    DestroySingleObject(r[0]);
    EXPECT_EQ(size_t(m_Base + 1), scene().GetNodeCount());
    EXPECT_EQ(m_Base, r[1]->GetSceneHandle());
}

// Without culls (batch mode, no enabled camera) only the frame's renderer
// update looks at the dirty list: renderers made, moved and destroyed frame
// after frame leave it no longer than the scene.
TEST_F(SceneTest, TheDirtyListStaysBoundedWhileNothingCulls)
{
    TestRenderer& kept = NewRendererInScene("Kept");
    for (int round = 0; round < 300; ++round)
    {
        TestRenderer& r = NewRendererInScene();
        r.GetGameObject().GetTransform().SetPosition(Vector3f(float(round), 0, 0));
        kept.GetGameObject().GetTransform().SetPosition(Vector3f(0, float(round), 0));
        DestroyHierarchy(r.GetGameObject());
        RenderManager::UpdateAllRenderers();
    }
    EXPECT_LE(scene().GetDirtyAABBListSize(), scene().GetNodeCount());
    // What stays listed is still refreshed by the next cull.
    ASSERT_TRUE(scene().GetRendererNode(kept.GetSceneHandle()).dirtyAABB);
    scene().RecalculateDirtyBounds();
    AABB box;
    kept.GetWorldAABB(box);
    EXPECT_EQ(box.GetCenter(), scene().GetRendererAABB(kept.GetSceneHandle()).GetCenter());
    EXPECT_EQ(0u, scene().GetDirtyAABBListSize());
    DestroyHierarchy(kept.GetGameObject());
}
