/*
 * Draws the enabled terrains for the camera being rendered and keeps the list they come from. A
 * cull runs in passes over the terrains rather than finishing one at a time: levels are chosen,
 * neighbours linked, level jumps across edges removed, and then heightmap, details and trees are
 * drawn. The passes read what earlier ones left in the renderers, so they can't be merged. Device
 * hooks walk the same list to drop and rebuild buffers when the graphics device is recreated.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
ProfilerInformation gFlushDirty("TerrainInstance.FlushDirty", kProfilerRender);
ProfilerInformation gRenderStep1("Terrain.Heightmap.RenderStep1", kProfilerRender);
ProfilerInformation gRenderStep2("Terrain.Heightmap.RenderStep2", kProfilerRender);
ProfilerInformation gRenderStep3("Terrain.Heightmap.RenderStep3", kProfilerRender);
ProfilerInformation gDetailsRender("Terrain.Details.Render", kProfilerRender);
ProfilerInformation gTreesRender("Terrain.Trees.Render", kProfilerRender);

// The instance made by InitializeClass, kept apart from the installed interface pointer so that
// CleanupClass deletes its own object even if another manager has been installed since.
TerrainManager* gInstalled = nullptr;

void UnloadTerrains()
{
    // The hooks go through the interface pointer, which CleanupClass sets to null; then there is
    // nothing to do.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->UnloadTerrainsFromGfxDevice();
}

void ReloadTerrains()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->ReloadTerrainsToGfxDevice();
}

const GfxDeviceRecreateHooks kRecreateHooks = {&UnloadTerrains, &ReloadTerrains};

// Tests one bit: with flags 5 (heightmap and details), asking for kRenderTrees gives 5 & 2 = 0, so
// trees are skipped.
bool Renders(const TerrainInstance& terrain, int flag)
{
    return (terrain.m_EditorRenderFlags & flag) != 0;
}

// The renderer of a neighbour may stand in for the terrain's edge only when
// its levels were chosen this cull (step 2 splits its nodes) and its tree has
// the same depth (node lookups across the edge assume it).
TerrainRenderer* LinkableNeighbor(TerrainInstance* neighbor, const TerrainRenderer& self,
                                  const std::vector<TerrainRenderer*>& steppedThisCull)
{
    // A null result leaves the edge open: step 2 finds nothing to split there, and the edge mask
    // treats the side as having no coarser neighbour.
    TerrainRenderer* renderer = neighbor != nullptr ? neighbor->GetTerrainRendererDontCreate() : nullptr;
    if (renderer == nullptr || renderer->GetLevelCount() != self.GetLevelCount())
        return nullptr;
    if (std::find(steppedThisCull.begin(), steppedThisCull.end(), renderer) == steppedThisCull.end())
        return nullptr;
    return renderer;
}
} // namespace

TerrainManager::~TerrainManager()
{
    m_CulledTerrains.clear();
    m_ActiveTerrains.clear();
    m_ActiveTerrain = nullptr;
}

void TerrainManager::InitializeClass()
{
    // A second call keeps the first manager and does not add the hooks twice.
    if (gInstalled != nullptr)
        return;
    gInstalled = new TerrainManager();
    SetITerrainManager(gInstalled);
    AddGfxDeviceRecreateHooks(&kRecreateHooks);
}

void TerrainManager::CleanupClass()
{
    // The hooks go first and the interface is cleared before the delete, so neither can lead to a
    // deleted manager. Without an earlier InitializeClass the delete acts on null and does
    // nothing.
    RemoveGfxDeviceRecreateHooks(&kRecreateHooks);
    if (GetITerrainManager() == gInstalled)
        SetITerrainManager(nullptr);
    delete gInstalled;
    gInstalled = nullptr;
}

NxHeightField* TerrainManager::Heightmap_GetNxHeightField(Heightmap& heightmap)
{
    return heightmap.GetNxHeightField();
}

int TerrainManager::Heightmap_GetMaterialIndex(Heightmap& heightmap)
{
    return heightmap.GetMaterialIndex();
}

Vector3f TerrainManager::Heightmap_GetSize(Heightmap& heightmap)
{
    return heightmap.GetSize();
}

// Maps the world position to 0..1 across the terrain and samples there. A terrain at x = 100 that
// is 200 wide gives u = 0.25 for x = 150; both ends, 100 and 300, still count as inside. Outside,
// or for an object that is not TerrainData, it returns false and leaves outHeight untouched.
bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition,
                                           const Vector3f& position, float& outHeight)
{
    const TerrainData* data = dynamic_cast<const TerrainData*>(object);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const float u = (position.x - terrainPosition.x) * (1.0f / size.x);
    if (u > 1.0f || u < 0.0f)
        return false;
    const float v = (position.z - terrainPosition.z) * (1.0f / size.z);
    if (v > 1.0f || v < 0.0f)
        return false;
    outHeight = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::CullAllTerrains(int cullingMask)
{
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCameraPtr() : nullptr;
    // Cleared before the camera test, so a cull without a camera leaves an empty list and not the
    // previous camera's.
    m_CulledTerrains.clear();
    if (camera == nullptr)
        return;

    std::vector<TerrainRenderer*> stepped;
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The shift is unsigned so that layer 31 still gives a valid bit. A terrain on layer 8
        // needs bit 256 in the mask.
        if (terrain == nullptr || (unsigned(cullingMask) & (1u << terrain->GetLayer())) == 0)
            continue;
        m_CulledTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        const Vector3f& cached = terrain->m_CachedPosition;
        // A NaN position never equals itself and flushes each time.
        if (!(position.x == cached.x && position.y == cached.y && position.z == cached.z))
        {
            // Renderers keep their node bounds in world space, computed from the position they
            // were made with, so a move has to drop them; GetRenderer below supplies new ones.
            terrain->m_CachedPosition = position;
            terrain->Flush();
        }
        terrain->GarbageCollectRenderers();
        {
            ProfilerScope sample(gFlushDirty, nullptr);
            // Batched data changes have to reach the renderers before levels are chosen from their
            // errors and bounds.
            terrain->FlushDirty();
        }
        ProfilerScope sample(gRenderStep1, nullptr);
        TerrainInstance::Renderers* set = terrain->GetRenderer();
        // The terrain stays in m_CulledTerrains without a renderer, which is why the later loops
        // test for null again.
        if (set == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData().Get())
            data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (Renders(*terrain, TerrainInstance::kRenderHeightmap) && set->terrain != nullptr)
        {
            // With the heightmap as the only flag, the limit is out of reach and the drawn nodes
            // use the splat materials, not the basemap.
            const float basemapDistance = terrain->m_EditorRenderFlags == TerrainInstance::kRenderHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain->m_BasemapDistance;
            set->terrain->RenderStep1(*camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError,
                                      basemapDistance);
            stepped.push_back(set->terrain);
        }
    }

    // Linking waits for the loop above because it needs the complete stepped list: a terrain may
    // border one that is stepped later. Links are set anew on each cull, nulls included, which
    // replaces those of an earlier one.
    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        if (renderer == nullptr || !Renders(*terrain, TerrainInstance::kRenderHeightmap))
            continue;
        renderer->SetNeighbors(LinkableNeighbor(terrain->GetLeftNeighbor(), *renderer, stepped),
                               LinkableNeighbor(terrain->GetTopNeighbor(), *renderer, stepped),
                               LinkableNeighbor(terrain->GetRightNeighbor(), *renderer, stepped),
                               LinkableNeighbor(terrain->GetBottomNeighbor(), *renderer, stepped));
    }

    {
        ProfilerScope sample(gRenderStep2, nullptr);
        // Step 2 can split nodes in a neighbour's tree, and step 3 reads the neighbours'
        // visibility for its edge masks, so step 2 has to finish for all terrains before one is
        // drawn.
        for (TerrainInstance* terrain : m_CulledTerrains)
        {
            TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
            if (renderer != nullptr && Renders(*terrain, TerrainInstance::kRenderHeightmap) &&
                std::find(stepped.begin(), stepped.end(), renderer) != stepped.end())
                renderer->RenderStep2();
        }
    }

    for (TerrainInstance* terrain : m_CulledTerrains)
    {
        TerrainInstance::Renderers* set = terrain->GetRenderer();
        if (set == nullptr)
            continue;
        const int layer = terrain->GetLayer();
        LightManager* lightManager = GetLightManagerPtr();
        const std::vector<Light*> lights = lightManager != nullptr ? lightManager->GetLights(1, layer) : std::vector<Light*>();
        if (Renders(*terrain, TerrainInstance::kRenderHeightmap) && set->terrain != nullptr)
        {
            ProfilerScope sample(gRenderStep3, nullptr);
            set->terrain->RenderStep3(*camera, layer, terrain->m_CastShadows, terrain->GetMaterialTemplate().Get());
        }
        // A distance of 0.001 or less switches the details off, whatever the flags say; trees
        // follow the same rule below.
        if (Renders(*terrain, TerrainInstance::kRenderDetails) && terrain->m_DrawTreesAndFoliage &&
            terrain->m_DetailObjectDistance > 0.001f && set->details != nullptr)
        {
            ProfilerScope sample(gDetailsRender, nullptr);
            set->details->Render(camera, terrain->m_DetailObjectDistance, layer, terrain->GetDetailObjectDensity(),
                                 terrain->m_CollectDetailPatches);
        }
        if (Renders(*terrain, TerrainInstance::kRenderTrees) && terrain->m_DrawTreesAndFoliage &&
            terrain->m_TreeDistance > 0.001f && set->trees != nullptr)
        {
            ProfilerScope sample(gTreesRender, nullptr);
            set->trees->Render(*camera, lights, terrain->m_TreeBillboardDistance, terrain->m_TreeDistance,
                               terrain->m_TreeCrossFadeLength, terrain->m_TreeMaximumFullLODCount, layer);
        }
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int lightmapIndex)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        if (terrain != nullptr)
            terrain->SetLightmapIndex(lightmapIndex);
}

// A terrain is listed once but becomes the active one on each call, so the last one added wins.
void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

// Takes the terrain out of the culled list as well, since GetCulledTerrains would otherwise hand
// out a pointer to a terrain that may be gone. If it was the active one, no other takes its place
// until the next AddTerrainAndSetActive.
void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    TerrainList::iterator found = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (found != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(found);
    m_CulledTerrains.remove(terrain);
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if (terrain == nullptr)
            continue;
        // A terrain holds one set per camera, and each set's heightmap renderer has buffers of its
        // own to give up. The loop walks a copy of the array, not the terrain's own.
        const std::vector<TerrainInstance::Renderers> sets = terrain->GetRenderers();
        for (const TerrainInstance::Renderers& set : sets)
            if (set.terrain != nullptr)
                set.terrain->UnloadVBOFromGfxDevice();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if (terrain == nullptr)
            continue;
        const std::vector<TerrainInstance::Renderers> sets = terrain->GetRenderers();
        for (const TerrainInstance::Renderers& set : sets)
            if (set.terrain != nullptr)
                set.terrain->ReloadVBOToGfxDevice();
    }
}

void TerrainManager::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // These are the tests that guard tree drawing in CullAllTerrains. Written as a negated
        // greater-than, the distance test also rejects NaN.
        if (terrain == nullptr || !Renders(*terrain, TerrainInstance::kRenderTrees) || !terrain->m_DrawTreesAndFoliage ||
            !(terrain->m_TreeDistance > 0.001f))
            continue;
        TerrainInstance::Renderers* set = terrain->GetRenderer();
        if (set != nullptr && set->trees != nullptr)
            set->trees->CollectTreeRenderers(nodes, bounds);
    }
}
