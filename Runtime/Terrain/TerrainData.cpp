/*
 * Ties the terrain databases into asset loading and tells the game objects that use the data when
 * it changes. Loading has a threaded stage that does the heavy calculation and a later
 * AwakeFromLoad that either finishes that work or does it itself. Users are held as instance IDs
 * and resolved only when a message is sent, so one destroyed in the meantime is skipped. The tree
 * and detail databases are linked, because the detail database also stores the trees.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Here rather than beside the strip cache: this file is always linked (the
// class registration names it), a file only the renderer reaches might not be.
RegisterRuntimeInitializeAndCleanup sCachedStrips(&TerrainIndexGenerator::InitializeCachedStrip,
                                                  &TerrainIndexGenerator::DestroyCachedStrip, 0);

const ProfilerInformation gAwakeFromLoad("TerrainData.AwakeFromLoad", kProfilerLoading);

const int kLoadedOnLoadingThread = 2;
} // namespace

// Members are built in declaration order, so the tree database already exists when the detail
// database takes its address. Keep that order in the header: DetailDatabase::Transfer reads and
// writes the trees through this pointer.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(this), m_TreeDatabase(*this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Users learn of the end while every database is still whole.
    UpdateUsers(kDataDestroyed);
    m_Users.clear();
}

// TerrainManager is set up and torn down through this class's registration, so it needs none of
// its own here.
void TerrainData::InitializeClass()
{
    TerrainManager::InitializeClass();
}

void TerrainData::CleanupClass()
{
    TerrainManager::CleanupClass();
}

// Calculates the basemap and the detail atlas ahead of AwakeFromLoad, which is left to upload the
// basemap. The prototypes are marked dirty before the atlas is generated from them.
void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SplatDatabase.RecalculateBasemap(false);
    m_DetailDatabase.SetDetailPrototypesDirty();
    m_DetailDatabase.GenerateTextureAtlasThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    profiler_begin(&gAwakeFromLoad, this);
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.SetDetailPrototypesDirty();
    // With this bit set the threaded stage has already calculated the basemap, so it only needs
    // uploading; otherwise it is recalculated here if dirty.
    if ((int(mode) & kLoadedOnLoadingThread) != 0)
    {
        m_DetailDatabase.UpdateDetailPrototypesIfDirty();
        m_TreeDatabase.RefreshPrototypes();
        // TerrainInstance answers kFlushAll by destroying its renderers, so those built from the
        // old data are gone before the heightmap wakes. GetRenderer builds new ones on demand.
        UpdateUsers(kFlushAll);
        m_Heightmap.AwakeFromLoad();
        m_SplatDatabase.UploadBasemap();
    }
    else
    {
        m_TreeDatabase.RefreshPrototypes();
        UpdateUsers(kFlushAll);
        m_Heightmap.AwakeFromLoad();
        m_SplatDatabase.RecalculateBasemapIfDirty();
    }
    profiler_end();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    // Scripts cannot set these to NaN or an infinity; stored ones take the
    // defaults, as they would reach every vertex or grass patch drawn.
    bool repaired = m_Heightmap.RepairNonFiniteScale();
    DetailDatabase& details = m_DetailDatabase;
    // Getter and setter pairs, so that the three grass settings share one test and one default.
    const struct
    {
        float (DetailDatabase::*get)() const;
        void (DetailDatabase::*set)(float);
    } grass[] = {{&DetailDatabase::GetWavingGrassStrength, &DetailDatabase::SetWavingGrassStrength},
                 {&DetailDatabase::GetWavingGrassAmount, &DetailDatabase::SetWavingGrassAmount},
                 {&DetailDatabase::GetWavingGrassSpeed, &DetailDatabase::SetWavingGrassSpeed}};
    for (const auto& g : grass)
        if (!std::isfinite((details.*g.get)()))
        {
            (details.*g.set)(0.5f);
            repaired = true;
        }
    // Has to follow the loop above: std::clamp lets NaN through, and would turn an infinity into
    // the limit instead of the default. Clamping a finite value does not count as a repair and
    // logs nothing.
    details.SetWavingGrassStrength(std::clamp(details.GetWavingGrassStrength(), -DetailDatabase::kMaxWavingGrassStrength,
                                              DetailDatabase::kMaxWavingGrassStrength));
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    // One bad channel replaces the whole colour, since the other three would make no sensible tint
    // without it.
    if (!std::isfinite(tint.r) || !std::isfinite(tint.g) || !std::isfinite(tint.b) || !std::isfinite(tint.a))
    {
        details.SetWavingGrassTint(ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f));
        repaired = true;
    }
    // One warning per check, however many values were replaced.
    if (repaired)
    {
        const std::string message = std::string("Terrain data '") + GetName() +
                                    "' has a stored scale or waving grass setting that is not finite; it takes the default.";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

// A null user is stored as ID 0. The set keeps one entry per object, so adding a user twice still
// takes only one RemoveUser to undo.
void TerrainData::AddUser(Tovix::GameObject* user)
{
    m_Users.insert(user != nullptr ? user->GetInstanceID() : 0);
}

void TerrainData::RemoveUser(Tovix::GameObject* user)
{
    m_Users.erase(user != nullptr ? user->GetInstanceID() : 0);
}

bool TerrainData::HasUser(Tovix::GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

void TerrainData::SendToUsers(const MessageIdentifier& message, int value)
{
    // A copy: a receiver may add or remove users.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    for (int instanceID : users)
    {
        if (instanceID == 0)
            continue;
        // Resolved just before sending: if the first receiver destroys the second user, that ID
        // gives null and is passed over.
        if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID).Get())
            go->SendMessage(message, value, kIntParameter);
    }
}

void TerrainData::UpdateUsers(ChangedFlags flags)
{
    SendToUsers(kTerrainChanged, int(flags));
}

void TerrainData::SetLightmapIndexOnUsers(int lightmapIndex)
{
    SendToUsers(kSetLightmapIndex, lightmapIndex);
}

void TerrainData::ExtractPreloadShaders(std::vector<PPtr<Object>>& shaders)
{
    // The last three are also the names SplatMaterials::LoadSplatShaders looks up, so a shader
    // renamed in one place must be renamed in the other.
    static const char* const kNames[] = {
        "Hidden/TerrainEngine/BillboardTree",
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
        "Hidden/TerrainEngine/Details/Vertexlit",
        "Hidden/TerrainEngine/Details/WavingDoublePass",
        "Hidden/Nature/Tree Soft Occlusion Leaves Rendertex",
        "Hidden/Nature/Tree Soft Occlusion Bark Rendertex",
        "Diffuse",
        "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
        "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
    };
    ScriptMapper* mapper = GetScriptMapperPtr();
    // A name that is not found still adds a null entry, which keeps the positions of the others
    // fixed.
    for (const char* name : kNames)
        shaders.push_back(PPtr<Object>(mapper != nullptr ? mapper->FindShader(name) : nullptr));
    for (const PPtr<Object>& shader : shaders)
        if (shader.Get() == nullptr)
            ErrorString("Terrain preloaded shaders could not be found");
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
IMPLEMENT_CLASS_HAS_INIT(TerrainData)
