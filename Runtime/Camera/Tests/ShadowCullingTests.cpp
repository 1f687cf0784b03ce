// Shadow caster culling: the camera's shadow data, the stable-fit range and
// fade, the caster volume and the per-caster tests.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>

namespace
{
// The least a renderer needs to be a shadow caster here: it draws nothing and has no materials.
// GetLayer stays at 0 because the tests set the layer on the SceneNode, and that is the one the
// culling is expected to read.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Tovix::Material> GetMaterial(int) const override { return PPtr<Tovix::Material>(); }
    // Writes the inherited field directly, so a test can switch between a lightmapped and an
    // unlit-by-lightmap caster without baking anything.
    void SetLightmapIndex(uint8_t index) { m_LightmapIndex = index; }
};

// Tests a box against the first planeCount planes only; entries after that are not part of the
// volume. halfSize reaches from the centre to each face, so the default box is 2 units wide.
bool InsideVolume(const ShadowCasterCull& volume, const Vector3f& center, float halfSize = 1.0f)
{
    return IntersectAABBPlaneBounds(AABB(center, Vector3f(halfSize, halfSize, halfSize)), volume.planes,
                                    volume.planeCount);
}

// One flag per frustum plane, in the order of the plane array: 0 is left, 3 is top, 5 is far and
// the first four are the sides. A true flag means that the caller has tested casters against that
// plane already.
const bool kNoneTested[6] = {false, false, false, false, false, false};

class ShadowCullingTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSceneForTests(); }
    // A new fixture is built for each test, so each one starts with its own settings object and
    // can change Level() as it likes.
    ScopedQualitySettings quality;
};
} // namespace

TEST(ShadowSphereOffset, FollowsTheFieldOfViewAndClampsAtBothEnds)
{
    const struct
    {
        float fov, offset;
    } cases[] = {{180.0f, 0.0f}, {0.0f, 0.4f}, {90.0f, 0.2f}, {200.0f, 0.0f}, {-30.0f, 0.4f}};
    // The offset falls in a straight line from 0.4 at 0 degrees to 0 at 180: 0.4 x (1 - 90 / 180)
    // = 0.2. Without the clamp, 200 degrees would give about -0.044 and -30 degrees about 0.467.
    for (const auto& c : cases)
        EXPECT_NEAR(c.offset, CalculateShadowSphereOffset(c.fov), 1e-6f) << "fov " << c.fov;
}

TEST_F(ShadowCullingTest, SetupTakesTheShadowDistanceAndViewFromTheCamera)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    quality.Level().shadowDistance = 40.0f;
    // 0 selects close fit and 1 stable fit. Only stable fit culls by a sphere, which is why sphere
    // culling is expected to be off below.
    quality.Level().shadowProjection = 0;
    Camera& camera = NewCamera();
    camera.SetFar(100.0f);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));

    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), nullptr, data);
    EXPECT_EQ(&camera, data.camera);
    EXPECT_FLOAT_EQ(640.0f, data.viewWidth);
    EXPECT_FLOAT_EQ(480.0f, data.viewHeight);
    EXPECT_FLOAT_EQ(40.0f, data.shadowDistance);
    // Shadow distance over far clip, 40 / 100. It tells how far the far plane must be pulled in
    // for shadows.
    EXPECT_FLOAT_EQ(0.4f, data.farPlaneScale);
    EXPECT_NEAR(1.0f, data.viewDir.z, 1e-6f); // cameras look along their transform's +z
    EXPECT_FALSE(data.useSphereCulling);
    // With sphere culling off the radius is left at a huge value, so it bounds nothing at the
    // scale of this scene.
    EXPECT_FLOAT_EQ(1e15f, data.shadowCullRadius);
    // The shadow far plane lies at the shadow distance, the camera's at its far clip.
    EXPECT_NEAR(0.0f, data.shadowCullPlanes[5].GetDistanceToPoint(Vector3f(1.0f, 2.0f, 3.0f + 40.0f)), 1e-3f);
    EXPECT_NEAR(0.0f, data.cameraCullPlanes[5].GetDistanceToPoint(Vector3f(1.0f, 2.0f, 3.0f + 100.0f)), 1e-3f);
    // Holds while the projection is the camera's own. A custom oblique one makes the two matrices
    // differ, as the next test shows.
    EXPECT_TRUE(CompareApproximately(data.actualWorldToClip, data.cameraWorldToClip));

    // A near distance longer than the far clip keeps the far clip.
    quality.Level().shadowDistance = 500.0f;
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), nullptr, data);
    // The smaller of the two distances wins, here min(500, 100), because nothing past the far clip
    // can receive a visible shadow.
    EXPECT_FLOAT_EQ(100.0f, data.shadowDistance);
    DestroyHierarchy(camera.GetGameObject());
}

