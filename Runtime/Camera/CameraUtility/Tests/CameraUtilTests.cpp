// Camera utilities: viewports and their flip, pixel matrices, point
// projection and frustum planes (checked against GLM), and the matrix guards.

#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CameraUtility/Tests/GlmTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{
// The recording device's flags are its base's protected members.
class FlagDevice : public RecordingGfxDevice
{
public:
    // Both flags go in at once, so a test states its whole device convention in one call. They
    // persist until the next call, which lets one device serve several cases in turn.
    void SetFlags(bool bottomLeftOrigin, bool halfTexel)
    {
        m_UsesOpenGLTextureCoords = bottomLeftOrigin;
        m_UsesHalfTexelOffset = halfTexel;
    }
};

// EXPECT rather than ASSERT keeps the loop going, so a wrong x doesn't hide a wrong height. The
// array parameters are plain pointers in C++, so both must point at four ints or more.
void ExpectViewport(const int expected[4], const int actual[4])
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], actual[i]) << "component " << i;
}
} // namespace

// The edges are rounded and the size is their difference, so touching rectangles still touch in
// pixels. In the first case x runs from 0.4 to 10.6, giving 0 to 11 and width 11, while y runs
// from 0.6 to 10.8, giving 1 to 11 and height 10. The halves in the third case go up, 0.5 to 1 and
// 1.5 to 2, not to the even number.
TEST(CameraUtil, RectfToViewportRoundsEdges)
{
    const struct
    {
        Rectf rect;
        int viewport[4];
    } cases[] = {
        {Rectf(0.4f, 0.6f, 10.2f, 10.2f), {0, 1, 11, 10}},
        {Rectf(-0.7f, 0.0f, 10.0f, 5.0f), {-1, 0, 10, 5}},
        {Rectf(0.5f, 1.5f, 1.0f, 1.0f), {1, 2, 1, 1}},
        // Not a number gives 0; beyond the int range saturates.
        {Rectf(NAN, 0.0f, 10.0f, NAN), {0, 0, 0, 0}},
        {Rectf(0.0f, 0.0f, 1e20f, -1e20f), {0, 0, INT_MAX, INT_MIN}},
        {Rectf(-1e20f, 1e20f, 3e20f, 1.0f), {INT_MIN, INT_MAX, INT_MAX, 0}},
    };
    for (const auto& c : cases)
    {
        int viewport[4];
        RectfToViewport(c.rect, viewport);
        ExpectViewport(c.viewport, viewport);
    }
}

