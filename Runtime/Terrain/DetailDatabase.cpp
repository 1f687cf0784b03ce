#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/TextureAtlas.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Terrain/MeshChannelWriter.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainTextures.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kRuntimeHideFlags = 13;
const int kAtlasMaxSize = 2048;
ProfilerInformation gBuildPatchMesh("Terrain.Details.BuildPatchMesh", kProfilerRender);

// The 8 x 8 ordered-dither thresholds, [cx mod 8][cy mod 8].
const float kDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

float Dither(int cx, int cy)
{
    return kDitherTable[(cx & 7) * 8 + (cy & 7)];
}

int Instances(int count, float density, float dither)
{
    const float n = float(count) * density + (dither - 0.5f) / 64.0f;
    return n > 0.0f ? int(n) : 0;
}

// A billboard's vertices take their corner offsets from a four-entry table:
// a prototype of more vertices has none for the rest and makes no instances.
bool HasCorners(const DetailPrototype& prototype, DetailRenderMode mode)
{
    return mode != kDetailModeBillboard || prototype.vertices.size() <= 4;
}

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    return reference.GetInstanceID() != 0 ? dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()))
                                          : nullptr;
}

void MapUVs(DetailPrototype& prototype, const Rectf& rect)
{
    for (Vector2f& uv : prototype.uvs)
        uv = Vector2f(uv.x * rect.width + rect.x, uv.y * rect.height + rect.y);
}
} // namespace

DetailDatabase::~DetailDatabase()
{
    DestroyOwnedObject(m_AtlasTexture, m_AtlasInstanceID);
}

void DetailDatabase::UpdateUsers(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(TerrainData::ChangedFlags(flags));
}

// ---- the patch grid --------------------------------------------------------

void DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    if (resolutionPerPatch <= 0)
    {
        ErrorString("The detail resolution per patch must be positive");
        return;
    }
    m_PatchCount = ClampInt(resolution / resolutionPerPatch, 0, kMaxPatchCount);
    m_PatchSamples = ClampInt(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    m_Patches.clear();
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
}

const DetailPatch* DetailDatabase::PatchAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    const size_t index = size_t(x) + size_t(y) * size_t(m_PatchCount);
    return index < m_Patches.size() ? &m_Patches[index] : nullptr;
}

bool DetailDatabase::HasCounts(const DetailPatch& patch, size_t localLayer) const
{
    return (localLayer + 1) * size_t(Samples()) * size_t(Samples()) <= patch.numberOfObjects.size();
}

bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    const DetailPatch* patch = PatchAt(x, y);
    return patch == nullptr || patch->layerIndices.empty();
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    const DetailPatch* patch = PatchAt(x, y);
    return patch != nullptr && patch->dirty;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

int DetailDatabase::AddLayerIndex(int prototypeIndex, DetailPatch& patch)
{
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
        if (patch.layerIndices[l] == prototypeIndex)
            return int(l);
    patch.layerIndices.push_back(uint8_t(prototypeIndex));
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + size_t(Samples()) * size_t(Samples()), 0);
    return int(patch.layerIndices.size()) - 1;
}

void DetailDatabase::RemoveLocalLayerIndex(int localLayer, DetailPatch& patch)
{
    const size_t cells = size_t(Samples()) * size_t(Samples());
    if (localLayer < 0 || size_t(localLayer) >= patch.layerIndices.size())
        return;
    const size_t first = size_t(localLayer) * cells;
    if (first + cells <= patch.numberOfObjects.size())
        patch.numberOfObjects.erase(patch.numberOfObjects.begin() + ptrdiff_t(first),
                                    patch.numberOfObjects.begin() + ptrdiff_t(first + cells));
    patch.layerIndices.erase(patch.layerIndices.begin() + localLayer);
}