TEST_F(ShadowCullingTest, AnObliqueProjectionIsCulledWithTheImplicitOne)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // A tilted near plane, as a mirror's camera uses.
    oblique.Get(2, 0) = 0.4f;
    // Row 2 of the matrix yields clip-space z alone. Changing it tilts the near and far planes and
    // leaves x, y and w, and so the four side planes, as they were.
    oblique.Get(2, 1) = 0.3f;
    camera.SetProjectionMatrix(oblique);

    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), nullptr, data);
    Matrix4x4f implicitProjection, expected;
    // Rebuilt from the near and far values alone, so it knows nothing of the tilt set above.
    camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), implicitProjection);
    MultiplyMatrices4x4(&implicitProjection, &camera.GetWorldToCameraMatrix(), &expected);
    EXPECT_TRUE(CompareApproximately(expected, data.cameraWorldToClip));
    // The matrix used for drawing keeps the tilt. Were the two equal, the test above would prove
    // nothing about which one culling uses.
    EXPECT_FALSE(CompareApproximately(data.actualWorldToClip, data.cameraWorldToClip));
    DestroyHierarchy(camera.GetGameObject());
}

TEST_F(ShadowCullingTest, FadeAndRangeForCloseAndStableFit)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    quality.Level().shadowDistance = 50.0f;
    Camera& camera = NewCamera();
    camera.SetFar(100.0f);
    // 90 degrees gives a sphere offset of 0.2, which the stable-fit numbers further down rely on.
    camera.SetFov(90.0f);

    quality.Level().shadowProjection = 0;
    Vector4f fade, center;
    // The result tells whether the fade is measured from a sphere centre; close fit measures it
    // along the view and returns false.
    EXPECT_FALSE(CalculateLightShadowFade(camera, 0.75f, fade, center));
    // 1 - strength: a light of strength 0.75 still lets a quarter of its light through in full
    // shadow.
    EXPECT_FLOAT_EQ(0.25f, fade.x);
    // Far clip over shadow distance, 100 / 50. This is the term that becomes infinite when the
    // distance is 0.
    EXPECT_FLOAT_EQ(2.0f, fade.y);
    EXPECT_FLOAT_EQ(0.1f, fade.z); // 1 / (0.2 x 50)
    // Fade is distance x z + w, so w = -(50 - 10) x 0.1 = -4.
    EXPECT_FLOAT_EQ(-4.0f, fade.w); // 0 at 40 units, 1 at 50
    EXPECT_FLOAT_EQ(0.0f, center.w);

    // Stable fit: the sphere moves forward by 0.2 x 50 and shrinks by as much.
    quality.Level().shadowProjection = 1;
    Vector3f sphereCenter;
    float radius = 0.0f;
    // Asserted rather than expected, since centre and radius mean nothing if the call fails.
    ASSERT_TRUE(CalculateSphericalShadowRange(camera, sphereCenter, radius));
    EXPECT_NEAR(10.0f, sphereCenter.z, 1e-4f);
    EXPECT_NEAR(40.0f, radius, 1e-4f);
    EXPECT_TRUE(CalculateLightShadowFade(camera, 1.0f, fade, center));
    EXPECT_NEAR(10.0f, center.z, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, center.w);
    // The fade band is still 0.2 x 50 = 10 units wide. It is not taken from the shrunken radius,
    // which would give 1 / 8.
    EXPECT_NEAR(0.1f, fade.z, 1e-6f);
    EXPECT_NEAR(-3.0f, fade.w, 1e-5f); // 0 at 30 units from the centre, 1 at 40

    // No shadow distance: no fade at all.
    quality.Level().shadowProjection = 0;
    quality.Level().shadowDistance = 0.0f;
    CalculateLightShadowFade(camera, 1.0f, fade, center);
    EXPECT_TRUE(std::isinf(fade.y));
    EXPECT_FLOAT_EQ(0.0f, fade.z);
    // With z at 0 the fade is 0 x distance + 1 = 1, fully faded at every distance, and no infinite
    // term gets into the product.
    EXPECT_FLOAT_EQ(1.0f, fade.w);
    DestroyHierarchy(camera.GetGameObject());
}

