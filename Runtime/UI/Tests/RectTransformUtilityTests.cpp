// Hit tests and distances of rectangles, and snapping to the pixel grid of a
// screen-space canvas.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/UI/RectTransformUtility.h"

#include <cmath>

using namespace ui_test;

namespace
{
class RectTransformUtilityTest : public UITest
{
};
} // namespace

// A plain TEST, since these functions take only vectors and need no objects from the fixture.
TEST(RectTransformUtilityMath, DistancesToSegmentsAndRectangles)
{
    // Both ends coincide, so there is no direction to project on and the result is the distance to
    // that point: sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(5.0f, UI::DistancePointToLineSegment(Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_FLOAT_EQ(2.0f, UI::DistancePointToLineSegment(Vector3f(5, 2, 0), Vector3f(0, 0, 0), Vector3f(10, 0, 0)));
    // The projection falls before the start and is clamped to it. Measured to the endless line,
    // the distance would be 0.
    EXPECT_FLOAT_EQ(1.0f, UI::DistancePointToLineSegment(Vector3f(-1, 0, 0), Vector3f(0, 0, 0), Vector3f(10, 0, 0)));

    // The same corner order as GetLocalCorners. The last case is nearest to the corner (10, 10):
    // offsets 3 and 4, distance 5.
    const Vector3f square[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    const struct
    {
        Vector2f point;
        float distance;
    } cases[] = {
        {{5, 5}, 0.0f},     // inside
        {{0, 5}, 0.0f},     // on the left edge
        {{-0.5f, 5}, 0.5f}, // just outside
        {{13, 14}, 5.0f},   // beyond a corner
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.distance, UI::DistanceToRectangle(square, c.point)) << c.point.x << ", " << c.point.y;
}

TEST_F(RectTransformUtilityTest, PointInRectangleWithoutCamera)
{
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(1e6f, -1e6f), nullptr, nullptr)) << "no rect transform: everything";
    UI::RectTransform& rt = Rect(MakeRect("rect"));
    // The 100 x 100 rectangle now covers 50 to 150 on both axes. Without a camera the point is
    // compared with these world coordinates directly, and the outline counts as inside.
    rt.SetLocalPosition(Vector3f(100, 100, 0));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(50, 100), &rt, nullptr)) << "on the outline";
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(49.5f, 100), &rt, nullptr));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(120, 130), &rt, nullptr));
}

TEST_F(RectTransformUtilityTest, InheritedAdjustmentRoundsHalfDown)
{
    const struct
    {
        float x;
        // What has to be added to reach the whole pixel: 10.6 goes up to 11, hence 0.4, while the
        // tie at 10.5 goes down to 10, hence -0.5.
        float adjustment;
    } cases[] = {{10.3f, -0.3f}, {10.5f, -0.5f}, {10.6f, 0.4f}};
    for (const auto& c : cases)
    {
        Tovix::GameObject& top = MakePlain("top");
        Tovix::GameObject& ancestor = MakePlain("ancestor", &top.GetTransform());
        ancestor.GetTransform().SetLocalPosition(Vector3f(c.x, 0, 0));
        // The element adds no offset of its own, so the adjustment comes from the ancestor's
        // position.
        Tovix::GameObject& element = MakeRect("element", &ancestor.GetTransform());
        const Vector3f adjustment = UI::GetInheritedPixelAdjustment(&element.GetTransform(), nullptr, 1.0f);
        EXPECT_NEAR(c.adjustment, adjustment.x, 1e-5f) << c.x;
        EXPECT_EQ(0.0f, adjustment.z);
    }
}

TEST_F(RectTransformUtilityTest, SnapsPointsOnScreenSpaceCanvases)
{
    // Set before the canvas is made an overlay, which takes its 800 x 600 rectangle from the
    // screen.
    screen.width = 800;
    screen.height = 600;
    UI::Canvas& canvas = MakeCanvas("canvas");
    canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    UI::RectTransform& canvasRect = Rect(canvas.GetGameObject());
    canvasRect.SetAnchoredPositionRaw(Vector2f(0, 0));
    canvasRect.DirtyRect(); // the canvas at the world origin: its rectangle starts at (-400, -300)
    // An ASSERT, because the snapped values below hold only for a canvas that starts on a whole
    // pixel.
    ASSERT_EQ(-400.0f, canvasRect.GetRect().x);
    Tovix::GameObject& element = MakeRect("element", &canvasRect);
    ASSERT_EQ(Vector3f(0, 0, 0), element.GetTransform().GetPosition());

    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.4f, 20.6f), &element.GetTransform(), &canvas);
    EXPECT_NEAR(10.0f, snapped.x, 1e-4f);
    EXPECT_NEAR(21.0f, snapped.y, 1e-4f);
    // Centred, the rectangle runs from -5.3 to 5.3 and from -10.1 to 10.1. Its edges are snapped,
    // to -5 and 5 and to -10 and 10, and the size follows from them: the width becomes 10, where
    // rounding 10.6 by itself would give 11.
    Rect(element).SetSizeDelta(Vector2f(10.6f, 20.2f));
    const Rectf rect = UI::PixelAdjustRect(&Rect(element), &canvas);
    EXPECT_NEAR(-5.0f, rect.x, 1e-4f);
    EXPECT_NEAR(-10.0f, rect.y, 1e-4f);
    EXPECT_NEAR(10.0f, rect.width, 1e-4f);
    EXPECT_NEAR(20.0f, rect.height, 1e-4f);
}

TEST_F(RectTransformUtilityTest, WorldAndPlainCanvasesReturnTheInput)
{
    // The render mode is left as made, which is not a screen-space one, so there is no pixel grid
    // to snap to.
    UI::Canvas& world = MakeCanvas("world");
    Tovix::GameObject& element = MakeRect("element", &Rect(world.GetGameObject()));
    const Vector2f point(10.4f, 20.6f);
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, &element.GetTransform(), &world));
    const Rectf rect = Rect(element).GetRect();
    EXPECT_EQ(rect, UI::PixelAdjustRect(&Rect(element), &world));
    // Without a rect transform there is no input to return, so the result is an empty rectangle.
    EXPECT_EQ(Rectf(0, 0, 0, 0), UI::PixelAdjustRect(nullptr, &world));

    // Added directly: adding it from code would bring a rect transform.
    Tovix::GameObject& plain = MakePlain("plain canvas");
    UI::Canvas& plainCanvas =
        *static_cast<UI::Canvas*>(Object::Produce(ClassID(Canvas), 0, kMemBaseObject, kCreateObjectDefault));
    // Produce only creates the object, so the steps that adding a component normally covers are
    // done by hand: defaults first, then the attachment, then the awake, which needs the game
    // object in place.
    plainCanvas.Reset();
    plain.AddComponentInternal(&plainCanvas);
    plainCanvas.AwakeFromLoad(kDefaultAwakeFromLoad);
    // With a screen-space mode set, only the lack of a rect transform can explain the unchanged
    // point.
    plainCanvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    // Had the canvas brought a rect transform after all, the next check would test a different
    // case, so the test stops here.
    ASSERT_EQ(ClassID(Transform), plain.GetTransform().GetClassID());
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, &element.GetTransform(), &plainCanvas));
    EXPECT_EQ(point, UI::PixelAdjustPoint(point, &element.GetTransform(), nullptr));
}