template<class Visit>
void DetailDatabase::ForEachPatchInWindow(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const
{
    const int S = Samples(), N = m_PatchCount;
    const int x0 = ClampInt(xBase / S, 0, N - 1), x1 = ClampInt((xBase + totalWidth) / S, 0, N - 1);
    const int y0 = ClampInt(yBase / S, 0, N - 1), y1 = ClampInt((yBase + totalHeight) / S, 0, N - 1);
    for (int i = y0; i <= y1; ++i)
    {
        const int rowStart = ClampInt(yBase - i * S, 0, S - 1), rowEnd = ClampInt(yBase + totalHeight - i * S, 0, S);
        if (rowStart >= rowEnd)
            continue;
        for (int j = x0; j <= x1; ++j)
        {
            const int colStart = ClampInt(xBase - j * S, 0, S - 1), colEnd = ClampInt(xBase + totalWidth - j * S, 0, S);
            if (colStart >= colEnd || PatchAt(j, i) == nullptr)
                continue;
            visit(j, i, colStart, colEnd, rowStart, rowEnd);
        }
    }
}

int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    std::vector<int> used(m_DetailPrototypes.size(), 0);
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int, int, int, int) {
        for (uint8_t prototype : m_Patches[size_t(j + i * m_PatchCount)].layerIndices)
            if (IsUsableLayer(prototype)) // a shortened list leaves stale layers: not reported
                used[prototype] = 1;
    });
    int count = 0;
    for (size_t k = 0; k < used.size(); ++k)
        if (used[k] != 0)
        {
            if (out != nullptr)
                out[count] = int(k);
            ++count;
        }
    return count;
}

void DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = Samples();
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int c0, int c1, int r0, int r1) {
        const DetailPatch& patch = m_Patches[size_t(j + i * m_PatchCount)];
        for (size_t l = 0; l < patch.layerIndices.size(); ++l)
        {
            if (patch.layerIndices[l] != prototypeIndex || !HasCounts(patch, l))
                continue;
            const uint8_t* counts = patch.numberOfObjects.data() + l * size_t(S) * size_t(S);
            for (int cy = r0; cy < r1; ++cy)
                for (int cx = c0; cx < c1; ++cx)
                {
                    const int x = j * S + cx - xBase, y = i * S + cy - yBase;
                    if (x >= 0 && x < totalWidth && y >= 0 && y < totalHeight)
                        out[size_t(y) * size_t(totalWidth) + size_t(x)] = counts[cy * S + cx];
                }
        }
    });
}

void DetailDatabase::SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int prototypeIndex, const int* values)
{
    if (prototypeIndex < 0 || prototypeIndex >= int(m_DetailPrototypes.size()) || prototypeIndex > 255)
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = Samples();
    ForEachPatchInWindow(xBase, yBase, totalWidth, totalHeight, [&](int j, int i, int c0, int c1, int r0, int r1) {
        DetailPatch& patch = m_Patches[size_t(j + i * m_PatchCount)];
        // Counts that disagree with the layers are made whole before writing.
        patch.numberOfObjects.resize(patch.layerIndices.size() * size_t(S) * size_t(S), 0);
        const int layer = AddLayerIndex(prototypeIndex, patch);
        uint8_t* counts = patch.numberOfObjects.data() + size_t(layer) * size_t(S) * size_t(S);
        for (int cy = r0; cy < r1; ++cy)
            for (int cx = c0; cx < c1; ++cx)
            {
                const int x = j * S + cx - xBase, y = i * S + cy - yBase;
                if (x < 0 || x >= totalWidth || y < 0 || y >= totalHeight)
                    continue;
                const uint8_t value = uint8_t(ClampInt(values[size_t(y) * size_t(totalWidth) + size_t(x)], 0, 255));
                if (value != counts[cy * S + cx])
                {
                    counts[cy * S + cx] = value;
                    patch.dirty = true;
                }
            }
        int sum = 0;
        for (int k = 0; k < S * S; ++k)
            sum += counts[k];
        if (sum == 0)
            RemoveLocalLayerIndex(layer, patch);
    });
    UpdateUsers(TerrainData::kReloadDirtyDetails);
    ResetDirtyDetails();
}

// ---- prototypes and the atlas ----------------------------------------------

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_IsPrototypesDirty)
        RefreshPrototypes();
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    // Layers of prototypes past the new list would be read past it: they go.
    for (DetailPatch& patch : m_Patches)
        for (size_t l = patch.layerIndices.size(); l-- > 0;)
            if (!IsUsableLayer(patch.layerIndices[l]))
                RemoveLocalLayerIndex(int(l), patch);
    RefreshPrototypes();
    UpdateUsers(TerrainData::kFlushAll);
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}

