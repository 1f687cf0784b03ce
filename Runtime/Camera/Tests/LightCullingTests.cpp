// Light culling of one camera and the per-object light lists.

#include "Runtime/Camera/Tests/LightTestSupport.h"

#include <cmath>

namespace
{
// Runs the light cull for one camera over the lights a test has added. Cull returns a fresh
// result, so a test can change lights or camera settings and cull again to compare.
class LightCullingTest : public LightTest
{
protected:
    ActiveLights Cull() const
    {
        ActiveLights out;
        m_Camera.Cull(out);
        return out;
    }
    LightCullCamera m_Camera;
};

TEST_F(LightCullingTest, DirectionalLightsBelowOneHundredthIntensityAreInactive)
{
    struct Case { float intensity; int active; };
    // The limit itself counts as active: 0.01 is kept and 0.005 is not.
    for (const Case c : {Case{0.005f, 0}, Case{0.01f, 1}, Case{1.0f, 1}})
    {
        Light& light = Add(kLightDirectional, Vector3f(0, 0, 0));
        light.SetIntensity(c.intensity);
        const ActiveLights active = Cull();
        EXPECT_EQ(c.active, active.numDirLights) << c.intensity;
        EXPECT_EQ(c.active == 1, active.hasMainLight) << c.intensity;
        // Lights of earlier cases stay in the scene, so each is disabled to leave the next case
        // with its own light alone.
        light.SetEnabled(false);
    }
}

TEST_F(LightCullingTest, MainLightIsTheFirstOfTheHighestImportance)
{
    // The dim light is added first, so list order alone would put it in front. First and second
    // tie at the higher importance, and the earlier one wins.
    Light& dim = Add(kLightDirectional, Vector3f(0, 0, 0));
    dim.SetIntensity(0.5f);
    Light& first = Add(kLightDirectional, Vector3f(0, 0, 0));
    Light& second = Add(kLightDirectional, Vector3f(0, 0, 0));
    (void)second;
    ActiveLights active = Cull();
    ASSERT_EQ(3, active.numDirLights);
    EXPECT_TRUE(active.hasMainLight);
    EXPECT_EQ(&first, active.lights[0].light);
    // Only the main light is pulled to the front. The others keep their list order, so dim comes
    // before second.
    EXPECT_EQ(&dim, active.lights[1].light);

    // None important: no main light, all in list order.
    for (Light* light : m_Lights)
        light->SetRenderMode(kLightRenderModeNotImportant);
    active = Cull();
    EXPECT_FALSE(active.hasMainLight);
    EXPECT_EQ(&dim, active.lights[0].light);
}

TEST_F(LightCullingTest, PointLightsOutsideTheFrustumFadeWithDistance)
{
    // The right plane of a 90 degree frustum through the origin: x = -z.
    // A sphere centred on the far side at distance d from the plane.
    const float radius = 2.0f;
    const Vector3f normal = Normalize(Vector3f(-1.0f, 0.0f, -1.0f)); // inwards normal of the right plane
    struct Case { float radiiOutside; bool kept; float fade; };
    // Up to one radius outside, the sphere still reaches the frustum and the light counts as on
    // screen. Beyond that the fade is 2 minus the distance in radii: 1.5 gives 0.5, and at 2.0 it
    // reaches zero and the light is dropped.
    const Case cases[] = {{0.5f, true, 1.0f}, {1.5f, true, 0.5f}, {2.0f, false, 0.0f}, {2.5f, false, 0.0f}};
    for (const Case& c : cases)
    {
        const Vector3f onPlane(10.0f, 0.0f, -10.0f);
        // The point (10, 0, -10) lies on the plane x = -z. Going against the inwards normal moves
        // outwards, so 1.5 radii of 2 put the centre 3 units outside.
        Light& light = Add(kLightPoint, onPlane - normal * (c.radiiOutside * radius), radius);
        const ActiveLights active = Cull();
        const int total = int(active.lights.size());
        EXPECT_EQ(c.kept ? 1 : 0, total) << c.radiiOutside;
        if (total == 1 && c.radiiOutside > 1.0f)
        {
            EXPECT_EQ(1, active.numOffScreenPointLights);
            EXPECT_TRUE(active.lights[0].isOffscreen);
            EXPECT_FALSE(active.lights[0].isVisible);
            EXPECT_NEAR(c.fade, active.lights[0].visibilityFade, 1e-4f);
        }
        else if (total == 1)
        {
            EXPECT_EQ(1, active.numPointLights);
            EXPECT_FALSE(active.lights[0].isOffscreen);
        }
        light.SetEnabled(false);
    }
}

TEST_F(LightCullingTest, CubeBehindTheNearPlaneIsOffscreenWithFullFade)
{
    // Just behind the camera: the frustum test takes the side plane the
    // sphere is least outside of, which it reaches; the cube lies wholly
    // before the near plane.
    m_Camera.cullData.projectionNear = 5.0f;
    // The near distances, the clip matrix and the extracted planes describe the same camera and
    // have to be changed together, or the tests within the cull would disagree about where the
    // near plane is.
    m_Camera.cullData.cameraNear = 5.0f;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 5.0f, 100.0f);
    m_Camera.cullData.actualWorldToClip = projection;
    ExtractProjectionPlanes(projection, m_Camera.params.planes);
    // The sphere spans z from -0.5 to 1.5, while the camera looks down -z and its near plane is at
    // -5.
    Add(kLightPoint, Vector3f(0.0f, 0.0f, 0.5f), 1.0f);
    const ActiveLights active = Cull();
    ASSERT_EQ(1u, active.lights.size());
    EXPECT_EQ(1, active.numOffScreenPointLights);
    EXPECT_FLOAT_EQ(1.0f, active.lights[0].visibilityFade);
}

