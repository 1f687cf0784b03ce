#pragma once
// The terrain module's interface, installed at its class initialisation and
// cleared at clean-up. Null when the module is absent; main thread.

#include <list>
#include <vector>

class Heightmap;
class NxHeightField;
class Object;
class TerrainInstance;
struct Vector3f;
class AABB;
struct SceneNode;

class ITerrainManager
{
public:
    typedef std::list<TerrainInstance*> TerrainList;

    virtual ~ITerrainManager() {}
    virtual NxHeightField* Heightmap_GetNxHeightField(Heightmap& heightmap) = 0; // null when none
    virtual int Heightmap_GetMaterialIndex(Heightmap& heightmap) = 0;
    virtual Vector3f Heightmap_GetSize(Heightmap& heightmap) = 0;
    // False when no terrain lies under the position.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& outHeight) = 0;
    virtual void CullAllTerrains(int cullingMask) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int lightmapIndex) = 0;
    virtual void AddTerrainAndSetActive(TerrainInstance* terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance* terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() const = 0;
    virtual const TerrainList& GetActiveTerrains() const = 0;
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
    virtual void CollectTreeRenderers(std::vector<SceneNode>& outNodes, std::vector<AABB>& outBounds) const = 0;
};

// Null until the terrain manager installs itself; not owned.
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);
