// Camera matrices, frustum planes, culling parameters and point conversions,
// checked against GLM's view and projection matrices.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/CameraUtility/Tests/GlmTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks the camera's matrices, frustum planes, culling data and point conversions against values
// built separately with GLM or by hand. The fixture sets a 640 by 480 window and places a camera
// at kPosition turned by kRotation; GlmView and Forward derive the matching view matrix and axis
// from the same two constants, so both sides describe one pose. A test then changes settings or
// hands the camera explicit matrices and reads the results back through its getters. Where a test
// sets no field of view or orthographic size, the expected numbers rest on the camera's defaults
// of 60 and 5.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    // make_mat4 takes sixteen floats column by column, so this works because Matrix4x4f keeps its
    // columns one after another.
    return glm::make_mat4(m.GetPtr());
}

void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 1e-4f)
{
    // The index runs down the columns: i = 2 is reported as (2, 0) and i = 12 as (0, 3), where a
    // translation keeps its x. A NaN element fails as well, since no comparison with it holds.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element (" << i % 4 << ", " << i / 4 << ")";
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

const glm::vec3 kPosition(1.0f, 2.0f, 3.0f);
// angleAxis needs a unit axis, hence the normalize. The axis is tilted so that the rotation mixes
// x, y and z, and a swapped axis or a wrong sign shows in the results.
const glm::quat kRotation = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));

// GLM's view of a transform at kPosition turned by kRotation that looks down
// its +z: camera space looks down -z.
glm::mat4 GlmView()
{
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), kPosition) * glm::mat4_cast(kRotation);
    // The inverse puts a point ahead of the camera at positive z; the scale is applied after it
    // and flips the sign. A point 10 units ahead becomes (0, 0, 10) and then (0, 0, -10).
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

// The camera's forward direction in the world (the transform's +z).
Vector3f Forward()
{
    const glm::vec3 f = kRotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return Vector3f(f.x, f.y, f.z);
}

// The window fixes the aspect at 4:3 until a test narrows the viewport, and ScopedWindowRect puts
// the former rectangle back when the fixture goes. No SetUp is needed: constructing m_Window
// starts the scene before it first asks for the render manager.
class CameraMatricesTest : public testing::Test
{
protected:
    CameraMatricesTest() : m_Window(Rectf(0.0f, 0.0f, 640.0f, 480.0f)) {}

    // Makes a new camera on each call, so one case of a loop cannot pass settings on to the next.
    // Near 0.5 and far 100 differ from the defaults 0.3 and 1000, which makes them recognisable
    // when a getter falls back on the camera's own fields.
    Camera& PlacedCamera(bool orthographic)
    {
        Camera& camera = NewCamera();
        Transform& t = camera.GetGameObject().GetTransform();
        t.SetPosition(Vector3f(kPosition.x, kPosition.y, kPosition.z));
        // Quaternionf takes w last, while GLM's own constructor takes it first, so the components
        // are passed by name.
        t.SetRotation(Quaternionf(kRotation.x, kRotation.y, kRotation.z, kRotation.w));
        camera.SetOrthographic(orthographic);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        return camera;
    }

    ScopedWindowRect m_Window;
};
} // namespace