void DetailDatabase::CleanupPrototype(DetailPrototype& prototype, const char*)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

void DetailDatabase::RefreshPrototypesStep1(Texture2D** textures)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        textures[i] = nullptr;
        if (prototype.usePrototypeMesh != 0)
        {
            Tovix::GameObject* go = prototype.prototype.Get();
            Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
            Tovix::Material* material =
                renderer != nullptr && renderer->GetMaterialCount() == 1 ? renderer->GetMaterial(0).Get() : nullptr;
            MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
            Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
            if (material == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0 ||
                (mesh->GetAvailableChannels() & (1u << kShaderChannelTexCoord0)) == 0)
            {
                CleanupPrototype(prototype, "Missing prototype");
                continue;
            }
            const uint32_t count = mesh->GetVertexCount();
            const uint32_t channels = mesh->GetAvailableChannels();
            prototype.vertices.resize(count);
            mesh->ExtractVertexArray(prototype.vertices.data());
            prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
            if ((channels & (1u << kShaderChannelColor)) != 0)
                mesh->ExtractColorArray(prototype.colors.data());
            prototype.normals.assign(count, Vector3f(0, 1, 0));
            if ((channels & (1u << kShaderChannelNormal)) != 0)
                mesh->ExtractNormalArray(prototype.normals.data());
            prototype.uvs.resize(count);
            mesh->ExtractUvArray(0, prototype.uvs.data());
            std::vector<uint32_t> triangles;
            mesh->GetTriangles(triangles);
            if (triangles.empty())
            {
                CleanupPrototype(prototype, "No triangles available ");
                continue;
            }
            prototype.triangles.assign(triangles.begin(), triangles.end());
            textures[i] = dynamic_cast<Texture2D*>(material->GetTexture(Tessaline::MakeFastPropertyName("_MainTex")));
            continue;
        }
        if (Texture2D* texture = prototype.prototypeTexture.Get())
        {
            prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
            prototype.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
            prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
            prototype.triangles = {0, 1, 2, 2, 3, 0};
            textures[i] = texture;
            continue;
        }
        CleanupPrototype(prototype, "Missing prototype");
    }
}

void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    std::vector<Texture2D*> textures(count, nullptr);
    RefreshPrototypesStep1(textures.data());
    if (m_AtlasTexture != nullptr && m_AtlasPackedOnLoadingThread)
    {
        // Packed on the loading thread: adopt it; its rectangles follow the preload list.
        m_AtlasPackedOnLoadingThread = false;
        SetTerrainTextureClamped(*m_AtlasTexture);
        for (size_t i = 0; i < count; ++i)
            MapUVs(m_DetailPrototypes[i], i < m_AtlasUVRects.size() ? m_AtlasUVRects[i] : Rectf(0, 0, 0, 0));
        m_AtlasTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_IsPrototypesDirty = false;
        return;
    }
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetHideFlags(kRuntimeHideFlags);
        m_AtlasTexture->InitTexture(2, 2, kTexFormatARGB32, 1, 1);
        SetTerrainTextureClamped(*m_AtlasTexture);
    }
    bool anySRGB = false;
    for (Texture2D* texture : textures)
        anySRGB = anySRGB || (texture != nullptr && texture->GetStoredColorSpace() != 0);
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace(anySRGB ? 1 : 0));
    std::vector<Rectf> rects(count, Rectf(0, 0, 0, 0));
    if (count > 0 && !PackTextureAtlasSimple(m_AtlasTexture, kAtlasMaxSize, int(count), textures.data(), rects.data(), 0,
                                             true, false))
        std::fill(rects.begin(), rects.end(), Rectf(0, 0, 0, 0)); // a failed pack maps everything to nothing
    for (size_t i = 0; i < count; ++i)
        MapUVs(m_DetailPrototypes[i], textures[i] != nullptr ? rects[i] : Rectf(0, 0, 0, 0));
    m_IsPrototypesDirty = false;
}

