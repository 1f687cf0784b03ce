// A root screen-space canvas drives its own rect transform: the screen for
// overlays, the camera's view at the plane distance for camera canvases,
// which also follow their camera; and the overlay projection.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Camera/Camera.h"

#include <cmath>

using namespace ui_test;

namespace
{
// The tests change settings on one canvas and read back what it wrote into its own rect transform.
// Overlay expectations come from a 1024 by 768 screen, camera expectations from the window rect
// that the test sets before it switches the mode.
class CanvasRectTransformTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        canvas = &MakeCanvas("canvas");
        rt = &Rect(canvas->GetGameObject());
    }

    Camera& MakeCamera(float fieldOfView, bool orthographic = false)
    {
        Tovix::GameObject& go = MakePlain("camera");
        // Away from the origin, so that a canvas which follows the camera shows it in all three
        // coordinates.
        go.GetTransform().SetPosition(Vector3f(1, 2, 3));
        Camera& camera = Add<Camera>(go);
        camera.SetFov(fieldOfView);
        camera.SetOrthographic(orthographic);
        return camera;
    }

    UI::Canvas* canvas = nullptr;
    UI::RectTransform* rt = nullptr;
};
} // namespace

TEST_F(CanvasRectTransformTest, OverlayCoversTheScreenInCanvasUnits)
{
    // A 45 degree turn about z (sine and cosine of 22.5 degrees), so that the identity checked
    // below must come from the driving.
    rt->SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.9238795f));
    canvas->SetScaleFactor(2.0f);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    EXPECT_EQ(Vector2f(512, 384), rt->GetSizeDelta());
    EXPECT_EQ(Vector3f(2, 2, 2), rt->GetLocalScale());
    // The screen's centre in pixels, 1024 / 2 by 768 / 2. It equals the size only because the
    // scale factor is 2 here.
    EXPECT_EQ(Vector2f(512, 384), rt->GetAnchoredPosition());
    EXPECT_EQ(Quaternionf::identity(), rt->GetLocalRotation());
    EXPECT_EQ(Vector2f(0, 0), rt->GetAnchorMin());
    EXPECT_EQ(Vector2f(0, 0), rt->GetAnchorMax());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rt->GetPivot());
}

TEST_F(CanvasRectTransformTest, NearlyExactAnchorsAndPivotAreLeftAlone)
{
    // The raw setters put in near misses: a pivot off by 0.00001 is kept, an anchor off by 0.0001
    // is replaced by the exact 0.
    rt->SetPivotRaw(Vector2f(0.50001f, 0.5f));
    rt->SetAnchorMinRaw(Vector2f(0.0001f, 0.0f));
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    EXPECT_EQ(0.50001f, rt->GetPivot().x) << "counts as 0.5";
    EXPECT_EQ(0.0f, rt->GetAnchorMin().x) << "rewritten";
}

TEST_F(CanvasRectTransformTest, CameraCanvasScalesToThePlaneAndFollowsTheCamera)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    Camera& camera = MakeCamera(60.0f);
    canvas->SetCamera(&camera);
    canvas->SetScaleFactor(2.0f);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    // World units per pixel at the plane: the view is 2 * 100 * tan(30 degrees) = 115.47 high
    // there, and over 600 pixels that gives 0.19245. The scale factor 2 doubles the scale to
    // 0.3849 and halves 800 by 600 to 400 by 300.
    const float unit = 2.0f * 100.0f * std::tan(30.0f * 3.14159265f / 180.0f) / 600.0f;
    EXPECT_NEAR(0.19245f * 2.0f, rt->GetLocalScale().x, 1e-5f);
    EXPECT_FLOAT_EQ(unit * 2.0f, rt->GetLocalScale().y);
    EXPECT_EQ(Vector2f(400, 300), rt->GetSizeDelta());
    EXPECT_NEAR(1.0f, rt->GetPosition().x, 1e-4f);
    EXPECT_NEAR(2.0f, rt->GetPosition().y, 1e-4f);
    EXPECT_NEAR(103.0f, rt->GetPosition().z, 1e-4f) << "the plane distance in front of the camera";

    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, 0));
    UI::GetCanvasManager()->AlignCanvasRectTransformWithCamera();
    EXPECT_NEAR(100.0f, rt->GetPosition().z, 1e-4f);
}

TEST_F(CanvasRectTransformTest, ZeroHighViewKeepsTheScaleFactor)
{
    // There is no height to divide by, so the scale stays the plain factor 3.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 0));
    Camera& camera = MakeCamera(60.0f);
    canvas->SetCamera(&camera);
    canvas->SetScaleFactor(3.0f);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    EXPECT_EQ(Vector3f(3, 3, 3), rt->GetLocalScale());
}

TEST_F(CanvasRectTransformTest, WorldSpaceEndsTheDriving)
{
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    canvas->SetRenderMode(UI::Canvas::kWorldSpace);
    // Were the canvas still driven, the update below would make it 300 / 4 = 75 by 768 / 4 = 192
    // units.
    screen.width = 300;
    canvas->SetScaleFactor(4.0f);
    UI::GetCanvasManager()->UpdateCanvasRectTransform();
    EXPECT_EQ(Vector2f(1024, 768), rt->GetSizeDelta()) << "kept as it was";
    EXPECT_EQ(Vector3f(1, 1, 1), rt->GetLocalScale());
}

TEST_F(CanvasRectTransformTest, CameraBelowTheCanvasIsNotFollowed)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    Camera& camera = MakeCamera(60.0f);
    // As a child the camera moves with the canvas, so placing the canvas in front of it would
    // shift the target again.
    camera.GetGameObject().GetTransform().SetParent(rt, kWorldPositionStays);
    rt->SetPosition(Vector3f(5, 6, 7));
    canvas->SetCamera(&camera);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    EXPECT_EQ(Vector3f(5, 6, 7), rt->GetPosition());
}

TEST_F(CanvasRectTransformTest, OverlayProjectionUntilOneIsSet)
{
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    Matrix4x4f expected;
    expected.SetOrtho(0, 1024, 0, 768, -1000, 1000);
    expected *= rt->GetLocalToWorldMatrix();
    const Matrix4x4f derived = canvas->GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], derived[i]) << i;

    Matrix4x4f fixed = Matrix4x4f::identity;
    fixed.Get(0, 3) = 7.0f;
    // A matrix set from outside replaces the derived one. The 7 marks it, as the derived one would
    // change with the width 640.
    canvas->SetProjectionMatrix(fixed);
    screen.width = 640;
    EXPECT_EQ(7.0f, canvas->GetProjectionMatrix().Get(0, 3)) << "a screen resize changes nothing now";
}