TEST_F(CameraMatricesTest, ImplicitMatricesMatchGlm)
{
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera& camera = PlacedCamera(orthographic);
        const float aspect = 640.0f / 480.0f;
        // Orthographic size is half the height: 5 gives 5 up and down and 5 * 4/3 = 6.67 to each
        // side. Both GLM calls produce clip depth from -1 to 1, the range the camera's matrices
        // are held to here.
        const glm::mat4 projection = orthographic ? glm::ortho(-5.0f * aspect, 5.0f * aspect, -5.0f, 5.0f, 0.5f, 100.0f)
                                                  : glm::perspective(glm::radians(60.0f), aspect, 0.5f, 100.0f);
        ExpectMatrixNear(FromGlm(GlmView()), camera.GetWorldToCameraMatrix());
        ExpectMatrixNear(FromGlm(projection), camera.GetProjectionMatrix());
        ExpectMatrixNear(FromGlm(projection * GlmView()), camera.GetWorldToClipMatrix());
        Matrix4x4f clipToWorld;
        camera.GetClipToWorldMatrix(clipToWorld);
        // Inverting the product adds rounding error, so the tolerance is ten times wider than for
        // the matrices themselves.
        ExpectMatrixNear(FromGlm(glm::inverse(projection * GlmView())), clipToWorld, 1e-3f);

        // A parameter change or a move shows in the next read.
        camera.SetFov(90.0f);
        // The field of view and the size are both changed in each pass, though a projection uses
        // one of them, so the same body serves both modes. Size 2 widens to 2.67 on each side.
        camera.SetOrthographicSize(2.0f);
        camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        const glm::mat4 changed = orthographic ? glm::ortho(-2.0f * aspect, 2.0f * aspect, -2.0f, 2.0f, 0.5f, 100.0f)
                                               : glm::perspective(glm::radians(90.0f), aspect, 0.5f, 100.0f);
        ExpectMatrixNear(FromGlm(changed), camera.GetProjectionMatrix());
        EXPECT_TRUE(CompareApproximately(Vector3f(0.0f, 0.0f, 0.0f), camera.GetCameraToWorldMatrix().GetPosition()));
    }
}

// Settings the camera cannot render with (it then draws nothing) still give
// scripts and culling a finite projection: the identity.
TEST_F(CameraMatricesTest, SettingsWithoutAProjectionGiveTheIdentity)
{
    // Each row makes a term of the projection infinite or undefined. 1.4e-45 is the smallest
    // positive float: it passes a test for being above zero, yet its cotangent is beyond a float.
    // Size 3e38 is finite, but times the aspect 4/3 it is 4e38, past the largest float of about
    // 3.4e38. Equal planes divide by far - near = 0.
    struct Row
    {
        const char* what;
        bool orthographic;
        float fov, size, nearClip, farClip;
    } const rows[] = {
        {"field of view 0", false, 0.0f, 5.0f, 0.5f, 100.0f},
        {"field of view 1.4e-45", false, 1.4e-45f, 5.0f, 0.5f, 100.0f},
        {"near equal to far", false, 60.0f, 5.0f, 1e20f, 1e20f},
        {"orthographic size 3e38", true, 60.0f, 3e38f, 0.5f, 100.0f},
        {"orthographic near equal to far", true, 60.0f, 5.0f, 2.0f, 2.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Camera& camera = PlacedCamera(row.orthographic);
        camera.SetFov(row.fov);
        camera.SetOrthographicSize(row.size);
        camera.SetNear(row.nearClip);
        camera.SetFar(row.farClip);
        // Tolerance 0 asks for the exact identity, not for something close to it.
        ExpectMatrixNear(Matrix4x4f::identity, camera.GetProjectionMatrix(), 0.0f);
        EXPECT_TRUE(AllFinite(camera.GetWorldToClipMatrix().GetPtr(), 16));
        Matrix4x4f skybox;
        // The skybox matrix is built for a near plane given by the caller, so it has to stay
        // finite for the row's extreme value too.
        camera.GetSkyboxProjectionMatrix(row.nearClip, skybox);
        EXPECT_TRUE(AllFinite(skybox.GetPtr(), 16));
    }
}

TEST_F(CameraMatricesTest, ExplicitMatricesStayUntilReset)
{
    Camera& camera = PlacedCamera(false);
    const Matrix4x4f view = FromGlm(glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0)));
    const Matrix4x4f projection = FromGlm(glm::perspective(glm::radians(40.0f), 2.0f, 1.0f, 50.0f));
    camera.SetWorldToCameraMatrix(view);
    camera.SetProjectionMatrix(projection);
    // Both changes would alter implicit matrices. They must not show while the explicit ones are
    // in force, but they must be remembered for the reset below.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(7.0f, 7.0f, 7.0f));
    camera.SetFov(10.0f);
    ExpectMatrixNear(view, camera.GetWorldToCameraMatrix());
    ExpectMatrixNear(projection, camera.GetProjectionMatrix());
    ExpectMatrixNear(FromGlm(ToGlm(projection) * ToGlm(view)), camera.GetWorldToClipMatrix());
    // The near plane is read out of the explicit matrix; the camera's own field still holds 0.5.
    EXPECT_FLOAT_EQ(1.0f, camera.GetProjectionNear());
    // With near 1 and far 50 the matrix holds -51/49 and -100/49 in its depth row, and far is
    // -100/49 divided by (-51/49 + 1), which is 50. The small divisor magnifies rounding, hence a
    // tolerance.
    EXPECT_NEAR(50.0f, camera.GetProjectionFar(), 1e-3f);

    camera.ResetWorldToCameraMatrix();
    camera.ResetProjectionMatrix();
    // The position and field of view set while the matrices were explicit take effect now.
    EXPECT_TRUE(CompareApproximately(Vector3f(7.0f, 7.0f, 7.0f), camera.GetCameraToWorldMatrix().GetPosition()));
    ExpectMatrixNear(FromGlm(glm::perspective(glm::radians(10.0f), 640.0f / 480.0f, 0.5f, 100.0f)), camera.GetProjectionMatrix());
    EXPECT_EQ(0.5f, camera.GetProjectionNear());
}