void DetailDatabase::GenerateTextureAtlasThreaded()
{
    if (m_PreloadTextureAtlasData.empty() || m_AtlasTexture != nullptr)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = ResolveTexture(reference);
        if (texture == nullptr)
            return; // the main thread packs instead
        textures.push_back(texture);
    }
    m_AtlasTexture = static_cast<Texture2D*>(
        Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectFromNonMainThread));
    m_AtlasInstanceID = m_AtlasTexture->GetInstanceID();
    m_AtlasTexture->SetHideFlags(kRuntimeHideFlags);
    m_AtlasPackedOnLoadingThread = true;
    m_AtlasTexture->Reset();
    m_AtlasTexture->AwakeFromLoadThreaded();
    m_AtlasUVRects.assign(textures.size(), Rectf(0, 0, 0, 0));
    bool anySRGB = false;
    for (Texture2D* texture : textures)
        anySRGB = anySRGB || texture->GetStoredColorSpace() != 0;
    m_AtlasTexture->SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace(anySRGB ? 1 : 0));
    PackTextureAtlasSimple(m_AtlasTexture, kAtlasMaxSize, int(textures.size()), textures.data(), m_AtlasUVRects.data(), 0,
                           false, false);
}

// ---- patch meshes ----------------------------------------------------------

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density,
                                                   int* vertexCount, int* indexCount) const
{
    *vertexCount = 0;
    *indexCount = 0;
    const int S = Samples();
    const size_t cells = size_t(S) * size_t(S);
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        if (!IsUsableLayer(patch.layerIndices[l]) || !HasCounts(patch, l))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[l]];
        if (prototype.renderMode != mode || prototype.vertices.empty() || !HasCorners(prototype, mode))
            continue;
        const uint8_t* counts = patch.numberOfObjects.data() + l * cells;
        unsigned sum = 0;
        for (int cy = 0; cy < S; ++cy)
            for (int cx = 0; cx < S; ++cx)
                if (counts[cy * S + cx] != 0)
                    sum += unsigned(Instances(counts[cy * S + cx], density, Dither(cx, cy)));
        const unsigned P = unsigned(prototype.vertices.size());
        const unsigned n = std::min((unsigned(kMaxDetailPatchVertices) - unsigned(*vertexCount)) / P, sum);
        *indexCount += int(n * prototype.triangles.size());
        *vertexCount += int(n * P);
    }
}

