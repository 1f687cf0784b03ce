#pragma once
// The terrain module's face to the engine (ITerrainManager): the list of
// enabled terrains, their culling and drawing for the camera being rendered,
// device-buffer release and rebuild, height queries for physics and
// navigation. One manager lives from the terrain data class's initialisation
// to its clean-up. Main thread, except GetInterpolatedHeight, which the
// navigation jobs call while the main thread waits.

#include "Runtime/Interfaces/ITerrainManager.h"

#include <list>

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override;

    NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) override;
    int Heightmap_GetMaterialIndex(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& outHeight) override;
    void CullAllTerrains(int cullingMask) override;
    void SetLightmapIndexOnAllTerrains(int lightmapIndex) override;
    void AddTerrainAndSetActive(TerrainInstance* terrain) override;
    void RemoveTerrain(TerrainInstance* terrain) override;
    TerrainInstance* GetActiveTerrain() const override { return m_ActiveTerrain; }
    const TerrainList& GetActiveTerrains() const override { return m_ActiveTerrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;
    void CollectTreeRenderers(std::vector<SceneNode>& outNodes, std::vector<AABB>& outBounds) const override;

    const TerrainList& GetCulledTerrains() const { return m_CulledTerrains; }

    // Creates and installs the manager; CleanupClass deletes it and installs null.
    static void InitializeClass();
    static void CleanupClass();

private:
    TerrainList m_CulledTerrains;
    TerrainList m_ActiveTerrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};
