// Shadow map geometry: the cascade splits, the map size, the atlas cells and
// the memory budget.
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCascades.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the shadow map geometry in the order a frame needs it: where the cascades split the view
// range, how large the map is, which cell each cascade gets and whether the map fits in video
// memory. Expected values are written out by hand in case tables, and the failure text names the
// case. The last two tests go through CascadeScene, which builds a camera, a ground box and a
// caster, then fits cascade 0 against them. Tests share no state, so they can run in any order.
TEST(ShadowSplits, ParallelSplitDistancesForEachCascadeCount)
{
    const struct
    {
        int count;
        float fractions[5];
    } cases[] = {
        {1, {0.0f, 1.0f}},
        {2, {0.0f, 1.0f / 3.0f, 1.0f}},
        {4, {0.0f, 1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f, 1.0f}},
        // No setter stores it; the nearest allowed count is used.
        {3, {0.0f, 1.0f / 3.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        // A count of n cascades has n + 1 borders, so four cascades need five entries. Each
        // cascade is twice as long as the one before: with four, the lengths go 1, 2, 4, 8 out of
        // 15, and over the range 1 to 31 the borders fall at 1, 3, 7, 15 and 31.
        float distances[5] = {}, fractions[5] = {};
        CalculatePSSMDistances(1.0f, 31.0f, c.count, distances, fractions);
        // A count of 3 becomes 2 here, so the loop reads three entries and never reaches the zero
        // padding of that row.
        const int used = NearestShadowCascadeCount(c.count);
        for (int i = 0; i <= used; ++i)
        {
            EXPECT_NEAR(c.fractions[i], fractions[i], 1e-6f) << c.count << " cascades, entry " << i;
            EXPECT_NEAR(1.0f + 30.0f * c.fractions[i], distances[i], 1e-4f) << c.count << " cascades, entry " << i;
        }
    }
}

TEST(ShadowSplits, EntriesPastTheCascadesLieBeyondTheRangeOnEveryPath)
{
    const struct
    {
        const char* what;
        bool directional, orthographic, screenSpace;
        int quality;
        // Differs from quality when a count can't be used as asked: 3 falls to 2, and an
        // orthographic camera, a missing screen-space collection or a spot light falls to 1.
        int cascades;
        // Entries past the last cascade grow by a tenth each: after 31 come 34.1, 37.51 and
        // 41.261. They stay beyond the shadow range, so a comparison with all the borders never
        // picks an unused cascade for a point in range.
        float distances[5];
    } cases[] = {
        {"two cascades", true, false, true, 2, 2, {1.0f, 11.0f, 31.0f, 34.1f, 37.51f}},
        {"four cascades", true, false, true, 4, 4, {1.0f, 3.0f, 7.0f, 15.0f, 31.0f}},
        {"a stored count of 3", true, false, true, 3, 2, {1.0f, 11.0f, 31.0f, 34.1f, 37.51f}},
        {"orthographic camera", true, true, true, 4, 1, {1.0f, 31.0f, 34.1f, 37.51f, 41.261f}},
        {"no screen-space collection", true, false, false, 4, 1, {1.0f, 31.0f, 34.1f, 37.51f, 41.261f}},
        {"spot light", false, false, true, 4, 1, {1.0f, 31.0f, 34.1f, 37.51f, 41.261f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShadowCameraData data;
        data.shadowDistance = 31.0f;
        // Leftovers of another light must not survive.
        for (int i = 0; i < 5; ++i)
            data.splitDistances[i] = data.splitFractions[i] = 999.0f;
        // The range runs from the near value 1 to the shadowDistance of 31 set above, which must
        // be in place before this call.
        SetupShadowSplits(data, c.directional, c.orthographic, c.screenSpace, c.quality, 1.0f);
        EXPECT_EQ(c.cascades, data.cascadeCount);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.distances[i], data.splitDistances[i], 1e-3f) << "entry " << i;
        // Entry cascadeCount is the end of the range, fraction 1, so the padding starts one later
        // at 1.1. With four cascades the loop has nothing to check.
        for (int i = data.cascadeCount + 1; i < 5; ++i)
            EXPECT_NEAR(data.splitFractions[i - 1] * 1.1f, data.splitFractions[i], 1e-6f) << "fraction " << i;
        // No distance, squared or not, is below negative infinity, so a sphere that has not been
        // fitted can contain no point.
        for (const Vector4f& sphere : data.splitSpheres)
            EXPECT_TRUE(std::isinf(sphere.w) && sphere.w < 0.0f);
    }
}

TEST(ShadowMapSize, FollowsViewLightAndMemory)
{
    const struct
    {
        const char* what;
        int type;
        float viewW, viewH, rectW, rectH;
        // Halves the size once per step: the spot light that gets 1024 at shift 0 gets 1024 >> 3 =
        // 128 at shift 3.
        int shift;
        float videoMB;
        // Two separate limits: a directional map is held to maxRT, while the point light's cube
        // drops to 256 through maxCube although maxRT is still 8192.
        int maxRT, maxCube;
        int size;
    } cases[] = {
        {"low resolution of a 1024 x 768 view", kLightDirectional, 1024, 768, 1, 1, 3, 64, 8192, 8192, 512},
        {"very high, much memory", kLightDirectional, 1024, 768, 1, 1, 0, 512, 8192, 8192, 4096},
        {"very high, little memory", kLightDirectional, 1024, 768, 1, 1, 0, 256, 8192, 8192, 2048},
        {"capped by the device", kLightDirectional, 1024, 768, 1, 1, 0, 512, 1024, 8192, 1024},
        {"tiny view", kLightDirectional, 4, 4, 1, 1, 3, 512, 8192, 8192, 32},
        {"spot over half the view", kLightSpot, 640, 480, 0.5f, 0.5f, 0, 512, 8192, 8192, 1024},
        {"spot, low resolution", kLightSpot, 640, 480, 0.5f, 0.5f, 3, 512, 8192, 8192, 128},
        {"spot, small on screen", kLightSpot, 640, 480, 0.01f, 0.01f, 0, 512, 8192, 8192, 16},
        {"point over the view", kLightPoint, 640, 480, 1, 1, 0, 512, 8192, 8192, 1024},
        {"point, cube size cap", kLightPoint, 640, 480, 1, 1, 0, 512, 8192, 256, 256},
        {"point, little memory", kLightPoint, 640, 480, 1, 1, 0, 64, 8192, 8192, 512},
        {"area light", kLightArea, 640, 480, 1, 1, 0, 512, 8192, 8192, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, CalculateShadowMapBaseSize(c.type, c.viewW, c.viewH, c.rectW, c.rectH, c.shift, c.videoMB,
                                                     c.maxRT, c.maxCube))
            << c.what;
}

TEST(ShadowAtlas, FourCascadesTileTwoByTwoTwoSideBySideOneInset)
{
    const struct
    {
        int cascade, count, width, height;
        // Pixel rectangle first, then the cell's own column and row, then the grid's columns and
        // rows. Cascade 3 of 4 sits at column 1, row 1, so its rectangle starts at 512, 512. A
        // lone cascade loses one texel on every side: 1024 - 2 = 1022.
        ShadowAtlasCell expected;
    } cases[] = {
        {0, 4, 1024, 1024, {0, 0, 512, 512, 0, 0, 2, 2}},
        {1, 4, 1024, 1024, {512, 0, 512, 512, 1, 0, 2, 2}},
        {3, 4, 1024, 1024, {512, 512, 512, 512, 1, 1, 2, 2}},
        {1, 2, 1024, 512, {512, 0, 512, 512, 1, 0, 2, 1}},
        {0, 1, 1024, 1024, {1, 1, 1022, 1022, 0, 0, 1, 1}},
    };
    for (const auto& c : cases)
    {
        const ShadowAtlasCell cell = GetShadowAtlasCell(c.cascade, c.count, c.width, c.height);
        EXPECT_EQ(c.expected.x, cell.x) << c.cascade << "/" << c.count;
        EXPECT_EQ(c.expected.y, cell.y) << c.cascade << "/" << c.count;
        EXPECT_EQ(c.expected.width, cell.width) << c.cascade << "/" << c.count;
        EXPECT_EQ(c.expected.height, cell.height) << c.cascade << "/" << c.count;
        EXPECT_EQ(c.expected.columns, cell.columns);
        EXPECT_EQ(c.expected.rows, cell.rows);
    }
    // The centre of cascade 3's texture space lands in the centre of its cell.
    const Vector3f p = GetShadowAtlasMatrix(1, 1, 2, 2).MultiplyPoint3(Vector3f(0.5f, 0.5f, 0.3f));
    // Column 1 of 2 maps 0.5 to (1 + 0.5) / 2 = 0.75, and y does the same. Depth is not tiled, so
    // z stays at 0.3.
    EXPECT_FLOAT_EQ(0.75f, p.x);
    EXPECT_FLOAT_EQ(0.75f, p.y);
    EXPECT_FLOAT_EQ(0.3f, p.z);
}

namespace
{
// The cast comes before the multiplication so that the product is formed in 64 bits; 32768 x 32768
// x 4 would not fit an int.
long long FourBytesPerTexel(int width, int height, void*) { return (long long)width * height * 4; }
} // namespace

TEST(ShadowMemoryBudget, HalvesUntilThirtyPercentOfWhatIsLeft)
{
    const struct
    {
        const char* what;
        int size;
        float videoMB;
        long long usedBytes;
        bool fits;
        int result;
    } cases[] = {
        {"fits as it is", 2048, 64, 0, true, 2048},           // 16 MB under 19.2 MB
        {"halved once", 4096, 64, 0, true, 2048},            // 64 MB over
        {"most memory used", 2048, 64, 60LL << 20, true, 512}, // 1.2 MB left to use
        {"nothing left", 1024, 64, 64LL << 20, false, 4},
    };
    for (const auto& c : cases)
    {
        // Both are passed by reference and halved in place, so each case needs its own copies.
        int width = c.size, height = c.size;
        // With 60 of 64 MB used, 30% of the remaining 4 MB is 1.2 MB: 2048 needs 16 MB, 1024 needs
        // 4 MB, 512 needs 1 MB and fits. With nothing left no size fits, and halving ends at 4
        // with a false result.
        EXPECT_EQ(c.fits, FitShadowMapToMemoryBudget(width, height, c.videoMB, c.usedBytes, FourBytesPerTexel, nullptr))
            << c.what;
        EXPECT_EQ(c.result, width) << c.what;
        EXPECT_EQ(c.result, height) << c.what;
    }
}

namespace
{
// A camera at eye looking down -z (90 degrees, near 1, far 100, shadows to
// 50) over a ground box, a caster above it and a light straight down.
struct CascadeScene
{
    ShadowCameraData data;
    ShadowCascadeFitInput input;

    CascadeScene(const Vector3f& eye, int projection)
    {
        Matrix4x4f projectionMatrix, view, worldToClip, inverseProjection;
        projectionMatrix.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        view.SetTranslate(-eye);
        MultiplyMatrices4x4(&projectionMatrix, &view, &worldToClip);
        // A perspective matrix is not affine, so its inverse needs the full 4x4 version.
        InvertMatrix4x4_Full(worldToClip.GetPtr(), data.cameraClipToWorld.GetPtr());
        InvertMatrix4x4_Full(projectionMatrix.GetPtr(), inverseProjection.GetPtr());
        // Must repeat the near and far values given to SetPerspective, since the fit gets them
        // separately from the matrix.
        data.projectionNear = 1.0f;
        data.projectionFar = 100.0f;
        data.shadowDistance = 50.0f;
        // Comes after shadowDistance is set, because the splits end there. One cascade then covers
        // 1 to 50.
        SetupShadowSplits(data, true, false, true, 1, 1.0f);
        input.shadowProjection = projection;
        // The three axes must stay perpendicular, with right x up = forward: (1,0,0) x (0,0,1) =
        // (0,-1,0).
        input.lightRight = Vector3f(1, 0, 0);
        input.lightUp = Vector3f(0, 0, 1);
        input.lightForward = Vector3f(0, -1, 0);
        input.receiverBounds = MinMaxAABB(Vector3f(-100, -1, -100), Vector3f(100, 0, 100));
        input.casterBounds = MinMaxAABB(Vector3f(-1, 0, -11), Vector3f(1, 2, -9));
        input.inverseImplicitProjection = inverseProjection;
        input.cameraToWorld.SetTranslate(eye);
        input.sphereOffset = 0.2f; // 90 degrees
        input.cellWidth = input.cellHeight = 512;
    }

    // Starts from a fresh result on each call, so a test can change input or data and fit again.
    ShadowCascadeInfo Fit() const
    {
        ShadowCascadeInfo cascade;
        FitShadowCascade(data, 0, input, cascade);
        return cascade;
    }
};
} // namespace

TEST(ShadowCascadeFit, StableFitMovesTheLightCameraInWholeTexelsOnly)
{
    const ShadowCascadeInfo a = CascadeScene(Vector3f(0, 3, 0), 1).Fit();
    ASSERT_TRUE(a.enabled);
    // World size of one texel: the sphere's diameter spread over the 512 texels of the cell.
    const float texel = 2.0f * a.sphereRadius / 512.0f;

    // A move far below a texel: the same light camera, so the same map.
    const ShadowCascadeInfo b = CascadeScene(Vector3f(0.01f * texel, 3, -0.01f * texel), 1).Fit();
    ASSERT_TRUE(b.enabled);
    EXPECT_FLOAT_EQ(a.sphereRadius, b.sphereRadius);
    EXPECT_TRUE(CompareApproximately(a.projectionMatrix, b.projectionMatrix, 1e-6f));
    EXPECT_TRUE(CompareApproximately(a.lightMatrix.GetPosition(), b.lightMatrix.GetPosition(), 1e-4f));

    // A move of several texels and a bit: the camera steps by whole texels.
    const ShadowCascadeInfo c = CascadeScene(Vector3f(3.3f * texel, 3, 0), 1).Fit();
    const float steps = (c.lightMatrix.GetPosition().x - a.lightMatrix.GetPosition().x) / texel;
    EXPECT_NEAR(std::round(steps), steps, 1e-2f);
    // Where the start lies within its texel decides whether 3.3 texels snap to 3 or to 4 steps,
    // hence the wide tolerance.
    EXPECT_NEAR(3.0f, std::round(steps), 1.0f);

    // The caster's centre lands inside the map.
    const Vector3f uv = a.shadowMatrix.MultiplyPoint3(Vector3f(0, 1, -10));
    EXPECT_GT(uv.x, 0.0f);
    EXPECT_LT(uv.x, 1.0f);
    EXPECT_GT(uv.y, 0.0f);
    EXPECT_LT(uv.y, 1.0f);
    EXPECT_GT(uv.z, 0.0f);
    EXPECT_LT(uv.z, 1.0f);
}

TEST(ShadowCascadeFit, CloseFitCoversTheViewedGroundAndDisablesWhenNothingIsReached)
{
    CascadeScene scene(Vector3f(0, 3, 0), 0);
    const ShadowCascadeInfo fitted = scene.Fit();
    ASSERT_TRUE(fitted.enabled);
    // At 90 degrees the view is as wide to each side as it is deep, so x = 20 at depth 40 is well
    // inside it.
    for (const Vector3f& ground : {Vector3f(0, 0, -5), Vector3f(-10, 0, -20), Vector3f(20, 0, -40)})
    {
        const Vector3f uv = fitted.shadowMatrix.MultiplyPoint3(ground);
        EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << ground.x << " " << ground.z;
    }
    // Deeper along the light is further in the map.
    EXPECT_LT(fitted.shadowMatrix.MultiplyPoint3(Vector3f(0, 2, -10)).z,
              fitted.shadowMatrix.MultiplyPoint3(Vector3f(0, 0, -10)).z);

    // Receivers the slice misses: nothing to draw.
    scene.input.receiverBounds = MinMaxAABB(Vector3f(500, -1, 500), Vector3f(600, 0, 600));
    const ShadowCascadeInfo missed = scene.Fit();
    EXPECT_FALSE(missed.enabled);
    EXPECT_TRUE(missed.lightMatrix.IsIdentity());

    // A shadow range ending before the near plane.
    CascadeScene shortRange(Vector3f(0, 3, 0), 1);
    // The splits made in the constructor still run from 1 to 50; the fit has to notice by itself
    // that 0.5 is short of the near plane at 1.
    shortRange.data.shadowDistance = 0.5f;
    EXPECT_FALSE(shortRange.Fit().enabled);
}
