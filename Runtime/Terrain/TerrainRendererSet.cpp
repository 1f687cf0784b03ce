#include "Runtime/Terrain/TerrainRendererSet.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Terrain/TerrainRenderer.h"

void MakeRendererSet(TerrainInstance::Renderers& set, const TerrainInstance& instance)
{
    const int owner = instance.GetGameObject() != nullptr ? instance.GetGameObject()->GetInstanceID() : 0;
    set.terrain = TOVIX_NEW(TerrainRenderer, kMemTerrain)(owner, instance.GetTerrainData(), instance.GetPosition(),
                                                         instance.GetLightmapIndex());
}

void DestroyRendererSet(TerrainInstance::Renderers& set)
{
    TOVIX_DELETE(set.terrain, kMemTerrain);
    set.terrain = nullptr;
}

void SetRendererSetLightmapIndex(TerrainInstance::Renderers& set, int index)
{
    if (set.terrain != nullptr)
        set.terrain->SetLightmapIndex(index);
}

void ReloadDirtyDetails(TerrainInstance::Renderers&) {}

void ReloadAllDetails(TerrainInstance::Renderers&) {}

void ReloadTrees(TerrainInstance::Renderers&) {}

void TreeAdded(TerrainInstance::Renderers&, const TerrainInstance&, bool) {}

void TreesRemoved(TerrainInstance::Renderers&, const Vector3f&, float, int) {}