TEST(ShadowCasterVolume, DirectionalLightKeepsCastersBetweenItAndTheView)
{
    const ShadowFrustum f;
    ShadowCasterCull volume;
    // The planes and clipToWorld must describe the same frustum, as the corners for the edge
    // planes come from the matrix. The 0.5 pulls the far plane in, so the box at z = -70 drops
    // out.
    CalculateShadowCasterCull(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f, kLightDirectional,
                              Vector3f(0.0f, -1.0f, 0.0f), volume, kNoneTested);
    EXPECT_GT(volume.planeCount, 0);
    EXPECT_LE(volume.planeCount, 10);
    const struct
    {
        const char* what;
        Vector3f center;
        bool kept;
    } cases[] = {
        {"in view", Vector3f(0, 0, -20), true},
        {"above the view, off screen", Vector3f(0, 35, -20), true},
        {"below the view", Vector3f(0, -35, -20), false},
        {"behind the camera", Vector3f(0, 0, 20), false},
        {"past the shortened far plane", Vector3f(0, 0, -70), false},
    };
    // At z = -20 the view ends at y = 20, so the box at 35 is off screen, yet the light shines
    // down through it into the view. The box at -35 is lit after the view and can't shade anything
    // in it.
    for (const auto& c : cases)
        EXPECT_EQ(c.kept, InsideVolume(volume, c.center)) << c.what;
}

TEST(ShadowCasterVolume, AnEdgeParallelToTheLightSpansNoPlane)
{
    const ShadowFrustum f;
    // The left-top edge runs along the corner ray (-1, 1, -1).
    const Vector3f along = Normalize(Vector3f(-1.0f, 1.0f, -1.0f));
    Plane plane;
    // A plane needs two directions, the edge and the light. When they are parallel their cross
    // product is zero and has no usable normal, so 0 planes are reported.
    EXPECT_EQ(0, AddShadowCasterCullPlane(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, 0, 3, 5,
                                          kLightDirectional, along, plane));
    EXPECT_EQ(1, AddShadowCasterCullPlane(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, 0, 3, 5,
                                          kLightDirectional, Vector3f(0.0f, -1.0f, 0.0f), plane));
    // The plane faces into the volume like its two frustum planes.
    EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0, 0, -20)), 0.0f);
}

TEST(ShadowCasterVolume, ALocalLightOnAPlaneAddsItButNoEdgesFromIt)
{
    const ShadowFrustum f;
    ShadowCasterCull onPlane, outside;
    // The left plane at z = -5 runs through x = -5.
    CalculateShadowCasterCull(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint,
                              Vector3f(-5.0f, 0.0f, -5.0f), onPlane, kNoneTested);
    EXPECT_EQ(6, onPlane.planeCount); // every plane faces it; no silhouette
    // Now the light is 3 / sqrt(2), about 2.1, behind the left plane. That plane has to go, or
    // casters between light and view would be culled by it.
    CalculateShadowCasterCull(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightPoint,
                              Vector3f(-8.0f, 0.0f, -5.0f), outside, kNoneTested);
    // The left plane no longer faces it: five planes and the four edges around it.
    EXPECT_EQ(9, outside.planeCount);
    EXPECT_TRUE(InsideVolume(outside, Vector3f(-7.0f, 0.0f, -5.0f), 0.5f)); // between the light and the view
    EXPECT_FALSE(InsideVolume(outside, Vector3f(-12.0f, 0.0f, -5.0f), 0.5f)); // behind the light
}

