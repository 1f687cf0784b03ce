/*
 * Fills a set of three raw pointers with renderers allocated under kMemTerrain and releases them
 * under the same label. In between, the forwarding functions pass an edit to the renderer it
 * concerns and skip a null pointer, so a set without trees is accepted. TreeAdded can also replace
 * the tree renderer.
 */
#include "Runtime/Terrain/TerrainRendererSet.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

// The pointers are overwritten without being released, so the set must be empty on entry. When the
// terrain data does not resolve, trees is left untouched while the other two renderers are made
// regardless.
void MakeRendererSet(TerrainInstance::Renderers& set, const TerrainInstance& instance)
{
    const int owner = instance.GetGameObject() != nullptr ? instance.GetGameObject()->GetInstanceID() : 0;
    set.terrain = TOVIX_NEW(TerrainRenderer, kMemTerrain)(owner, instance.GetTerrainData(), instance.GetPosition(),
                                                         instance.GetLightmapIndex());
    set.details = TOVIX_NEW(DetailRenderer, kMemTerrain)(instance.GetTerrainData(), instance.GetPosition(),
                                                        instance.GetLightmapIndex());
    if (TerrainData* data = instance.GetTerrainData().Get())
        set.trees = TOVIX_NEW(TreeRenderer, kMemTerrain)(data->GetTreeDatabase(), instance.GetPosition(),
                                                        instance.GetLightmapIndex());
}

// Each pointer is nulled after its deletion, so that a later forwarded call finds null instead of
// a freed renderer.
void DestroyRendererSet(TerrainInstance::Renderers& set)
{
    TOVIX_DELETE(set.trees, kMemTerrain);
    set.trees = nullptr;
    TOVIX_DELETE(set.terrain, kMemTerrain);
    set.terrain = nullptr;
    if (set.details != nullptr)
        set.details->Cleanup();
    TOVIX_DELETE(set.details, kMemTerrain);
    set.details = nullptr;
}

void SetRendererSetLightmapIndex(TerrainInstance::Renderers& set, int index)
{
    if (set.terrain != nullptr)
        set.terrain->SetLightmapIndex(index);
    if (set.details != nullptr)
        set.details->SetLightmapIndex(index);
    if (set.trees != nullptr)
        set.trees->SetLightmapIndex(index);
}

void ReloadDirtyDetails(TerrainInstance::Renderers& set)
{
    if (set.details != nullptr)
        set.details->ReloadDirtyDetails();
}

void ReloadAllDetails(TerrainInstance::Renderers& set)
{
    if (set.details != nullptr)
        set.details->ReloadAllDetails();
}

void ReloadTrees(TerrainInstance::Renderers& set)
{
    if (set.trees != nullptr)
        set.trees->ReloadTrees();
}

// Call it once per tree, after the append: an existing renderer receives back() alone.
void TreeAdded(TerrainInstance::Renderers& set, const TerrainInstance& instance, bool listWasEmpty)
{
    TerrainData* data = instance.GetTerrainData().Get();
    if (data == nullptr)
        return;
    if (listWasEmpty || set.trees == nullptr)
    {
        // The new renderer gets the whole database, which already holds the added tree, so this
        // branch returns before InjectTree could pass it a second time.
        TOVIX_DELETE(set.trees, kMemTerrain);
        set.trees = TOVIX_NEW(TreeRenderer, kMemTerrain)(data->GetTreeDatabase(), instance.GetPosition(),
                                                        instance.GetLightmapIndex());
        return;
    }
    set.trees->InjectTree(data->GetTreeDatabase().GetInstances().back());
}

void TreesRemoved(TerrainInstance::Renderers& set, const Vector3f& position, float radius, int prototypeIndex)
{
    if (set.trees != nullptr)
        set.trees->RemoveTrees(position, radius, prototypeIndex);
}