TEST_F(CameraMatricesTest, ProjectionNearAndFarOfExplicitMatrices)
{
    // No row uses near 0.5 or far 100 for its matrix, so a fallback cannot be mistaken for a value
    // read from it. The off-centre frustum spans -1 to 3, which puts (3 - 1) / (3 + 1) = 0.5 in
    // the third column, where a symmetric one has 0.
    const struct
    {
        const char* what;
        glm::mat4 projection;
        float nearClip, farClip; // the camera's own 0.5 and 100 when the matrix does not tell
    } cases[] = {
        {"symmetric perspective", glm::perspective(glm::radians(50.0f), 1.5f, 2.0f, 40.0f), 2.0f, 40.0f},
        {"orthographic", glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 2.0f, 20.0f), 2.0f, 20.0f},
        {"off-centre frustum", glm::frustum(-1.0f, 3.0f, -1.0f, 1.0f, 2.0f, 40.0f), 0.5f, 100.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The camera stays in perspective mode for the orthographic row too: the planes must be
        // found from the matrix and not from the camera's flag.
        Camera& camera = PlacedCamera(false);
        camera.SetProjectionMatrix(FromGlm(c.projection));
        EXPECT_NEAR(c.nearClip, camera.GetProjectionNear(), 1e-3f);
        EXPECT_NEAR(c.farClip, camera.GetProjectionFar(), 1e-2f);
    }
}

TEST_F(CameraMatricesTest, ObliqueProjectionLeavesTheSkyboxProjection)
{
    Camera& camera = PlacedCamera(false);
    Matrix4x4f sky;
    camera.GetSkyboxProjectionMatrix(0.5f, sky);
    ExpectMatrixNear(camera.GetProjectionMatrix(), sky); // implicit: the camera's own

    // An off-centre frustum without oblique terms becomes the skybox's
    // source; asked for another near plane, the same frustum is scaled to it.
    const glm::mat4 plain = glm::frustum(-0.2f, 0.4f, -0.3f, 0.3f, 0.5f, 100.0f);
    camera.SetProjectionMatrix(FromGlm(plain));
    camera.GetSkyboxProjectionMatrix(0.5f, sky);
    ExpectMatrixNear(FromGlm(plain), sky);
    camera.GetSkyboxProjectionMatrix(1.0f, sky);
    // Moving the near plane from 0.5 to 1.0 doubles the window on it, 0.4 * 1.0 / 0.5 = 0.8, so
    // the slopes of the sides and the far plane stay as they were.
    ExpectMatrixNear(FromGlm(glm::frustum(-0.4f, 0.8f, -0.6f, 0.6f, 1.0f, 100.0f)), sky);

    // Field of view 70 and aspect 1 differ from the plain frustum, so the sky check below can tell
    // which of the two was used.
    glm::mat4 oblique = glm::perspective(glm::radians(70.0f), 1.0f, 0.5f, 100.0f);
    oblique[0][2] = 0.25f; // element (2, 0): a tilted near plane
    camera.SetProjectionMatrix(FromGlm(oblique));
    ExpectMatrixNear(FromGlm(oblique), camera.GetProjectionMatrix());
    camera.GetSkyboxProjectionMatrix(0.5f, sky);
    ExpectMatrixNear(FromGlm(plain), sky); // the sky keeps the last plain projection
    EXPECT_EQ(0.5f, camera.GetProjectionNear()) << "the near field for an oblique matrix";
    EXPECT_EQ(100.0f, camera.GetProjectionFar());

    camera.ResetProjectionMatrix();
    camera.GetSkyboxProjectionMatrix(0.5f, sky);
    // The reset also drops the remembered plain frustum, and the sky follows the camera's settings
    // again.
    ExpectMatrixNear(camera.GetProjectionMatrix(), sky);
}

