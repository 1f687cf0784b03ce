// A camera's frame cull: its frustum, far plane and layer distances over the
// scene, the cameras that cannot cull, and the guard against culling again
// from inside the cull.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class CameraCullingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        HideEarlierSceneRenderers();
    }

    // The layer is set before the renderer update and the position after it, so the cull must see
    // a move made after that update.
    TestRenderer& RendererAt(const Vector3f& position, int layer = 0)
    {
        TestRenderer& r = NewTestRenderer();
        r.GetGameObject().SetLayer(layer);
        Renderer::UpdateAllRenderersInternal();
        r.GetGameObject().GetTransform().SetPosition(position);
        return r;
    }

    static std::vector<const BaseRenderer*> Visible(const CullResults& results)
    {
        std::vector<const BaseRenderer*> out;
        for (const VisibleNode& node : results.nodes)
            out.push_back(node.renderer);
        return out;
    }

    static bool Contains(const std::vector<const BaseRenderer*>& list, const TestRenderer& r)
    {
        return std::find(list.begin(), list.end(), static_cast<const BaseRenderer*>(&r)) != list.end();
    }
};
} // namespace

TEST_F(CameraCullingTest, SeesWhatIsInsideItsFrustumAndLayerDistances)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    // Layers 0 and 3 are seen. The renderer on layer 5 stands where the visible one does, so the
    // mask is the one thing that can reject it.
    camera.SetCullingMask((1u << 0) | (1u << 3));
    camera.SetFar(100.0f);
    // Layer 0 keeps a distance of 0, and its renderer at 10 is still expected to be visible: 0
    // means no limit of its own, not a limit of nothing. On layer 3 the limit is 20, so 15 passes
    // and 40 fails, though 40 is well within the far plane of 100.
    float distances[kCameraLayerCount] = {};
    distances[3] = 20.0f;
    camera.SetLayerCullDistances(distances);

    // The camera looks along +z from the origin.
    TestRenderer& ahead = RendererAt(Vector3f(0, 0, 10));
    TestRenderer& behind = RendererAt(Vector3f(0, 0, -10));
    TestRenderer& beyondFar = RendererAt(Vector3f(0, 0, 150));
    TestRenderer& nearOnLimitedLayer = RendererAt(Vector3f(0, 0, 15), 3);
    TestRenderer& farOnLimitedLayer = RendererAt(Vector3f(0, 0, 40), 3);
    TestRenderer& unseenLayer = RendererAt(Vector3f(0, 0, 10), 5);

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    const std::vector<const BaseRenderer*> visible = Visible(results);
    EXPECT_TRUE(Contains(visible, ahead));
    EXPECT_TRUE(Contains(visible, nearOnLimitedLayer));
    EXPECT_FALSE(Contains(visible, behind));
    EXPECT_FALSE(Contains(visible, beyondFar));
    EXPECT_FALSE(Contains(visible, farOnLimitedLayer));
    EXPECT_FALSE(Contains(visible, unseenLayer));
    // The guard against recursion must be released once the cull is over, or the next cull would
    // be refused.
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullingTest, CamerasThatCannotCullLeaveTheResultsInvalid)
{
    Camera& invalid = NewCamera("Invalid");
    // An empty viewport makes this camera unable to cull although it is enabled; the other one has
    // a usable viewport but is switched off.
    invalid.SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    Camera& disabled = NewCamera("Disabled");
    disabled.SetEnabled(false);
    for (Camera* camera : {&invalid, &disabled})
    {
        SCOPED_TRACE(camera->GetGameObject().GetName());
        // Something stands in front of the camera in both rounds, so an empty node list is due to
        // the camera and not to an empty scene.
        RendererAt(Vector3f(0, 0, 10));
        CullResults results;
        camera->Cull(results);
        EXPECT_FALSE(results.isValid);
        EXPECT_TRUE(results.nodes.empty());
    }
}

TEST_F(CameraCullingTest, CullingAgainFromInsideTheCullIsRefused)
{
    Camera& camera = NewCamera();
    TestRenderer& r = RendererAt(Vector3f(0, 0, 10));
    CapturedLog log;
    // Starts as true, so the test also fails if the callback is never called.
    bool innerValid = true;
    // Runs while the outer cull is still in progress, which makes the call inside it recursive.
    r.whenBecameVisible = [&](TestRenderer&) {
        CullResults inner;
        camera.Cull(inner);
        innerValid = inner.isValid;
    };
    CullResults results;
    camera.Cull(results);
    // The refusal concerns the inner call alone: the outer cull still completes with valid
    // results, and the message is logged once.
    EXPECT_TRUE(results.isValid);
    EXPECT_FALSE(innerValid);
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_NE(std::string::npos, log.lines()[0].find("Recursive culling with the same camera is not possible."));
}
