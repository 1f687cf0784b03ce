/*
 * Turns one terrain's detail patches into meshes, caches them per render mode and submits the ones
 * in view to a camera. Render drives the work: it finds the window of patches around the camera,
 * has GrabCachedPatch build or fetch each entry, marks the entries that pass the distance and
 * frustum tests, then submits the marked ones. Entries are stamped with m_RenderCount, and a
 * collecting Render drops those whose stamp is old. The reload methods discard meshes so that a
 * later Render builds them again.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const int kRuntimeHideFlags = 13;
// Indexed by render mode, so the order here has to follow the values of DetailRenderMode.
const char* const kDetailShaders[kDetailRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

int Name(const char* text)
{
    return Tessaline::MakeFastPropertyName(text).index;
}

// Returns zero for a vector too short to divide by, so degenerate camera axes do not turn into NaN
// or infinity.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > Vector3f::epsilon ? v / length : Vector3f(0, 0, 0);
}
} // namespace

// Materials are created here and nowhere else in the class. The lightmap index is narrowed to 8
// bits, so -1 is kept as 255. The terrain size stays zero until the first Render reads it from the
// heightmap.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Database(terrainData), m_TerrainSize(0, 0, 0), m_LightmapIndex(uint8_t(lightmapIndex)), m_Position(position)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    // Collects failures over all modes, so several missing shaders give one error message after
    // the loop.
    bool replaced = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShader(kDetailShaders[mode]) : nullptr;
        if (shader == nullptr)
        {
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
            replaced = true;
        }
        // Neither the detail shader nor "Diffuse": no material, that mode draws nothing.
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Tovix::Material::CreateMaterial(*shader, kRuntimeHideFlags);
        m_Materials[mode]->SetFloat(Tessaline::MakeFastPropertyName("_Cutoff"), 0.375f);
    }
    if (replaced)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                    "Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
}

void DetailRenderer::DestroyEntry(DetailPatchRender& entry)
{
    DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
}

// Releases the materials as well as the meshes. Nothing recreates the materials afterwards, unlike
// the reload methods, which leave them in place.
void DetailRenderer::Cleanup()
{
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        DestroySingleObject(m_Materials[mode]);
        m_Materials[mode] = nullptr;
        for (auto& [key, entry] : m_PatchCache[mode])
            DestroyEntry(entry);
        m_PatchCache[mode].clear();
    }
}

void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_PatchCache)
    {
        for (auto& [key, entry] : cache)
            DestroyEntry(entry);
        cache.clear();
    }
}

// Drops only entries whose patch is dirty or no longer inside the grid, and keeps the rest.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_Database.Get();
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    for (PatchCache& cache : m_PatchCache)
        for (PatchCache::iterator it = cache.begin(); it != cache.end();)
        {
            const DetailPatchRender& entry = it->second;
            // Tested before IsPatchDirty, so a patch index left over from a larger grid is never
            // passed to the database.
            const bool inGrid = entry.patchX < details.GetPatchCount() && entry.patchY < details.GetPatchCount();
            if (!inGrid || details.IsPatchDirty(entry.patchX, entry.patchY))
            {
                DestroyEntry(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

// Returns the entry for a patch, building its mesh on first use. Density and lightmap index matter
// only for that build: a cached entry comes back unchanged until it is dropped. The reference
// stays valid while other entries are added, but not once this one is erased.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, int lightmapIndex, DetailRenderMode mode, float density)
{
    TerrainData* data = m_Database.Get();
    const int patchCount = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    // Row-major key: with 16 patches per side, x = 3 and y = 2 give 3 + 2 * 16 = 35. The lookup
    // inserts a blank entry when none exists.
    DetailPatchRender& entry = m_PatchCache[mode][uint32_t(x + y * patchCount)];
    if (!entry.inited && data != nullptr)
    {
        entry.mesh = data->GetDetailDatabase().BuildMesh(x, y, m_TerrainSize, lightmapIndex, mode, density);
        entry.isMeshNull = entry.mesh == nullptr;
        entry.patchX = x;
        entry.patchY = y;
        // Set even when the build gave no mesh, so a patch without one is not rebuilt on each
        // call.
        entry.inited = true;
    }
    entry.lastUsed = m_RenderCount;
    return entry;
}

namespace
{
// A patch index into [0, N - 1], clamped before it becomes an int, so a far
// camera or a huge (even infinite) distance never overflows; NaN takes the
// first patch.
int ClampToGrid(double index, int N)
{
    // The negated comparison is what catches NaN, since any comparison with NaN is false. With N =
    // 16, -3 gives 0, 7 gives 7 and 20 gives 15.
    return !(index > 0.0) ? 0 : (index > double(N - 1) ? N - 1 : int(index));
}

// Converts with limits, because casting an out-of-range double to int is undefined. NaN ends up as
// INT_MIN.
int SaturatedInt(double value)
{
    return !(value > double(INT_MIN)) ? INT_MIN : (value < double(INT_MAX) ? int(value) : INT_MAX);
}
} // namespace

// With N = 16, a side of 1600, the camera at 330 and a distance of 250, cx is floor(3.3 + 0.5) = 3
// and rx is ceil(2.5) = 3, so the columns run from -1, clamped to 0, up to 7.
DetailRenderer::Window DetailRenderer::PatchWindow(const Vector3f& rel, const Vector3f& size, int N, float distance)
{
    Window w;
    const double cx = std::floor(rel.x * float(N) / size.x + 0.5f);
    const double cz = std::floor(rel.z * float(N) / size.z + 0.5f);
    const double rx = std::ceil(distance * float(N) / size.x);
    const double rz = std::ceil(distance * float(N) / size.z);
    w.cx = SaturatedInt(cx);
    w.cz = SaturatedInt(cz);
    // The extra patch makes up for rounding the centre. A camera at 3.5 patches with a reach of 3
    // rounds to 4, and 4 - 3 = 1 would miss patch 0, which the reach still touches.
    w.xMin = ClampToGrid(cx - (rx + 1), N);
    w.xMax = ClampToGrid(cx + (rx + 1), N);
    w.zMin = ClampToGrid(cz - (rz + 1), N);
    w.zMax = ClampToGrid(cz + (rz + 1), N);
    return w;
}

void DetailRenderer::Render(Camera* camera, float detailDistance, int layer, float density, bool collectDetailPatches)
{
    // NaN fails the comparison and becomes 0, like a negative density.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    TerrainData* data = m_Database.Get();
    if (data == nullptr || camera == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    if (IsWorldPlaying())
        if (const TimeManager* time = GetTimeManagerPtr())
            m_WaveTime += time->GetDeltaTime() * details.GetWavingGrassStrength() * 0.05f;
    // The guard of the one value the renderer integrates: a wave time that
    // is no longer finite starts again at 0, with one warning.
    if (!std::isfinite(m_WaveTime))
    {
        m_WaveTime = 0.0f;
        if (!m_WarnedNonFiniteWave)
            DebugStringToFile("Terrain details: the grass wave time became NaN or infinite and starts again", 0, __FILE__, __LINE__,
                              kLogModeWarning, data->GetInstanceID());
        m_WarnedNonFiniteWave = true;
    }
    // Advanced before any patch is grabbed, so entries touched in this call carry a newer stamp
    // than the others.
    ++m_RenderCount;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int N = details.GetPatchCount();
    if (N <= 0)
        return;
    // Runs before the atlas texture is read below, so the materials receive the texture as it
    // stands after the update.
    details.UpdateDetailPrototypesIfDirty();
    for (Tovix::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(Tessaline::MakeFastPropertyName("_MainTex")))
            material->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), details.GetAtlasTexture());

    Transform& cameraTransform = camera->GetGameObject().GetTransform();
    // Camera position relative to the terrain origin, the same space as the mesh bounds.
    const Vector3f rel = cameraTransform.GetPosition() - m_Position;
    const Window window = PatchWindow(rel, m_TerrainSize, N, detailDistance);
    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    const float maxDistSqr = detailDistance * detailDistance;
    bool takesPart[kDetailRenderModeCount] = {true, true, true};
    takesPart[kDetailModeBillboard] = m_Materials[kDetailModeBillboard] != nullptr &&
                                      m_Materials[kDetailModeBillboard]->GetShader()->IsSupported();

    auto visit = [&](int x, int z, bool inWindow) {
        if (details.IsPatchEmpty(x, z))
            return;
        for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        {
            if (!takesPart[mode])
                continue;
            // Grabbed before the window test, so a patch outside the window is also built and
            // stamped when the whole grid is visited.
            DetailPatchRender& entry = GrabCachedPatch(x, z, m_LightmapIndex, DetailRenderMode(mode), density);
            if (!inWindow || entry.mesh == nullptr)
            {
                entry.isCulledVisible = false;
                continue;
            }
            const AABB bounds = entry.mesh->GetBounds();
            AABB world = bounds;
            world.GetCenter() += m_Position;
            // Distance uses terrain-relative bounds, while the frustum planes need the box moved
            // into world space. The limit is inclusive: at a distance of 80, a box whose squared
            // distance is exactly 6400 still passes.
            entry.isCulledVisible = CalculateSqrDistance(rel, bounds) <= maxDistSqr && IntersectAABBFrustumFull(world, planes);
        }
    };
    // When collecting, patches outside the window are left unstamped so they can be dropped below.
    // Otherwise nothing is dropped, and the whole grid is walked to clear the visible flag outside
    // the window.
    if (collectDetailPatches)
    {
        for (int z = window.zMin; z <= window.zMax; ++z)
            for (int x = window.xMin; x <= window.xMax; ++x)
                visit(x, z, true);
    }
    else
        for (int z = 0; z < N; ++z)
            for (int x = 0; x < N; ++x)
                visit(x, z, x >= window.xMin && x <= window.xMax && z >= window.zMin && z <= window.zMax);

    // Removing the camera-space z projects world up onto the view plane, which keeps billboards
    // upright on screen. Looking straight up or down leaves nothing of it, and both up and right
    // become zero.
    Vector3f up0 = cameraTransform.InverseTransformDirection(Vector3f(0, 1, 0));
    up0.z = 0.0f;
    const Vector3f up = NormalizedOrZero(cameraTransform.TransformDirection(up0));
    // This is the camera's local -Z. For an unrotated camera, the cross product of (0, 0, -1) and
    // (0, 1, 0) gives (1, 0, 0), so right points along +X.
    const Vector3f forward = cameraTransform.TransformDirection(Vector3f(0, 0, -1));
    const Vector3f right = NormalizedOrZero(Cross(forward, up));
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);

    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        MaterialPropertyBlock block;
        block.AddPropertyFloat(Name("_maxDistanceSqr"), maxDistSqr);
        block.AddPropertyVector(Name("_CameraPosition"), Vector4f(rel.x, rel.y, rel.z, 1.0f / maxDistSqr));
        // Vertex-lit details get a wave amount of 0; the other modes use the database's amount.
        block.AddPropertyVector(Name("_WaveAndDistance"),
                                Vector4f(m_WaveTime, details.GetWavingGrassSpeed() * 0.4f,
                                         mode == kDetailModeVertexLit ? 0.0f : details.GetWavingGrassAmount() * 6.0f,
                                         maxDistSqr));
        block.AddPropertyColor(Name("_WavingTint"), details.GetWavingGrassTint());
        block.AddPropertyVector(Name("_CameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(Name("_CameraUp"), Vector4f(up.x, up.y, up.z, 0.0f));
        for (auto& [key, entry] : m_PatchCache[mode])
        {
            if (!entry.isCulledVisible || entry.mesh == nullptr)
                continue;
            BaseRenderer* drawn = AddMeshIntermediateRenderer(matrix, entry.mesh, PPtr<Tovix::Material>(m_Materials[mode]),
                                                              layer, false, true, 0, &camera->GetIntermediateRenderers());
            // The property block exists only on IntermediateRenderer; the cast also yields null
            // when no renderer was returned.
            if (IntermediateRenderer* intermediate = dynamic_cast<IntermediateRenderer*>(drawn))
                intermediate->SetPropertyBlock(block);
            if (drawn != nullptr)
                drawn->SetLightmapIndexIntNoDirty(m_LightmapIndex);
        }
    }

    if (!collectDetailPatches)
        return;
    for (PatchCache& cache : m_PatchCache)
        for (PatchCache::iterator it = cache.begin(); it != cache.end();)
        {
            // An entry last stamped 11 is dropped when the count is 12. Its mesh is destroyed
            // first, because erasing the map node would not free the raw pointer.
            if (it->second.lastUsed < m_RenderCount)
            {
                DestroyEntry(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}