Mesh* DetailDatabase::BuildMesh(int x, int y, const Vector3f& terrainSize, int lightmapIndex, DetailRenderMode mode,
                                float density)
{
    ProfilerScope sample(gBuildPatchMesh, nullptr);
    const DetailPatch* patch = PatchAt(x, y);
    if (patch == nullptr)
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(*patch, mode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(kRuntimeHideFlags);
    GenerateMesh(*mesh, x, y, terrainSize, lightmapIndex, mode, density, vertexCount, indexCount);
    return mesh;
}

namespace
{
// The heightmap's heights and sample normals under one patch (with the ring
// around it that interpolation reads), worked out once per mesh. A patch over
// more samples than is worth a table reads the heightmap itself.
class PatchSamples
{
public:
    PatchSamples(const Heightmap& map, float uMin, float uMax, float vMin, float vMax) : m_Map(map)
    {
        const int W = map.GetWidth(), H = map.GetHeight();
        m_X0 = int(float(W - 1) * uMin) - 1;
        m_Z0 = int(float(H - 1) * vMin) - 1;
        m_Width = int(float(W - 1) * uMax) + 3 - m_X0;
        m_Height = int(float(H - 1) * vMax) + 3 - m_Z0;
        m_SpanX = float(W - 1);
        m_SpanZ = float(H - 1);
        if (W <= 0 || H <= 0 || size_t(m_Width) * size_t(m_Height) > kMaxSamples)
        {
            m_Width = m_Height = 0;
            return;
        }
        m_Heights.resize(size_t(m_Width) * size_t(m_Height));
        m_Normals.resize(m_Heights.size());
        for (int k = 0; k < m_Height; ++k)
            for (int i = 0; i < m_Width; ++i)
            {
                // The heightmap clamps samples past its border: so does the table.
                m_Heights[size_t(k) * size_t(m_Width) + size_t(i)] = map.GetHeight(m_X0 + i, m_Z0 + k);
                m_Normals[size_t(k) * size_t(m_Width) + size_t(i)] = map.CalculateNormalSobel(m_X0 + i, m_Z0 + k);
            }
    }

    // Heightmap::GetInterpolatedHeight and GetInterpolatedNormal (the same
    // steps) at one point, over the table; the cell found once for both.
    void InterpolatedHeightAndNormal(float u, float v, float& height, Vector3f& normal) const
    {
        if (m_Width == 0)
        {
            height = m_Map.GetInterpolatedHeight(u, v);
            normal = m_Map.GetInterpolatedNormal(u, v);
            return;
        }
        float tx, tz;
        const size_t at = Locate(u, v, tx, tz);
        height = HeightAt(at, tx, tz);
        normal = NormalAt(at, tx, tz);
    }

private:
    static constexpr size_t kMaxSamples = 1u << 16;

    float HeightAt(size_t at, float tx, float tz) const
    {
        const float h00 = m_Heights[at];
        const float h10 = m_Heights[at + 1];
        const float h01 = m_Heights[at + size_t(m_Width)];
        const float h11 = m_Heights[at + size_t(m_Width) + 1];
        if (tz < tx)
            return h00 + tx * (h10 - h00) + tz * (h11 - h10);
        return h00 + tz * (h01 - h00) + tx * (h11 - h01);
    }

    Vector3f NormalAt(size_t at, float tx, float tz) const
    {
        const Vector3f* n = m_Normals.data() + at;
        const Vector3f a = n[0] * (1.0f - tx) + n[1] * tx;
        const Vector3f b = n[m_Width] * (1.0f - tx) + n[m_Width + 1] * tx;
        return Normalize(a * (1.0f - tz) + b * tz);
    }

    // The heightmap cell under (u, v), as the heightmap finds it: the table
    // index of its first corner (kept inside the table whatever the rounding)
    // and the position inside it.
    size_t Locate(float u, float v, float& tx, float& tz) const
    {
        const float fx = m_SpanX * u;
        const float fz = m_SpanZ * v;
        const int x0 = int(fx);
        const int z0 = int(fz);
        tx = fx - float(x0);
        tz = fz - float(z0);
        const int i = std::clamp(x0 - m_X0, 0, m_Width - 2);
        const int k = std::clamp(z0 - m_Z0, 0, m_Height - 2);
        return size_t(k) * size_t(m_Width) + size_t(i);
    }

    const Heightmap& m_Map;
    int m_X0 = 0, m_Z0 = 0, m_Width = 0, m_Height = 0;
    float m_SpanX = 0.0f, m_SpanZ = 0.0f; // the heightmap's sample counts less one
    std::vector<float> m_Heights;
    std::vector<Vector3f> m_Normals;
};

// The transform of a turn about the vertical (quaternion (0, sine, 0, cosine)
// of the half angle), a scale and a translation: the terms of the full
// rotation-scale-translation matrix that are not zero, in its own order of
// operations.
struct YawScaleTranslation
{
    float m00, m02, m20, m22, sy;
    Vector3f t;

    YawScaleTranslation(const Vector3f& position, float sine, float cosine, const Vector3f& scale) : t(position)
    {
        const float y2 = sine * 2.0f;
        const float yy = sine * y2, wy = cosine * y2;
        m00 = (1.0f - yy) * scale.x;
        m02 = wy * scale.z;
        m20 = (0.0f - wy) * scale.x;
        m22 = (1.0f - yy) * scale.z;
        sy = scale.y;
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m00 * v.x + m02 * v.z + t.x, sy * v.y + t.y, m20 * v.x + m22 * v.z + t.z);
    }
};

} // namespace

