#pragma once
// The terrain asset: the heightmap, the splat, detail and tree databases, and
// the game objects that use it. Whoever edits it calls UpdateUsers with change
// flags; every user game object then receives "OnTerrainChanged". Stored in the
// machine's byte order only (the swapping writer writes nothing). Reading may
// run on the loading thread; everything else runs on the main thread.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <set>
#include <vector>

class TerrainData : public NamedObject
{
    REGISTER_DERIVED_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ChangedFlags
    {
        kNoChange = 0,
        kHeightsChanged = 1,
        kTreeInstancesChanged = 2,
        kHeightsChangedDelayedLod = 4,
        kFlushAll = 8,
        kReloadDirtyDetails = 16,
        kDataDestroyed = 256
    };

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    void AddUser(Tovix::GameObject* user);
    void RemoveUser(Tovix::GameObject* user);
    bool HasUser(Tovix::GameObject* user) const;
    const std::set<int>& GetUsers() const { return m_Users; }
    void UpdateUsers(ChangedFlags flags);
    void SetLightmapIndexOnUsers(int lightmapIndex);

    // The terrain shaders by name (null where none is found), appended in a
    // fixed order; each missing entry of the whole list logs an error.
    void ExtractPreloadShaders(std::vector<PPtr<Object>>& shaders);

private:
    void SendToUsers(const MessageIdentifier& message, int value);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users; // game object instance IDs, 0 for none
};

template<class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase");
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase");
    transfer.Transfer(m_Heightmap, "m_Heightmap");
    if constexpr (TransferFunction::IsReading())
        m_Heightmap.ValidateLoadedData();
}