TEST_F(LightCullingTest, ActiveButNotVisibleBeyondTheFarPlaneOrTheShadowRange)
{
    // Far clip at 20 for the cull, the projection unchanged.
    m_Camera.cullData.cameraFar = 20.0f;
    struct Case { const char* what; LightType type; Vector3f position; float range; bool lightmapped; bool visible; };
    // In all four cases the light stays active and is not off screen. Only isVisible changes, by
    // the far distance for the spot light and by the shadow range for the lightmapped one.
    const Case cases[] = {
        {"spot cone beyond the far plane", kLightSpot, Vector3f(0, 0, -25), 4.0f, false, false},
        {"spot cone before the far plane", kLightSpot, Vector3f(0, 0, -10), 4.0f, false, true},
        {"auto-lightmapped beyond the shadow range", kLightPoint, Vector3f(0, 0, -70), 4.0f, true, false},
        {"auto-lightmapped inside the shadow range", kLightPoint, Vector3f(0, 0, -10), 4.0f, true, true},
    };
    for (const Case& c : cases)
    {
        Light& light = Add(c.type, c.position, c.range);
        light.SetActuallyLightmapped(c.lightmapped);
        const ActiveLights active = Cull();
        ASSERT_EQ(1u, active.lights.size()) << c.what;
        EXPECT_FALSE(active.lights[0].isOffscreen) << c.what;
        EXPECT_EQ(c.visible, active.lights[0].isVisible) << c.what;
        light.SetEnabled(false);
    }
}

TEST_F(LightCullingTest, SectionsComeInTheirOrder)
{
    // Added in the reverse of the expected order, so the sections cannot come out right by list
    // order alone.
    Add(kLightPoint, Vector3f(0, 0, -10), 2.0f);
    Light& spot = Add(kLightSpot, Vector3f(0, 0, -5), 5.0f);
    spot.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -5));
    Add(kLightDirectional, Vector3f(0, 0, 0));
    const ActiveLights active = Cull();
    ASSERT_EQ(3u, active.lights.size());
    EXPECT_EQ(kLightDirectional, active.lights[0].lightType);
    EXPECT_EQ(kLightSpot, active.lights[1].lightType);
    EXPECT_EQ(kLightPoint, active.lights[2].lightType);
    const Rectf& rect = active.lights[2].screenRect;
    EXPECT_GT(rect.width, 0.0f);
    // The rectangle is in viewport fractions, and the small excess over 1 allows for rounding.
    EXPECT_LE(rect.x + rect.width, 1.0001f);
}

TEST_F(LightCullingTest, SpriteInsideTheBoxButOutsideTheSphereKeepsThePointLight)
{
    Add(kLightPoint, Vector3f(0, 0, -10), 2.0f);
    const ActiveLights active = Cull();
    ASSERT_EQ(1, active.numPointLights);
    // A small box in the cube's corner, outside the sphere.
    const AABB box(Vector3f(1.8f, 1.8f, -8.2f), Vector3f(0.1f, 0.1f, 0.1f));
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case { RendererType type; size_t lights; };
    // Sprites are tested against the light's box only and keep the light. Other renderers also get
    // the sphere test, which rejects it.
    for (const Case c : {Case{kRendererSprite, 1u}, Case{kRendererMesh, 0u}})
    {
        LightIndexArray indices;
        CullPerObjectLights(active, box, box, identity, 1.0f, c.type, 1, false, false, indices);
        EXPECT_EQ(c.lights, indices.size()) << c.type;
    }
}

TEST_F(LightCullingTest, PerObjectListsRespectLayersAndLightmapping)
{
    Light& sun = Add(kLightDirectional, Vector3f(0, 0, 0));
    sun.SetCullingMask(1u << 4);
    sun.SetActuallyLightmapped(true);
    const ActiveLights active = Cull();
    const AABB box(Vector3f(0, 0, -10), Vector3f(1, 1, 1));
    Matrix4x4f identity;
    identity.SetIdentity();
    struct Case { int layerMask; bool lightmapped; bool dual; size_t lights; };
    // The light affects layer 4 only, so an object on layer 3 gets nothing. As the light is
    // lightmapped, a lightmapped object leaves it out as well, unless the dual flag asks for it in
    // real time too.
    const Case cases[] = {{1 << 4, false, false, 1u}, {1 << 3, false, false, 0u}, {1 << 4, true, false, 0u}, {1 << 4, true, true, 1u}};
    for (const Case& c : cases)
    {
        LightIndexArray indices;
        CullPerObjectLights(active, box, box, identity, 1.0f, kRendererMesh, c.layerMask, c.lightmapped, c.dual, indices);
        EXPECT_EQ(c.lights, indices.size()) << c.layerMask << " " << c.lightmapped << c.dual;
    }
}
} // namespace
