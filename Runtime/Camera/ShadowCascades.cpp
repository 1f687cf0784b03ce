/*
 * Plans and fits the shadow maps of a light: how many cascades, where they split the view depth,
 * how large the map is, which atlas cell a cascade gets and which matrices it is drawn with.
 * SetupShadowSplits has to run before FitShadowCascade, which reads the split fractions it fills
 * in. Sizing is separate from both: a base size is derived from the view, then halved until it
 * fits the free video memory. The functions keep no state between calls; results go into the
 * caller's structures.
 */
#include "Runtime/Camera/ShadowCascades.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
int NextPowerOfTwo(int value)
{
    int n = 1;
    // The bound at 2^30 stops the shift before it overflows. Values of 1 and below give 1, and an
    // exact power gives itself.
    while (n < value && n < (1 << 30))
        n <<= 1;
    return n;
}
} // namespace

// Three is rounded down to two, so results are limited to 1, 2 and 4.
int NearestShadowCascadeCount(int count)
{
    if (count <= 1)
        return 1;
    if (count >= 4)
        return 4;
    return 2;
}

// Both arrays need one entry more than the cascade count, for the far end. With four cascades the
// slices are 1, 2, 4 and 8 fifteenths of the range, each twice as deep as the one before: from 0
// to 150 the splits fall at 10, 30, 70 and 150.
void CalculatePSSMDistances(float nearDistance, float farDistance, int count, float* distances, float* fractions)
{
    count = NearestShadowCascadeCount(count);
    distances[0] = nearDistance;
    fractions[0] = 0.0f;
    distances[count] = farDistance;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < count; ++i)
        distances[i] = fractions[i] * (farDistance - nearDistance) + nearDistance;
}

void SetupShadowSplits(ShadowCameraData& data, bool directional, bool orthographicCamera, bool screenSpaceCollection,
                       int qualityCascades, float cameraNear)
{
    if (directional && !orthographicCamera)
        data.cascadeCount = screenSpaceCollection ? NearestShadowCascadeCount(qualityCascades) : 1;
    else
        data.cascadeCount = 1;
    CalculatePSSMDistances(cameraNear, data.shadowDistance, data.cascadeCount, data.splitDistances,
                           data.splitFractions);
    // Every entry past the last cascade is uploaded as well: keep them beyond
    // the range, on the single-cascade path too.
    for (int i = data.cascadeCount + 1; i <= kMaxShadowCascades; ++i)
    {
        // With a single cascade reaching 100, the following entries become 110, 121 and so on.
        // Each builds on its predecessor, so the loop must run upwards.
        data.splitDistances[i] = data.splitDistances[i - 1] * 1.1f;
        data.splitFractions[i] = data.splitFractions[i - 1] * 1.1f;
    }
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

int CalculateShadowMapBaseSize(int lightType, float viewWidth, float viewHeight, float screenRectWidth,
                               float screenRectHeight, int resolutionShift, float videoMemoryMB,
                               int maxRenderTextureSize, int maxCubeMapSize)
{
    const bool bigMemory = videoMemoryMB >= 480.0f;
    const int shift = std::max(0, resolutionShift);
    switch (lightType)
    {
    case kLightDirectional:
    {
        const int view = int(std::max(viewWidth, viewHeight));
        // A view 1920 wide asks for about 7296 texels, rounded up to 8192 and then cut to 4096 by
        // the limit. The quality shift applies before the limit, so a shift of 1 still yields 4096
        // here and a shift of 2 yields 2048.
        const int n = NextPowerOfTwo(int(float(view) * 3.8f)) >> shift;
        const int limit = std::min(bigMemory ? 4096 : 2048, maxRenderTextureSize);
        return n < 32 ? 32 : std::min(n, limit);
    }
    case kLightSpot:
    {
        const float extent = std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight);
        // The light's share of the view sets the size: half of a 1920 wide view is 960, doubled to
        // 1920 and rounded up to 2048.
        const int n = NextPowerOfTwo(int(2.0f * extent)) >> shift;
        const int limit = std::min(bigMemory ? 2048 : 1024, maxRenderTextureSize);
        return n < 16 ? 16 : std::min(n, limit);
    }
    case kLightPoint:
    {
        const float extent = std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight);
        // Not doubled as for a spot light, since this size counts for each face of a cube: an
        // extent of 960 gives 1024.
        const int n = NextPowerOfTwo(int(extent)) >> shift;
        const int limit = std::min(bigMemory ? 1024 : 512, maxCubeMapSize);
        return n < 16 ? 16 : std::min(n, limit);
    }
    default:
        return 128;
    }
}