// A flip measures y from the other side of the screen: 600 - (0 + 50) = 550. For y = 580 it gives
// -30, so the 30 rows above the screen are cut and the height falls from 50 to 20.
TEST(CameraUtil, FlipFollowsTheDeviceOrigin)
{
    FlagDevice device;
    const struct
    {
        bool bottomLeft;
        bool invert;
        int in[4];
        int out[4];
    } cases[] = {
        {false, false, {0, 0, 100, 50}, {0, 550, 100, 50}},
        {false, false, {0, 580, 100, 50}, {0, 0, 100, 20}}, // reaches above the screen: clipped at 0
        {true, false, {0, 0, 100, 50}, {0, 0, 100, 50}},    // the GL device flips nothing
        {true, true, {0, 0, 100, 50}, {0, 550, 100, 50}},
    };
    for (const auto& c : cases)
    {
        // The device is shared by the cases, so both settings are written each time, or a case
        // would inherit the one before it.
        device.SetFlags(c.bottomLeft, false);
        device.SetInvertProjectionMatrix(c.invert);
        // The flip edits its argument in place and the table is const, so it works on a copy.
        int viewport[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        FlipScreenRectIfNeeded(device, viewport, 600);
        ExpectViewport(c.out, viewport);
    }
}

// GL.Viewport's rectangle: rounded as before, saturated beyond the int range
// and NaN as 0, also through the flip, whose sums reach past the range.
TEST(CameraUtil, ScriptViewportsSaturateThroughTheFlip)
{
    // Here position and size are rounded separately, unlike RectfToViewport: 10.4 and 100.4 give
    // 10 and 100, though the right edge at 110.8 would round to 111. In the last case the flipped
    // edges are 600 - INT_MAX and 600 - (INT_MAX + INT_MIN) = 601, and the expected rectangle is
    // the part from 0 to 601.
    FlagDevice device;
    const struct
    {
        bool flip;
        Rectf rect;
        int viewport[4];
    } cases[] = {
        {false, Rectf(10.4f, 20.6f, 100.4f, 50.6f), {10, 21, 100, 51}},
        {false, Rectf(NAN, 1e20f, -3e9f, NAN), {0, INT_MAX, INT_MIN, 0}},
        {true, Rectf(0, 0, 100, 50), {0, 550, 100, 50}},
        // From INT_MIN up by INT_MAX: below the screen's bottom, flipped above row 601.
        {true, Rectf(0, -1e20f, 100, 1e20f), {0, 601, 100, INT_MAX}},
        {true, Rectf(0, 1e20f, 100, -1e20f), {0, 0, 100, 601}},
    };
    for (const auto& c : cases)
    {
        // With the inversion off, the origin alone decides the flip, so a top-left origin stands
        // for a flipping device.
        device.SetFlags(!c.flip, false);
        device.SetInvertProjectionMatrix(false);
        SetGLViewport(device, c.rect, 600);
        int viewport[4];
        device.GetViewport(viewport);
        ExpectViewport(c.viewport, viewport);
    }
}

// The viewport is whole pixels and flipped, 600 - (20 + 50) = 530, but the projection is built
// from the unrounded rectangle and keeps its 10.4.
TEST(CameraUtil, PixelCorrectCoordinatesCoverTheWindowRectangle)
{
    FlagDevice device;
    device.SetFlags(false, false);
    SetupPixelCorrectCoordinates(device, Rectf(10.4f, 20.0f, 100.0f, 50.0f), 600);
    int viewport[4];
    device.GetViewport(viewport);
    const int expected[4] = {10, 530, 100, 50};
    ExpectViewport(expected, viewport);
    Matrix4x4f pixels;
    CalcPixelMatrix(Rectf(10.4f, 20.0f, 100.0f, 50.0f), pixels);
    // A bytewise comparison allows no rounding difference at all, and would even tell 0 from -0.
    EXPECT_EQ(0, memcmp(pixels.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, memcmp(Matrix4x4f::identity.GetPtr(), device.GetViewMatrix().GetPtr(), sizeof(Matrix4x4f)));
}

TEST(CameraUtil, PixelMatricesShiftOnlyWithHalfTexelOffsets)
{
    FlagDevice device;
    device.SetFlags(true, false);
    const Rectf rect(0.0f, 0.0f, 200.0f, 100.0f);
    LoadPixelMatrix(rect, device, true, false);
    Matrix4x4f expected;
    CalcPixelMatrix(rect, expected);
    EXPECT_EQ(0, memcmp(expected.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(Matrix4x4f)));

    // From here on the device asks for half-texel offsets, and the unshifted matrix in expected
    // becomes the reference.
    device.SetFlags(false, true);
    float x, y;
    GetHalfTexelOffsets(device, x, y);
    EXPECT_EQ(0.5f, x);
    EXPECT_EQ(-0.5f, y) << "to the screen";
    Matrix4x4f shifted = expected;
    ApplyTexelOffsetsToPixelMatrix(device, false, shifted);
    // Moving a point by half a pixel before the projection changes the translation column by half
    // of that axis's scale, hence the products with the diagonal elements.
    EXPECT_FLOAT_EQ(expected.Get(0, 3) - 0.5f * expected.Get(0, 0), shifted.Get(0, 3));
    EXPECT_FLOAT_EQ(expected.Get(1, 3) + 0.5f * expected.Get(1, 1), shifted.Get(1, 3));

    // The viewport must be set before the matrix is loaded, because its size turns half a pixel
    // into a fraction of the unit square: 0.5 / 200 = 0.0025 and -0.5 / 100 = -0.005.
    device.SetViewport(0, 0, 200, 100);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    Matrix4x4f unit;
    unit.SetOrtho(0.0025f, 1.0025f, -0.005f, 0.995f, -1.0f, 100.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(unit[i], device.GetProjectionMatrix()[i]) << i;
    // With true the plain 0 to 1 square is loaded, although the device still has its half-texel
    // flag set.
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true, device);
    unit.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    EXPECT_EQ(0, memcmp(unit.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, memcmp(Matrix4x4f::identity.GetPtr(), device.GetViewMatrix().GetPtr(), sizeof(Matrix4x4f)));
}

TEST(CameraUtil, ProjectAndUnProjectThroughACamera)
{
    // A camera at (0, 0, 10) looking down -z (its z axis is +z in the world).
    const glm::mat4 cameraToWorldGlm = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 10.0f));
    const glm::mat4 projectionGlm = glm::perspective(glm::radians(60.0f), 2.0f, 0.3f, 1000.0f);
    const glm::mat4 worldToClipGlm = projectionGlm * glm::inverse(cameraToWorldGlm);
    const Matrix4x4f cameraToWorld = FromGlm(cameraToWorldGlm);
    const Matrix4x4f worldToClip = FromGlm(worldToClipGlm);
    const Matrix4x4f clipToWorld = FromGlm(glm::inverse(worldToClipGlm));
    const int viewport[4] = {10, 20, 200, 100};

    Vector3f screen;
    ASSERT_TRUE(CameraProject(Vector3f(0.0f, 0.0f, 0.0f), cameraToWorld, worldToClip, viewport, screen));
    // The world origin lies on the view axis and lands in the viewport's centre, 10 + 200 / 2 and
    // 20 + 100 / 2. The z is the distance in front of the camera, 10 units, not a depth buffer
    // value.
    EXPECT_FLOAT_EQ(110.0f, screen.x);
    EXPECT_FLOAT_EQ(70.0f, screen.y);
    EXPECT_FLOAT_EQ(10.0f, screen.z);

    Vector3f world;
    ASSERT_TRUE(CameraUnProject(Vector3f(60.0f, 45.0f, 4.0f), cameraToWorld, clipToWorld, viewport, world));
    ASSERT_TRUE(CameraProject(world, cameraToWorld, worldToClip, viewport, screen));
    EXPECT_NEAR(60.0f, screen.x, 1e-3f);
    EXPECT_NEAR(45.0f, screen.y, 1e-3f);
    EXPECT_NEAR(4.0f, screen.z, 1e-4f);

    // On the camera plane there is no projection.
    EXPECT_FALSE(CameraProject(Vector3f(3.0f, 1.0f, 10.0f), cameraToWorld, worldToClip, viewport, screen));
    // The output still held the round trip's result, so this shows that a failed projection writes
    // zero.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), screen);

    // Orthographic: exactly the requested distance along the view direction.
    const glm::mat4 orthoToClip = glm::ortho(-4.0f, 4.0f, -2.0f, 2.0f, 0.3f, 100.0f) * glm::inverse(cameraToWorldGlm);
    ASSERT_TRUE(CameraUnProject(Vector3f(60.0f, 45.0f, 7.0f), cameraToWorld, FromGlm(glm::inverse(orthoToClip)), viewport, world));
    // The camera stands at z = 10 and looks down -z, so a distance of 7 ends at 10 - 7 = 3,
    // wherever in the viewport the point is.
    EXPECT_FLOAT_EQ(3.0f, world.z);

    // An empty viewport maps nothing back.
    const int empties[2][4] = {{10, 20, 0, 100}, {10, 20, 200, 0}};
    for (const int* empty : empties)
    {
        EXPECT_FALSE(CameraUnProject(Vector3f(10.0f, 20.0f, 4.0f), cameraToWorld, clipToWorld, empty, world));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), world);
    }
}