TEST_F(CameraMatricesTest, FrustumNearAndFarSquareToTheViewWithBaseFar)
{
    Camera& camera = PlacedCamera(false);
    const Vector3f position(kPosition.x, kPosition.y, kPosition.z);
    Plane planes[6];
    float baseFar = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 60.0f, baseFar, false);
    const Vector3f forward = Forward();
    // baseFar is the distance term of a plane that faces back along the view and passes through
    // the camera. Adding a depth moves that plane out to it, so the far plane at 60 has the term
    // baseFar + 60.
    EXPECT_NEAR(-Dot(-forward, position), baseFar, 1e-4f);
    // The normals point inwards and distances inside are positive. At depth 10 the near plane is
    // 10 - 0.5 = 9.5 behind and the far plane 60 - 10 = 50 ahead; the far distance is the 60
    // passed in, not the camera's 100.
    const struct
    {
        float depth;
        float nearDistance, farDistance;
    } points[] = {{0.5f, 0.0f, 59.5f}, {10.0f, 9.5f, 50.0f}, {60.0f, 59.5f, 0.0f}};
    for (const auto& p : points)
    {
        const Vector3f point = position + forward * p.depth;
        EXPECT_NEAR(p.nearDistance, planes[4].GetDistanceToPoint(point), 1e-3f) << "depth " << p.depth;
        EXPECT_NEAR(p.farDistance, planes[5].GetDistanceToPoint(point), 1e-3f) << "depth " << p.depth;
    }
    // The first four planes are the sides. A point on the view axis lies inside them all.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(planes[i].GetDistanceToPoint(position + forward * 10.0f), 0.0f) << "side plane " << i;

    // With an explicit view the planes stay the matrix's own.
    camera.SetWorldToCameraMatrix(FromGlm(GlmView()));
    Plane fromMatrix[6];
    camera.CalculateFrustumPlanes(fromMatrix, camera.GetWorldToClipMatrix(), 60.0f, baseFar, false);
    // baseFar is worked back from the matrix's far plane, so that baseFar plus the requested 60
    // still gives that plane's own distance term.
    EXPECT_NEAR(fromMatrix[5].distance - 60.0f, baseFar, 1e-4f);
    EXPECT_NEAR(0.0f, fromMatrix[5].GetDistanceToPoint(position + forward * 100.0f), 1e-2f) << "the matrix's far plane";
    // The last argument asks for planes square to the view despite the explicit matrix, which
    // brings the far plane back from depth 100 to 60.
    camera.CalculateFrustumPlanes(fromMatrix, camera.GetWorldToClipMatrix(), 60.0f, baseFar, true);
    EXPECT_NEAR(0.0f, fromMatrix[5].GetDistanceToPoint(position + forward * 60.0f), 1e-3f) << "forced square";
}

