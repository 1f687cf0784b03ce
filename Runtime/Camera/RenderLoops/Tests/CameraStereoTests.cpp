// Stereo pairs on the recording device: the eye matrices, the order of culls,
// messages and stereo targets through the render manager, and the camera's
// matrices after the pair.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Only the stereoscopic answer is overridden, and the rest stays the real ScreenManager. This is
// what lets the render manager treat a camera here as a stereo pair.
class StereoScreen : public ScreenManager
{
public:
    bool IsStereoscopic() const override { return true; }
};

// Compares all 16 elements exactly, without a tolerance, so a matrix that was recomputed with
// slight rounding fails. A NaN element fails too, even against itself, while 0 and -0 count as
// equal.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.GetPtr()[i] != b.GetPtr()[i])
            return false;
    return true;
}
} // namespace

class CameraStereoTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base runs first, so the pointer saved next is the manager in force after its set-up.
        RenderLoopTest::SetUp();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        // The saved manager goes back before the fixture dies: `screen` is a member, and the
        // global pointer would otherwise outlive it.
        SetScreenManager(m_SavedScreen);
        RenderLoopTest::TearDown();
    }
    // Filters the device log in call order. rfind with start position 0 can match only at the
    // beginning, so this is a prefix test: "SetStereoTarget 1" stays with its argument.
    std::vector<std::string> StereoTargets() const
    {
        std::vector<std::string> targets;
        for (const std::string& call : device.GetCalls())
            if (call.rfind("SetStereoTarget", 0) == 0)
                targets.push_back(call);
        return targets;
    }

    StereoScreen screen;

private:
    ScreenManager* m_SavedScreen = nullptr;
};

TEST_F(CameraStereoTest, EyesShiftTheViewAndShearTheFrustumTowardsTheConvergence)
{
    StereoProjectionParams params{};
    params.convergence = 10.0f;
    params.nearClip = 0.3f;
    params.farClip = 1000.0f;
    params.fieldOfView = 60.0f;
    params.aspect = 1.5f;
    Matrix4x4f baseView, baseProjection;
    baseView.SetTranslate(Vector3f(1, 2, 3));
    baseProjection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    for (float separation : {0.022f, 0.5f, 0.0f})
        for (float eye : {-1.0f, 1.0f})
        {
            params.separation = separation;
            Matrix4x4f view = baseView, projection = baseProjection;
            Camera::BuildMatricesForStereo(params, eye, view, projection);
            // The divisor is the frustum's full width at the convergence distance: 2 x 10 x tan(30
            // degrees) x 1.5 = 17.32. A separation of 0.5 gives 0.0289, which the eye at +1 gets
            // as -0.0289 and the eye at -1 as +0.0289.
            const float shear = separation / (2.0f * 10.0f * std::tan(30.0f * float(M_PI) / 180.0f) * 1.5f);
            // Half the separation moves the view along x: from 1, a separation of 0.5 gives 1.25
            // for eye +1 and 0.75 for eye -1.
            EXPECT_FLOAT_EQ(1.0f + eye * 0.5f * separation, view.Get(0, 3)) << separation << " eye " << eye;
            EXPECT_NEAR(-eye * shear, projection.Get(0, 2), 1e-6f) << separation << " eye " << eye;
            // The copies get their one changed element put back. An exact match with the base
            // matrices then proves that the other 15 elements of both were left alone.
            Matrix4x4f unshifted = view, unsheared = projection;
            unshifted.Get(0, 3) = baseView.Get(0, 3);
            unsheared.Get(0, 2) = baseProjection.Get(0, 2);
            EXPECT_TRUE(SameMatrix(baseView, unshifted) && SameMatrix(baseProjection, unsheared)) << "only the two elements move";
            if (separation == 0.0f)
            {
                EXPECT_TRUE(SameMatrix(baseView, view) && SameMatrix(baseProjection, projection)) << "no separation, one eye";
            }
        }

    // A convergence of 0 has no finite shear: the frustum stays the camera's.
    params.separation = 0.022f;
    // Both signs of zero are tried because they compare equal but divide to opposite infinities.
    // The view shift does not depend on the convergence, so it still applies: 1 + 0.011.
    for (float convergence : {0.0f, -0.0f})
    {
        params.convergence = convergence;
        Matrix4x4f view = baseView, projection = baseProjection;
        Camera::BuildMatricesForStereo(params, 1.0f, view, projection);
        EXPECT_TRUE(SameMatrix(baseProjection, projection)) << convergence;
        EXPECT_FLOAT_EQ(1.0f + 0.5f * 0.022f, view.Get(0, 3));
    }
}

