#pragma once
// The level's occlusion data: the loaded tome of the occlusion kit, the
// renderers its objects stand for and the portals its gates stand for. One per
// level; loading, replacing or destroying the data asks the scene to rebuild
// its static nodes and gates before the next camera render.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class OcclusionPortal;
class Renderer;

class SceneSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PPtr<Renderer>, stl_allocator<PPtr<Renderer>, kMemDynamicArrayId>> RendererList;
    typedef std::vector<PPtr<OcclusionPortal>, stl_allocator<PPtr<OcclusionPortal>, kMemDynamicArrayId>> PortalList;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // A tome is loaded from the bytes without its status checked; 0 bytes keep none.
    void SetUmbraTome(const RendererList& renderers, const PortalList& portals, const uint8_t* bytes, size_t size);
    const UmbraTomeData& GetUmbraTomeData() const { return m_UmbraTome; }
    const RendererList& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const PortalList& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    size_t GetUmbraTotalDataSize() const;
    size_t GetPortalDataSize() const;
    void InvalidatePVSOnScene();
    void Cleanup();

private:
    template<class TransferFunction> void TransferPVSData(TransferFunction& transfer);
    // Replaces the tome by one loaded from stored bytes; rejected data leaves none.
    void ReadPVSData(const std::vector<uint8_t>& bytes);
    bool IsUsedByScene() const;

    UmbraTomeData m_UmbraTome;
    RendererList m_PVSObjectsArray;
    PortalList m_PVSPortalsArray;
};

// Null while no level has installed its settings.
SceneSettings* GetSceneSettingsPtr();