TEST(ShadowCasterVolume, AlreadyTestedPlanesAreNeitherAddedNorEdged)
{
    const ShadowFrustum f;
    ShadowCasterCull all, sidesTested;
    // Marks left, right, bottom and top as tested, leaving near and far.
    const bool sides[6] = {true, true, true, true, false, false};
    CalculateShadowCasterCull(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightDirectional,
                              Vector3f(0.0f, -1.0f, 0.0f), all, kNoneTested);
    CalculateShadowCasterCull(f.planes, f.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, kLightDirectional,
                              Vector3f(0.0f, -1.0f, 0.0f), sidesTested, sides);
    EXPECT_LT(sidesTested.planeCount, all.planeCount);
    // Only normals are compared, which is enough because no two of the four side planes share one.
    for (int i = 0; i < sidesTested.planeCount; ++i)
        for (int s = 0; s < 4; ++s)
            EXPECT_FALSE(CompareApproximately(sidesTested.planes[i].normal, f.planes[s].normal)) << i << " " << s;
}

TEST(ShadowCasterCommon, CastingLightmapMaskAndLayerDistance)
{
    ShadowCullData data;
    data.eyePos = Vector3f(0, 0, 0);
    data.shadowCullPlanes[5] = Plane(Vector3f(0, 0, 1), 50.0f); // far at z = -50
    data.baseFarDistance = 0.0f;
    // Gives layer 3 a far limit of its own at 20 units; the other layers keep the shadow far plane
    // at 50.
    data.layerCullDistances[3] = 20.0f;
    BoxRenderer renderer;
    renderer.SetCastShadows(true);
    SceneNode node;
    node.renderer = &renderer;
    ShadowCullContext context;
    context.shadowCullData = &data;
    // All bits set, so the layer mask rejects nothing until the step that tests it.
    context.cullingMask = ~0u;
    const AABB near(Vector3f(0, 0, -10), Vector3f(1, 1, 1));
    const AABB far(Vector3f(0, 0, -30), Vector3f(1, 1, 1));

    EXPECT_TRUE(CullCastersCommon(context, node, far)); // layer 0: no distance of its own
    renderer.SetCastShadows(false);
    EXPECT_FALSE(CullCastersCommon(context, node, near));
    // Renderer, node and context are shared by all steps, so each step has to undo its change.
    // Left off, this flag would fail every later check that expects a caster.
    renderer.SetCastShadows(true);

    renderer.SetLightmapIndex(2);
    EXPECT_TRUE(CullCastersCommon(context, node, near));
    context.excludeLightmapped = true;
    // The same lightmapped caster was accepted just above; only excludeLightmapped makes the
    // difference.
    EXPECT_FALSE(CullCastersCommon(context, node, near));
    renderer.SetLightmapIndex(kLightmapIndexNone);
    EXPECT_TRUE(CullCastersCommon(context, node, near));

    node.layer = 5;
    context.cullingMask = ~(1u << 5);
    EXPECT_FALSE(CullCastersCommon(context, node, near));
    context.cullingMask = ~0u;

    node.layer = 3;
    EXPECT_TRUE(CullCastersCommon(context, node, near));
    // The box spans z = -31 to -29, wholly past 20 units. On layer 0 the same box was accepted.
    EXPECT_FALSE(CullCastersCommon(context, node, far));
    // Spherical: the centre alone is measured, its extent does not reach.
    data.layerCullSpherical = true;
    const AABB wideButFar(Vector3f(0, 0, -21), Vector3f(5, 5, 5));
    // Its front face at z = -16 is within reach, but its centre is 21 units away and that alone
    // decides.
    EXPECT_FALSE(CullCastersCommon(context, node, wideButFar));
    // The reverse case: the back of the box reaches 20.5 units, but the centre at 19.5 keeps it.
    EXPECT_TRUE(CullCastersCommon(context, node, AABB(Vector3f(0, 0, -19.5f), Vector3f(1, 1, 1))));
}

