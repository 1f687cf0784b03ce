#include "Runtime/Camera/ShadowCascades.h"

#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int NextPowerOfTwo(int value)
{
    int n = 1;
    while (n < value && n < (1 << 30))
        n <<= 1;
    return n;
}
} // namespace

int NearestShadowCascadeCount(int count)
{
    if (count <= 1)
        return 1;
    if (count >= 4)
        return 4;
    return 2;
}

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
        const int n = NextPowerOfTwo(int(float(view) * 3.8f)) >> shift;
        const int limit = std::min(bigMemory ? 4096 : 2048, maxRenderTextureSize);
        return n < 32 ? 32 : std::min(n, limit);
    }
    case kLightSpot:
    {
        const float extent = std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight);
        const int n = NextPowerOfTwo(int(2.0f * extent)) >> shift;
        const int limit = std::min(bigMemory ? 2048 : 1024, maxRenderTextureSize);
        return n < 16 ? 16 : std::min(n, limit);
    }
    case kLightPoint:
    {
        const float extent = std::max(screenRectWidth * viewWidth, screenRectHeight * viewHeight);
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
    if (cascadeCount == 1)
    {
        cell.x += 1;
        cell.y += 1;
        cell.width -= 2;
        cell.height -= 2;
    }
    return cell;
}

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
    const long long budgetKB = (long long)((double)((long long)(videoMemoryMB * 1024.0f) - usedKB) * 0.3);
    while (estimate(width, height, user) / 1024 >= budgetKB)
    {
        const bool last = width < 10 || height <= 9;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}