TEST_F(CameraMatricesTest, CullingParametersCarryPlanarOrSphericalLayerDistances)
{
    Camera& camera = PlacedCamera(false);
    camera.SetCullingMask(0x0F);
    // Layers left at 0 have no distance of their own; in planar mode they get the camera's far
    // plane at 100, as the row for layer 0 shows.
    float distances[kCameraLayerCount] = {};
    distances[3] = 25.0f;
    camera.SetLayerCullDistances(distances);
    const Vector3f position(kPosition.x, kPosition.y, kPosition.z);
    const Vector3f forward = Forward();

    CullingParameters planar;
    camera.CalculateCullingParameters(planar);
    EXPECT_EQ(kLayerCullPlanar, planar.layerCullMode);
    EXPECT_EQ(6, planar.planeCount);
    EXPECT_EQ(0x0Fu, planar.cullingMask);
    EXPECT_EQ(480, planar.pixelHeight);
    EXPECT_TRUE(CompareApproximately(position, planar.cameraPosition));
    ExpectMatrixNear(camera.GetWorldToClipMatrix(), planar.worldToClip);
    // A far plane with entry d as its distance term passes at the layer's distance.
    const struct
    {
        int layer;
        float depth;
    } layers[] = {{3, 25.0f}, {0, 100.0f}};
    for (const auto& l : layers)
    {
        // The entry is Dot(forward, position) plus the layer's depth. For layer 3 a point 25 units
        // ahead gives -(Dot(forward, position) + 25) plus the entry, which is 0.
        const Plane layerFar(-forward, planar.layerCullDistances[l.layer]);
        EXPECT_NEAR(0.0f, layerFar.GetDistanceToPoint(position + forward * l.depth), 1e-3f) << "layer " << l.layer;
    }
    float farDistances[kCameraLayerCount];
    // Given the same base term, the separate call must agree with what the culling parameters
    // carry.
    camera.CalculateFarCullDistances(farDistances, -Dot(-forward, position));
    EXPECT_NEAR(planar.layerCullDistances[3], farDistances[3], 1e-4f);

    camera.SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera.CalculateCullingParameters(spherical);
    EXPECT_EQ(kLayerCullSpherical, spherical.layerCullMode);
    // Spherical mode hands on the plain radius, without the camera's position mixed in.
    EXPECT_EQ(25.0f, spherical.layerCullDistances[3]);
    EXPECT_EQ(0.0f, spherical.layerCullDistances[0]) << "0 stays no limit";
}

TEST_F(CameraMatricesTest, ScreenAndViewportPointsMatchGlm)
{
    Camera& camera = PlacedCamera(false);
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    // The viewport takes the middle half of the width, from 160 to 480, so the aspect is 320 / 480
    // and not the window's 4:3.
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 320.0f / 480.0f, 0.5f, 100.0f);
    const glm::vec4 viewport(160.0f, 0.0f, 320.0f, 480.0f);
    const Vector3f forward = Forward();
    const Vector3f position(kPosition.x, kPosition.y, kPosition.z);
    const Vector3f world = position + forward * 20.0f + Vector3f(1.0f, -2.0f, 0.5f);
    // Depth is measured along the forward axis; the sideways offset does not count as it would in
    // a straight-line distance.
    const float depth = Dot(world - position, forward);

    bool ok = false;
    const Vector3f screen = camera.WorldToScreenPoint(world, &ok);
    EXPECT_TRUE(ok);
    const glm::vec3 expected = glm::project(glm::vec3(world.x, world.y, world.z), GlmView(), projection, viewport);
    EXPECT_NEAR(expected.x, screen.x, 1e-2f);
    EXPECT_NEAR(expected.y, screen.y, 1e-2f);
    // glm::project returns a depth between 0 and 1 in z, so the camera's z is compared with the
    // measured depth instead.
    EXPECT_NEAR(depth, screen.z, 1e-3f) << "z is the distance in front of the camera";
    ExpectVectorNear(world, camera.ScreenToWorldPoint(screen), 1e-2f);

    const Vector3f viewportPoint = camera.WorldToViewportPoint(world);
    // Viewport coordinates run from 0 to 1 across the camera's own rectangle, so its left edge at
    // 160 comes off before dividing by its width.
    ExpectVectorNear(Vector3f((expected.x - 160.0f) / 320.0f, expected.y / 480.0f, depth), viewportPoint, 1e-4f);
    ExpectVectorNear(viewportPoint, camera.ScreenToViewportPoint(screen), 1e-5f);
    ExpectVectorNear(screen, camera.ViewportToScreenPoint(viewportPoint), 1e-2f);
    ExpectVectorNear(world, camera.ViewportToWorldPoint(viewportPoint), 1e-2f);

    // A point on the camera plane does not project.
    const glm::vec3 side = kRotation * glm::vec3(5.0f, 0.0f, 0.0f);
    // The point lies 5 units to the camera's right at depth 0, where the perspective divide has no
    // result. ok was true until here, so the call has to write false.
    camera.WorldToScreenPoint(position + Vector3f(side.x, side.y, side.z), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(CameraMatricesTest, ViewportToCameraPointKeepsTheDistance)
{
    Camera& camera = PlacedCamera(false);
    const glm::mat4 inverse = glm::inverse(glm::perspective(glm::radians(60.0f), 640.0f / 480.0f, 0.5f, 100.0f));
    // Viewport (1, 0.5) is clip (1, 0), and depth 10 enters as 2 * 9.5 / 100 - 1 = -0.81. x and y
    // come from the point unprojected there, while z stays the 10 passed in.
    const glm::vec4 v = inverse * glm::vec4(1.0f, 0.0f, 2.0f * (10.0f - 0.5f) / 100.0f - 1.0f, 1.0f);
    ExpectVectorNear(Vector3f(v.x / v.w, v.y / v.w, 10.0f), camera.ViewportToCameraPoint(Vector3f(1.0f, 0.5f, 10.0f)), 1e-4f);
    ExpectVectorNear(Vector3f(0.0f, 0.0f, 3.0f), camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 3.0f)), 1e-5f);
}