// The order is part of the contract: left, right, bottom, top, near, far, with normals pointing
// into the frustum.
TEST(CameraUtil, FrustumPlanesMatchGlm)
{
    const glm::mat4 projection = glm::perspective(glm::radians(50.0f), 1.5f, 0.5f, 200.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(3.0f, 2.0f, 8.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 viewProjection = projection * view;
    Plane planes[6];
    ExtractProjectionPlanes(FromGlm(viewProjection), planes);

    // GLM's reading of the same matrix: row r of M is (M[0][r], M[1][r], M[2][r], M[3][r]).
    const glm::mat4 t = glm::transpose(viewProjection);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each half of
    // that is one plane: w + x >= 0 is row 3 plus row 0, w - x >= 0 is row 3 minus row 0.
    const glm::vec4 expected[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i)
    {
        // Dividing all four components by the normal's length makes w a distance in world units.
        const glm::vec4 e = expected[i] / glm::length(glm::vec3(expected[i]));
        EXPECT_NEAR(e.x, planes[i].normal.x, 1e-5f) << i;
        EXPECT_NEAR(e.y, planes[i].normal.y, 1e-5f) << i;
        EXPECT_NEAR(e.z, planes[i].normal.z, 1e-5f) << i;
        EXPECT_NEAR(e.w, planes[i].distance, 1e-4f) << i;
    }
    // The look-at target is inside all six.
    for (const Plane& p : planes)
        EXPECT_GT(p.GetDistanceToPoint(Vector3f(0.0f, 0.0f, 0.0f)), 0.0f);
    Plane near;
    ExtractProjectionNearPlane(FromGlm(viewProjection), near);
    EXPECT_EQ(planes[4].distance, near.distance);
}

TEST(CameraUtil, MatrixGuardRestoresAndPublishesTheClipPlanes)
{
    FlagDevice device;
    device.SetFlags(true, false);
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    projection = FromGlm(glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 50.0f));
    device.SetViewMatrix(view.GetPtr()); // setting the view resets the world
    device.SetWorldMatrix(world.GetPtr());
    device.SetProjectionMatrix(projection);
    {
        // The guard's scope is the inner block, so its destructor has put the matrices back before
        // the comparisons. As setting the view resets the world, the world check fails if the
        // restore sets the world first.
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    }
    EXPECT_EQ(0, memcmp(world.GetPtr(), device.GetWorldMatrix().GetPtr(), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, memcmp(view.GetPtr(), device.GetViewMatrix().GetPtr(), sizeof(Matrix4x4f)));
    EXPECT_EQ(0, memcmp(projection.GetPtr(), device.GetProjectionMatrix().GetPtr(), sizeof(Matrix4x4f)));

    int first = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("tovix_CameraWorldClipPlanes0", &first));
    Matrix4x4f viewProjection;
    // The world matrix is left out, since the published planes are in world space.
    MultiplyMatrices4x4(&projection, &view, &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    // The six plane vectors are consecutive from first, in the order of ExtractProjectionPlanes,
    // so the near plane is at 4. The view puts the camera at z = 5 with the near plane 1 in front
    // of it, at z = 4, so the vector has z near -1 and w near 4.
    const Vector4f& nearVector = device.GetBuiltinParamValues().GetVectorParam(first + 4);
    EXPECT_EQ(planes[4].normal.z, nearVector.z);
    EXPECT_EQ(planes[4].distance, nearVector.w);
}