ShadowAtlasCell GetShadowAtlasCell(int cascadeIndex, int cascadeCount, int mapWidth, int mapHeight)
{
    // Four cascades form a two by two grid, other counts a single row. In a 2048 map the last of
    // four lands in column 1, row 1, at 1024, 1024 with a side of 1024.
    ShadowAtlasCell cell;
    cell.columns = cascadeCount == 4 ? 2 : std::max(1, cascadeCount);
    cell.rows = cascadeCount == 4 ? 2 : 1;
    cell.column = cascadeIndex % cell.columns;
    cell.row = cascadeIndex / cell.columns;
    const int cellWidth = mapWidth / cell.columns;
    const int cellHeight = mapHeight / cell.rows;
    cell.x = cell.column * cellWidth;
    cell.y = cell.row * cellHeight;
    cell.width = cellWidth;
    cell.height = cellHeight;
    // A lone cascade leaves a frame of one texel undrawn around it: a 2048 map is drawn from 1
    // with a side of 2046.
    if (cascadeCount == 1)
    {
        cell.x += 1;
        cell.y += 1;
        cell.width -= 2;
        cell.height -= 2;
    }
    return cell;
}

// Takes lookup coordinates from 0..1 into one cell, so it must be applied after the cascade's own
// shadow matrix. In column 1 of 2, an x of 0.5 becomes 0.75.
Matrix4x4f GetShadowAtlasMatrix(int column, int row, int columns, int rows)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 1.0f / float(columns);
    m.Get(0, 3) = float(column) / float(columns);
    m.Get(1, 1) = 1.0f / float(rows);
    m.Get(1, 3) = float(row) / float(rows);
    return m;
}