TEST_F(CameraStereoTest, BothEyesCullFirstThenEachDrawsIntoItsTarget)
{
    Camera& camera = NewListeningCamera();
    // Away from the origin the view is not the identity, so a camera reset to identity could not
    // pass for a restored one.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -5));
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    // The second eye still draws the one-frame renderers the first one kept.
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Tovix::Material>(), 0, false, false, 0,
                                &camera.GetIntermediateRenderers());
    // The count is taken at OnPreRender, after both culls. A 1 for both eyes means the first eye's
    // draw did not clear the list, and the 0 checked at the end means the pair did.
    std::vector<size_t> countsAtPreRender;
    CameraMessageAction() = [&](const std::string& message) {
        if (message == "OnPreRender")
            countsAtPreRender.push_back(camera.GetIntermediateRenderers().GetRendererCount());
    };
    // Creating the camera may already have left messages and device calls, and the exact lists
    // below must hold RenderCameras' own alone.
    ReceivedMessages().clear();
    device.ClearCalls();
    GetRenderManager().RenderCameras();

    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreCull", "OnPreRender", "OnPostRender", "OnPreRender", "OnPostRender"}),
              ReceivedCameraMessages());
    // The third entry is the return to target 0 after the second eye, so that later drawing does
    // not land in target 1.
    EXPECT_EQ((std::vector<std::string>{"SetStereoTarget 0", "SetStereoTarget 1", "SetStereoTarget 0"}), StereoTargets());
    EXPECT_EQ((std::vector<size_t>{1, 1}), countsAtPreRender);
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().GetRendererCount());
    // Equal matrices are not enough. If the flags stayed explicit, the camera would keep these
    // values and stop following its transform and lens settings.
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(SameMatrix(view, camera.GetWorldToCameraMatrix()));
    EXPECT_TRUE(SameMatrix(projection, camera.GetProjectionMatrix()));
}

TEST_F(CameraStereoTest, ExplicitMatricesComeBackExplicit)
{
    Camera& camera = NewListeningCamera();
    Matrix4x4f view, projection;
    view.SetTranslate(Vector3f(0, 0, -2));
    projection.SetPerspective(40.0f, 2.0f, 1.0f, 30.0f);
    camera.SetWorldToCameraMatrix(view);
    camera.SetProjectionMatrix(projection);
    // The skybox projection is read before and after the pair, because it could keep an eye's
    // sheared projection even when the camera's own matrix is restored.
    Matrix4x4f skyboxBefore;
    camera.GetSkyboxProjectionMatrix(0.5f, skyboxBefore);
    camera.RenderStereo(2);
    EXPECT_FALSE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_FALSE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(SameMatrix(view, camera.GetWorldToCameraMatrix()));
    EXPECT_TRUE(SameMatrix(projection, camera.GetProjectionMatrix()));
    Matrix4x4f skyboxAfter;
    camera.GetSkyboxProjectionMatrix(0.5f, skyboxAfter);
    EXPECT_TRUE(SameMatrix(skyboxBefore, skyboxAfter)) << "the eyes' projections do not stay with the skybox";
}

TEST_F(CameraStereoTest, DisabledDuringTheCullsDrawsNoEyeAndStillRestores)
{
    Camera& camera = NewListeningCamera();
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    // The first OnPreCull disables the camera, yet the second still arrives. The enabled state
    // therefore decides about drawing after both culls, and not even the closing return to target
    // 0 is recorded.
    CameraMessageAction() = [&](const std::string& message) {
        if (message == "OnPreCull")
            camera.SetEnabled(false);
    };
    ReceivedMessages().clear();
    device.ClearCalls();
    camera.RenderStereo(2);
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreCull"}), ReceivedCameraMessages());
    EXPECT_TRUE(StereoTargets().empty());
    // The restore must not depend on an eye having been drawn: the culls alone already work with
    // the eyes' matrices.
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(SameMatrix(view, camera.GetWorldToCameraMatrix()));
}

TEST_F(CameraStereoTest, CameraWithTargetTextureRendersOnce)
{
    gGraphicsCaps.hasRenderToTexture = true;
    Camera& camera = NewListeningCamera();
    RenderTexture* texture = Make<RenderTexture>();
    texture->SetWidth(32);
    texture->SetHeight(32);
    camera.SetTargetTexture(texture);
    // The target texture turns stereo off for this camera although the screen manager still
    // reports stereoscopic.
    EXPECT_FALSE(camera.GetStereoEnabled());
    ReceivedMessages().clear();
    device.ClearCalls();
    // Both passes run, and the single set of messages below covers the two together: the camera is
    // rendered by one of them and left out by the other.
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras();
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), ReceivedCameraMessages());
    EXPECT_TRUE(StereoTargets().empty());
}
