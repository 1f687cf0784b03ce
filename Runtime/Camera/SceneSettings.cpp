/*
 * Owns the occlusion tome of a level and moves it between its stored bytes and the form the scene
 * queries. The scene holds a copy of the same tome pointer, so the paths that free a tome first
 * make the scene drop its occlusion state and then release the memory. Reading, script-side
 * replacement and destruction all follow that order. The renderer and portal lists travel beside
 * the tome as references and are stored after it.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "External/Umbra/UmbraTome.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kDeprecatedDataWarning[] = "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// Resets the whole record after the release, so a second call finds null and does nothing.
void FreeTome(UmbraTomeData& data)
{
    if (data.tome != nullptr)
        Umbra::TomeLoader::freeTome(data.tome);
    data = UmbraTomeData();
}
} // namespace

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

SceneSettings::~SceneSettings()
{
    // Asked before Cleanup, because the comparison needs the pointer that Cleanup clears. When the
    // scene runs on another tome it is left undisturbed.
    if (IsUsedByScene())
        Tovix::GetScene().CleanupPVSAndRequestRebuild();
    Cleanup();
}

void SceneSettings::InitializeClass()
{
    Tovix::Scene::InitializeClass();
}

void SceneSettings::CleanupClass()
{
    Tovix::Scene::CleanupClass();
}

bool SceneSettings::IsUsedByScene() const
{
    const Tovix::Scene* scene = Tovix::GetScenePtr();
    if (scene == nullptr || !m_UmbraTome.HasData())
        return false;
    // Identity of the pointers decides, not equal contents: two tomes loaded from the same bytes
    // count as different.
    const UmbraTomeData& used = scene->GetUmbraTome();
    return used.tome == m_UmbraTome.tome && used.reserved == m_UmbraTome.reserved;
}

void SceneSettings::ReadPVSData(const std::vector<uint8_t>& bytes)
{
    // The scene's query must not outlive the tome it walks.
    if (IsUsedByScene())
        Tovix::GetScene().CleanupPVSAndRequestRebuild();
    FreeTome(m_UmbraTome);
    if (bytes.empty())
        return;
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(bytes.data(), bytes.size());
    // A tome with a non-zero status is released here and the settings end up with none, as they do
    // for empty input.
    if (tome != nullptr && tome->getStatus() != 0)
    {
        DebugStringToFile(kDeprecatedDataWarning, 0, "Runtime/Camera/UmbraBackwardsCompatibility", 61, kLogModeWarning);
        Umbra::TomeLoader::freeTome(tome);
        tome = nullptr;
    }
    m_UmbraTome.tome = tome;
    m_UmbraTome.reserved = nullptr;
}

template<class TransferFunction>
void SceneSettings::TransferPVSData(TransferFunction& transfer)
{
    std::vector<uint8_t> bytes;
    if constexpr (TransferFunction::IsReading())
    {
        transfer.Transfer(bytes, "m_PVSData");
        bool present = true;
        // A safe binary read may meet data without this property. The current tome is then kept,
        // whereas a property that is present but empty clears it.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            present = transfer.DidReadLastProperty();
        if (present)
            ReadPVSData(bytes);
    }
    else
    {
        // The tome is its own stored form: its bytes, from its start.
        if constexpr (TransferFunction::IsWriting())
            if (m_UmbraTome.tome != nullptr)
            {
                const uint8_t* start = reinterpret_cast<const uint8_t*>(m_UmbraTome.tome);
                bytes.assign(start, start + m_UmbraTome.tome->getSize());
            }
        // Transfers that neither read nor write still pass through here with an empty array, so
        // they see the same layout.
        transfer.Transfer(bytes, "m_PVSData");
    }
    transfer.Align();
}

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping visits object references, and the tome's bytes hold none; the two lists below do.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferPVSData(transfer);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    InvalidatePVSOnScene();
}

void SceneSettings::SetUmbraTome(const RendererList& renderers, const PortalList& portals, const uint8_t* bytes, size_t size)
{
    // The scene lets go before the old tome is freed. The bytes passed in must not lie inside that
    // old tome, since they are read after its release.
    InvalidatePVSOnScene();
    FreeTome(m_UmbraTome);
    m_PVSObjectsArray = renderers;
    m_PVSPortalsArray = portals;
    if (size != 0 && bytes != nullptr)
        m_UmbraTome.tome = Umbra::TomeLoader::loadFromBuffer(bytes, size);
    m_UmbraTome.reserved = nullptr;
}

size_t SceneSettings::GetUmbraTotalDataSize() const
{
    return m_UmbraTome.tome != nullptr ? m_UmbraTome.tome->getStatistic(0) : 0;
}

size_t SceneSettings::GetPortalDataSize() const
{
    return m_UmbraTome.tome != nullptr ? m_UmbraTome.tome->getStatistic(1) : 0;
}

void SceneSettings::InvalidatePVSOnScene()
{
    if (Tovix::Scene* scene = Tovix::GetScenePtr())
        scene->CleanupPVSAndRequestRebuild();
}

void SceneSettings::Cleanup()
{
    FreeTome(m_UmbraTome);
}

SceneSettings* GetSceneSettingsPtr()
{
    return static_cast<SceneSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
IMPLEMENT_CLASS_HAS_INIT(SceneSettings)