void DetailDatabase::GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int, DetailRenderMode mode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch* found = PatchAt(x, y);
    if (found == nullptr)
        return;
    const DetailPatch& patch = *found;
    const bool billboard = mode == kDetailModeBillboard;
    const bool grassMesh = mode == kDetailModeGrassMesh;
    vertexCount = std::max(vertexCount, 0);
    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    // The vertices are written in place, in the default layout (float
    // channels, 32-bit colours).
    mesh.Clear(true);
    ResizeVerticesForWriting(mesh, uint32_t(vertexCount), channels);
    const DetailVertexWriter out(mesh, billboard);
    std::vector<uint16_t> indices(size_t(std::max(indexCount, 0)));
    uint16_t* const indexOut = indices.data();
    int V = 0, I = 0;
    float maxHeight = 0.0f, maxHalfWidth = 0.0f;
    // The box in locals, not a MinMaxAABB in memory that every vertex store might alias.
    Vector3f boxMin = Vector3f::infinityVec, boxMax = -Vector3f::infinityVec;
    const int S = Samples(), N = m_PatchCount;
    const float cellSize = 1.0f / float(N * S);
    const float patchU = float(x) / float(N), patchW = float(y) / float(N);
    const size_t cells = size_t(S) * size_t(S);
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const PatchSamples samples(m_Owner->GetHeightmap(), patchU, float(x + 1) / float(N), patchW, float(y + 1) / float(N));
    // A local generator: the vertex bytes written below could alias a member.
    Rand random = m_Random;
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        if (!IsUsableLayer(patch.layerIndices[l]) || !HasCounts(patch, l))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[l]];
        if (prototype.renderMode != mode || prototype.vertices.empty())
            continue;
        const int P = int(prototype.vertices.size());
        const int Q = int(prototype.triangles.size());
        if (!HasCorners(prototype, mode))
            continue;
        // What every copy of the prototype shares, in locals for the same reason.
        std::vector<Vector3f> ownVertices(prototype.vertices);
        std::vector<Vector2f> ownUVs(size_t(P), Vector2f(0, 0));
        std::vector<ColorRGBA32> ownColors(size_t(P), ColorRGBA32(255, 255, 255, 255));
        std::vector<Vector3f> ownNormals(size_t(P), Vector3f(0, 1, 0)); // quads have none of their own: they face up
        std::vector<uint16_t> ownTriangles(static_cast<size_t>(Q));
        for (int i = 0; i < P; ++i)
        {
            if (i < int(prototype.uvs.size()))
                ownUVs[size_t(i)] = prototype.uvs[size_t(i)];
            if (i < int(prototype.colors.size()))
                ownColors[size_t(i)] = prototype.colors[size_t(i)];
            if (i < int(prototype.normals.size()))
                ownNormals[size_t(i)] = prototype.normals[size_t(i)];
        }
        for (int q = 0; q < Q; ++q)
            ownTriangles[size_t(q)] = uint16_t(prototype.triangles[size_t(q)]);
        const float noiseSpread = prototype.noiseSpread;
        const ColorRGBAf hc = prototype.healthyColor;
        const ColorRGBAf dc = prototype.dryColor;
        const float minWidth = prototype.minWidth, widthRange = prototype.maxWidth - prototype.minWidth;
        const float minHeight = prototype.minHeight, heightRange = prototype.maxHeight - prototype.minHeight;
        const uint8_t* counts = patch.numberOfObjects.data() + l * cells;
        for (int cy = 0; cy < S; ++cy)
            for (int cx = 0; cx < S; ++cx)
            {
                const int v = counts[cy * S + cx];
                if (v == 0)
                    continue;
                random.SetSeed(uint32_t((x * N + y) * 1013 + (int(l) * S + cy) * S + cx));
                const int b = (kMaxDetailPatchVertices - V) / P;
                const int n = Instances(std::min(b, v), density, Dither(cx, cy));
                const float cellU = float(cx) / float(N * S) + patchU;
                const float cellW = float(cy) / float(N * S) + patchW;
                for (int k = 0; k < n; ++k)
                {
                    // Never past what was counted: counting and placing round differently near the cap.
                    if (V + P > vertexCount || I + Q > indexCount)
                        break;
                    const float u = random.GetFloat() * cellSize + cellU;
                    const float w = random.GetFloat() * cellSize + cellW;
                    float rootHeight;
                    Vector3f terrainNormal;
                    samples.InterpolatedHeightAndNormal(u, w, rootHeight, terrainNormal);
                    const Vector3f root(terrainSize.x * u, rootHeight, terrainSize.z * w);
                    const float t = (PerlinNoise::Noise(root.x * noiseSpread, root.z * noiseSpread) + 0.69f) / 1.483f;
                    auto byte = [t](float healthy, float dry) {
                        return uint32_t(std::clamp(healthy * t + dry * (1.0f - t), 0.0f, 1.0f) * 255.0f + 0.5f);
                    };
                    // One more than each instance byte, for the byte products below.
                    const uint32_t tr = byte(hc.r, dc.r) + 1, tg = byte(hc.g, dc.g) + 1, tb = byte(hc.b, dc.b) + 1,
                                   ta = byte(hc.a, dc.a) + 1;
                    const float width = minWidth + widthRange * t;
                    const float height = minHeight + heightRange * t;
                    Quaternionf rotation(0, 0, 0, 1);
                    if (!billboard)
                    {
                        const float angle = random.GetFloat() * 2.0f * 3.14159265f;
                        rotation = Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
                    }
                    const YawScaleTranslation transform(root, rotation.y, rotation.w, Vector3f(width, height, width));
                    const float halfWidth = width * 0.5f;
                    const Vector2f corners[4] = {Vector2f(-halfWidth, 0), Vector2f(-halfWidth, height),
                                                 Vector2f(halfWidth, height), Vector2f(halfWidth, 0)};
                    const Vector2f uv1(u, w);
                    for (int i = 0; i < P; ++i)
                    {
                        const ColorRGBA32 p = ownColors[size_t(i)];
                        const uint32_t r = (p.r * tr) >> 8, g = (p.g * tg) >> 8, bl = (p.b * tb) >> 8, a = (p.a * ta) >> 8;
                        const uint32_t color = swizzle ? (bl | (g << 8) | (r << 16) | (a << 24)) : (r | (g << 8) | (bl << 16) | (a << 24));
                        Vector3f position, normal;
                        Vector4f tangent(0, 0, 0, 0);
                        if (billboard)
                        {
                            position = root;
                            tangent = Vector4f(corners[i].x, corners[i].y, 0, 0);
                            normal = terrainNormal;
                        }
                        else
                        {
                            position = transform.MultiplyPoint3(ownVertices[size_t(i)]);
                            normal = grassMesh ? terrainNormal : RotateVectorByQuat(rotation, ownNormals[size_t(i)]);
                        }
                        boxMin = min(boxMin, position);
                        boxMax = max(boxMax, position);
                        out.Put(size_t(V + i), position, normal, color, ownUVs[size_t(i)], uv1, billboard ? &tangent : nullptr);
                    }
                    if (billboard)
                    {
                        maxHeight = std::max(maxHeight, height);
                        maxHalfWidth = std::max(maxHalfWidth, halfWidth);
                    }
                    for (int q = 0; q < Q; ++q)
                        indexOut[I + q] = uint16_t(ownTriangles[size_t(q)] + V);
                    V += P;
                    I += Q;
                }
            }
    }
    m_Random = random;
    mesh.SetVertexColorsSwizzled(swizzle);
    if (V < vertexCount)
        ResizeVerticesForWriting(mesh, uint32_t(V), channels);
    // Every vertex is in a triangle: the mesh's and its one sub-mesh's range
    // and bounds are all the vertices'.
    const AABB vertexBounds = V > 0 ? MinMaxToAABB(MinMaxAABB(boxMin, boxMax)) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    mesh.SetBounds(vertexBounds);
    mesh.SetIndicesComplex(indices.data(), uint32_t(I), 0, kPrimitiveTriangles,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
    if (billboard)
    {
        AABB bounds = vertexBounds;
        const float m = std::max(maxHeight, maxHalfWidth);
        bounds.GetExtent().x += m;
        bounds.GetExtent().z += m;
        bounds.GetCenter().y += maxHeight * 0.5f;
        bounds.GetExtent().y += maxHeight * 0.5f;
        mesh.SetBounds(bounds);
    }
}