bool FitShadowMapToMemoryBudget(int& width, int& height, float videoMemoryMB, long long usedBytes,
                                ShadowMapSizeEstimate estimate, void* user)
{
    const long long usedKB = usedBytes / 1024;
    // The budget is 30 percent of what is left: with 512 MB in total and 112 MB used, about 120
    // MB. When more is used than exists it turns negative and no size can fit.
    const long long budgetKB = (long long)((double)((long long)(videoMemoryMB * 1024.0f) - usedKB) * 0.3);
    while (estimate(width, height, user) / 1024 >= budgetKB)
    {
        // Measured before halving. A side below 10 halves to 4 or less, so leaving through this
        // break makes the function return false; it also ends the loop when the budget can never
        // be met.
        const bool last = width < 10 || height <= 9;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}

namespace
{
Vector3f ClipToPoint(const Matrix4x4f& m, const Vector4f& clip)
{
    const Vector4f p = m.MultiplyVector4(clip);
    // A point at infinity has no position; the origin stands in for it instead of a division by
    // almost zero.
    if (std::fabs(p.w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}

void BoxCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& a = box.GetMin();
    const Vector3f& b = box.GetMax();
    // The low three bits of i pick the maximum on x, y and z: corner 5 has the greatest x and z
    // and the least y.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z);
}

// Clip-space depth mapped 0..1, x and y too: the texture lookup of a shadow map.
Matrix4x4f TextureBiasMatrix()
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}
} // namespace

void FitShadowCascade(const ShadowCameraData& data, int index, const ShadowCascadeFitInput& input,
                      ShadowCascadeInfo& cascade)
{
    // Stays false on the early returns, so callers must check it before using the matrices.
    cascade.enabled = false;
    const bool stable = input.shadowProjection == 1;
    const bool close = input.shadowProjection == 0;
    float factor = 1.0f;
    // The stable fit works on view-space corners, so that its sphere does not change when the
    // camera turns; the other fits start from world-space ones.
    const Matrix4x4f& pointsMatrix = stable ? input.inverseImplicitProjection : data.cameraClipToWorld;
    if (stable)
    {
        const Vector3f c = ClipToPoint(input.inverseImplicitProjection, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        const float o = input.sphereOffset;
        // A ratio of squares that both overflow past a far plane of 1.8e19: in double.
        const float a = data.projectionFar != 0.0f
                            ? float(SqrMagnitudeWide(c) / (double(data.projectionFar) * data.projectionFar))
                            : 0.0f;
        // Finds the depth, in units of the shadow distance, at which the ray to a far corner
        // leaves a sphere centred o ahead of the camera with radius 1 - o. For o = 0 and a corner
        // 1.25 times as far away as the far plane, a is 1.5625 and the factor 0.8.
        if (a > 0.0f)
            factor = (o + std::sqrt(std::max(0.0f, o * o + a * (1.0f - o) * (1.0f - o) - o * a * o))) / a;
    }
    const float range = data.projectionFar - data.projectionNear;
    const float t = range != 0.0f ? (factor * data.shadowDistance - data.projectionNear) / range : 0.0f;
    // Written as a negation so that a NaN is rejected as well.
    if (!(t > 1e-5f))
        return;

    Vector3f corners[8], slice[8];
    GetFrustumPoints(pointsMatrix, corners);
    // t is the share of the camera's depth range that receives shadows. With near 0, far 1000,
    // factor 1 and a shadow distance of 150 it is 0.15, and the second of four cascades covers
    // depths 10 to 30.
    GetFrustumPortion(corners, t * data.splitFractions[index], t * data.splitFractions[index + 1], slice);
    cascade.splitNear = range * t * data.splitFractions[index] + data.projectionNear;
    cascade.splitFar = range * t * data.splitFractions[index + 1] + data.projectionNear;

    std::vector<Vector3f> hull;
    if (close)
    {
        CalculateFocusedLightHull(slice, input.lightForward, input.receiverBounds, hull);
        if (hull.empty())
        {
            // No receiver lies in this slice. The cascade stays disabled but gets a light and a
            // projection matrix that are well formed.
            cascade.lightMatrix = Matrix4x4f::identity;
            cascade.projectionMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const Vector3f& right = input.lightRight;
    const Vector3f& up = input.lightUp;
    const Vector3f& forward = input.lightForward;
    const Vector3f casterCenter = input.casterBounds.GetCenter();
    const float casterRadius = DoubleToFloatSaturated(MagnitudeWide(input.casterBounds.GetExtent())); // world extents reach 3.4e38
    // A reference point in front of the casters as the light sees them; all extents below are
    // measured from it and it drops out again in the final position.
    const Vector3f p = casterCenter - forward * (1.2f * casterRadius);

    // The depth range spans casters and receivers together, so casters outside the camera's slice
    // still reach the map.
    MinMaxAABB all = input.casterBounds;
    all.Encapsulate(input.receiverBounds);
    Vector3f allCorners[8];
    BoxCorners(all, allCorners);
    float minZ = INFINITY, maxZ = -INFINITY;
    for (const Vector3f& c : allCorners)
    {
        const float d = Dot(forward, c - p);
        minZ = std::min(minZ, d);
        maxZ = std::max(maxZ, d);
    }
    const float halfDepth = ExtentOfCorners(minZ, maxZ);
    const float centerZ = CenterOfCorners(minZ, maxZ);

    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    auto grow = [&](const Vector3f& point) {
        const float x = Dot(right, point - p), y = Dot(up, point - p);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    if (close)
        for (const Vector3f& point : hull)
            grow(point);
    else if (stable)
    {
        Vector3f s;
        float r = 0.0f;
        CalculateBoundingSphereFromFrustumPoints(slice, s, r);
        // Uses the depth in view space, so it must come before the centre is moved to world space
        // on the next line.
        cascade.splitFar = std::min(data.shadowDistance, std::fabs(s.z) + r);
        s = input.cameraToWorld.MultiplyPoint3(s);
        cascade.sphereCenter = s;
        cascade.sphereRadius = r;
        const float x = Dot(right, s - p), y = Dot(up, s - p);
        // The square has a side of twice the radius however the light and the camera are turned,
        // which keeps the texel size constant for the snapping below.
        minX = x - r;
        maxX = x + r;
        minY = y - r;
        maxY = y + r;
    }
    else
        for (const Vector3f& point : slice)
            grow(point);

    const float extentX = maxX - minX, extentY = maxY - minY;
    const Vector3f centred = p + right * CenterOfCorners(minX, maxX) + up * CenterOfCorners(minY, maxY) + forward * centerZ;
    // Whole texels only: a sub-texel view move leaves the map's texels where they were.
    const double texelX = double(extentX) / double(std::max(1, input.cellWidth));
    const double texelY = double(extentY) / double(std::max(1, input.cellHeight));
    // With an extent of 100 over 1000 texels a texel is 0.1, and a centre at 12.34 moves back to
    // 12.3. A flat extent gives a texel of 0, which is skipped because the remainder would be NaN.
    const double rx = texelX > 0.0 ? std::fmod(double(Dot(right, centred)), texelX) : 0.0;
    const double ry = texelY > 0.0 ? std::fmod(double(Dot(up, centred)), texelY) : 0.0;
    // Stepping back by 1.1 half depths matches the planes below: for a half depth of 50 the near
    // plane is at 5, the bounds reach from 5 to 105 and the far plane at 110 leaves some room.
    const Vector3f position = centred - right * float(rx) - up * float(ry) - forward * (1.1f * halfDepth);

    cascade.lightMatrix.SetPositionAndOrthoNormalBasis(position, right, up, forward);
    cascade.projectionNear = 0.1f * halfDepth;
    cascade.projectionFar = 2.2f * halfDepth;
    cascade.projectionMatrix.SetOrtho(-extentX * 0.5f, extentX * 0.5f, -extentY * 0.5f, extentY * 0.5f,
                                      cascade.projectionNear, cascade.projectionFar);
    // The inverse of the light matrix, looking down its -z: forward negated.
    Matrix4x4f view;
    view.SetOrthoNormalBasisInverse(right, up, -forward);
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    // The translation applies first and the rotation second, so the world turns about the light's
    // position.
    MultiplyMatrices4x4(&view, &translate, &cascade.viewMatrix);
    MultiplyMatrices4x4(&cascade.projectionMatrix, &cascade.viewMatrix, &cascade.viewProjection);
    const Matrix4x4f bias = TextureBiasMatrix();
    // The result takes world positions to 0..1 over the cascade's whole projection, with no atlas
    // cell included.
    MultiplyMatrices4x4(&bias, &cascade.viewProjection, &cascade.shadowMatrix);
    cascade.enabled = true;
}