TEST_F(ShadowCullingTest, CascadeMasksFollowSpheresAndVolumes)
{
    const ShadowFrustum f(50.0f);
    ShadowCullData data;
    data.cameraClipToWorld = f.clipToWorld;
    for (int i = 0; i < 6; ++i)
        data.shadowCullPlanes[i] = f.planes[i];
    data.cameraNear = data.projectionNear = 1.0f;
    data.projectionFar = data.shadowDistance = 50.0f;
    // Down and a little towards the camera.
    const Vector3f down = Normalize(Vector3f(0.0f, -1.0f, 0.3f));
    // With no rotation the light's x axis is the world's, which makes the sideways offset in the
    // last step easy to read.
    const Quaternionf rotation = Quaternionf::identity();

    ShadowCascadeInfo cascades[2];
    cascades[0].enabled = cascades[1].enabled = true;
    cascades[0].splitNear = 1.0f;
    // Equal to the next cascade's splitNear, so no depth falls between the two slices.
    cascades[0].splitFar = 17.0f;
    cascades[1].splitNear = 17.0f;
    cascades[1].splitFar = 50.0f;

    AABB nearBox(Vector3f(0, 0, -8), Vector3f(0.5f, 0.5f, 0.5f));
    AABB farBox(Vector3f(0, 0, -35), Vector3f(0.5f, 0.5f, 0.5f));
    ShadowCasters casters(2);
    // Only the address is stored. The boxes must outlive the calls, and assigning to farBox later
    // moves this caster without touching the list.
    casters[0].worldAABB = &nearBox;
    casters[1].worldAABB = &farBox;

    // Close fit, one cascade: untouched.
    quality.Level().shadowProjection = 0;
    // Bit i stands for cascade i. This is the mask a caster starts with when there is one cascade,
    // and close fit has nothing to take away from it.
    casters[0].visibleCascades = casters[1].visibleCascades = 1;
    CullDirectionalCascades(casters, cascades, 1, rotation, down, data);
    EXPECT_EQ(1u, casters[0].visibleCascades);
    EXPECT_EQ(1u, casters[1].visibleCascades);

    // Close fit, two cascades: each box only in the slice it lies in.
    CullDirectionalCascades(casters, cascades, 2, rotation, down, data);
    // The near box lies 7.5 to 8.5 units deep, inside 1 to 17, and gets bit 0. The far one lies
    // 34.5 to 35.5 units deep, inside 17 to 50, and gets bit 1, value 2.
    EXPECT_EQ(1u, casters[0].visibleCascades);
    EXPECT_EQ(2u, casters[1].visibleCascades);

    // A disabled cascade keeps its bit.
    cascades[0].enabled = false;
    CullDirectionalCascades(casters, cascades, 2, rotation, down, data);
    // The call before left the mask at 2, so bit 0 was set anew: masks are rebuilt on each call,
    // and a disabled cascade is simply not tested against.
    EXPECT_EQ(3u, casters[1].visibleCascades);
    cascades[0].enabled = true;

    // Stable fit, one cascade: a box outside the cascade's sphere, seen from the light, is dropped.
    quality.Level().shadowProjection = 1;
    // Centred on the near box, which therefore passes whatever the light's direction.
    cascades[0].sphereCenter = Vector3f(0, 0, -8);
    cascades[0].sphereRadius = 5.0f;
    farBox = AABB(Vector3f(20, 0, -8), Vector3f(0.5f, 0.5f, 0.5f)); // off to the side in the light's x
    CullDirectionalCascades(casters, cascades, 1, rotation, down, data);
    EXPECT_EQ(1u, casters[0].visibleCascades);
    // The light has no x component, so the box stays 19.5 units or more to the side of a sphere of
    // radius 5. A mask of 0 means that no cascade draws the caster.
    EXPECT_EQ(0u, casters[1].visibleCascades);
}