TEST_F(CameraMatricesTest, OrthographicRaysAreParallelAndPerspectiveRaysDiverge)
{
    const Vector3f position(kPosition.x, kPosition.y, kPosition.z);
    const Vector3f forward = Forward();
    for (bool orthographic : {true, false})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera& camera = PlacedCamera(orthographic);
        const Ray a = camera.ScreenPointToRay(Vector2f(100.0f, 50.0f));
        const Ray b = camera.ScreenPointToRay(Vector2f(600.0f, 400.0f));
        for (const Ray* ray : {&a, &b})
        {
            EXPECT_NEAR(0.5f, Dot(ray->GetOrigin() - position, forward), 1e-3f) << "starts on the near plane";
            EXPECT_NEAR(1.0f, Magnitude(ray->GetDirection()), 1e-5f);
        }
        // Both rays start on the near plane and not at the camera, so their origins differ in
        // perspective as well.
        EXPECT_GT(Magnitude(a.GetOrigin() - b.GetOrigin()), 0.01f);
        if (orthographic)
        {
            ExpectVectorNear(forward, a.GetDirection(), 1e-5f);
            ExpectVectorNear(forward, b.GetDirection(), 1e-5f);
        }
        else
        {
            // A dot product of 0.99 is an angle of about 8 degrees, which these two widely spaced
            // pixels exceed.
            EXPECT_LT(Dot(a.GetDirection(), b.GetDirection()), 0.99f);
            // Each ray runs through its screen point at every depth.
            const Vector3f farPoint = camera.ScreenToWorldPoint(Vector3f(100.0f, 50.0f, 80.0f));
            // The limit is on the squared distance: 1e-3 allows about 0.03 units at depth 80.
            EXPECT_LT(a.SqrDistToPoint(farPoint), 1e-3f);
        }
        const Ray centre = camera.ViewportPointToRay(Vector2f(0.5f, 0.5f));
        ExpectVectorNear(position + forward * 0.5f, centre.GetOrigin(), 1e-3f);
    }
}

TEST_F(CameraMatricesTest, PlaneWidthsInTheWorld)
{
    Camera& camera = PlacedCamera(false);
    const float aspect = 640.0f / 480.0f;
    const float halfTan = std::tan(glm::radians(30.0f));
    // The length is the width of the plane, so the aspect enters: 2 * 100 * tan 30 * 4/3 is about
    // 153.96. The near plane at 0.5 is narrower by the ratio of the depths, about 0.77.
    EXPECT_NEAR(2.0f * 100.0f * halfTan * aspect, camera.CalculateFarPlaneWorldSpaceLength(), 1e-2f);
    EXPECT_NEAR(2.0f * 0.5f * halfTan * aspect, camera.CalculateNearPlaneWorldSpaceLength(), 1e-4f);
}
