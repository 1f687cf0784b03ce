/*
 * Builds a NavMesh object and its terrain data objects in memory, writes them to one file and
 * destroys them again. The object model has to be started before the first Object::Produce, and
 * the terrain objects have to exist before the heightmap list that points at them is set on the
 * asset.
 */
#include "Tools/NavFixture/NavFixtureAsset.h"

#include "Runtime/Misc/Player/Player.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

bool WriteNavMeshAssetFile(const std::vector<unsigned char>& setBytes, const std::vector<NavFixtureTerrain>& terrains,
                           const std::string& path, std::string& error)
{
    RuntimeInitialize();
    StartObjectModelForGameData();
    NavMesh* asset = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
    if (asset == nullptr)
    {
        error = "the NavMesh class is not registered";
        return false;
    }
    asset->Reset();
    asset->SetName("NavMesh");
    // The asset goes first and the terrains follow in input order; the local identifiers 1, 2, 3
    // promised in the header rest on this order.
    std::vector<Object*> objects = {asset};
    NavMesh::Heightmaps heightmaps;
    for (size_t i = 0; i < terrains.size(); ++i)
    {
        Object* terrainData = Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault);
        if (terrainData == nullptr)
        {
            error = "the TerrainData class is not registered";
            return false;
        }
        terrainData->Reset();
        terrainData->SetName(("Terrain " + std::to_string(i)).c_str());
        HeightmapData heightmap;
        heightmap.position = Vector3f(terrains[i].position);
        heightmap.terrainData = PPtr<Object>(terrainData);
        heightmaps.push_back(heightmap);
        objects.push_back(terrainData);
    }
    asset->SetHeightmaps(heightmaps);
    asset->SetData(setBytes.data(), setBytes.size());
    const bool written = WriteObjectListToFile(objects, path);
    // The objects are destroyed whether or not the write succeeded.
    for (Object* object : objects)
        DestroySingleObject(object);
    if (!written)
        error = "cannot write " + path;
    return written;
}
