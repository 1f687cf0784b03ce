/*
 * Holds the build's level list and class hashes, and translates between scene names, build indices
 * and level file names. Transfer fills the stored fields, then AwakeFromLoad derives the file
 * names and numeric version and sorts the hashes. Lookups of files and hashes depend on that
 * second step having run.
 */
#include "Runtime/Misc/MiscCore/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include <algorithm>
#include <cstdio>

namespace
{
// Cuts the folder first, so a dot in a folder name is not taken for an extension, then drops the
// text from the last dot: "Scenes/Boss.v2.unity" gives "Boss.v2".
std::string SceneNameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NumericVersion(GetNumericVersion("1.6.0"))
{
}

BuildSettings::~BuildSettings() {}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasOculusPlugin, "hasOculusPlugin");
    // Pads after the flags so that the version string starts aligned. Reading and writing share
    // this function, so the order of these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
}

void BuildSettings::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void BuildSettings::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// No object references: only the base part is walked.
void BuildSettings::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void BuildSettings::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void BuildSettings::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void BuildSettings::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A build without levels still has level 0, with an empty scene name.
    if (levels.empty())
        levels.push_back(std::string());
    // Sized after the empty-list case above, so slot 0 exists for the write that follows. Three
    // levels give "mainData", "level0" and "level1".
    m_LevelFileNames.assign(levels.size(), std::string());
    m_LevelFileNames[0] = "mainData";
    for (size_t index = 1; index < levels.size(); ++index)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "level%d", int(index) - 1);
        m_LevelFileNames[index] = name;
    }
    m_NumericVersion = GetNumericVersion(m_Version);
    // Looked up by binary search: a table stored out of class-ID order is put
    // in order (a stable sort: a stored table keeps its own), so that no
    // class answers 0, which the bundle check takes as nothing to compare.
    std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(),
                     [](const std::pair<std::int32_t, std::uint32_t>& a, const std::pair<std::int32_t, std::uint32_t>& b) { return a.first < b.first; });
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    // Checks both lists because the file names are derived only in AwakeFromLoad and may be
    // shorter than levels before it. The -1 of a failed name lookup also ends here, as an empty
    // path.
    if (index < 0 || index >= int(m_LevelFileNames.size()) || index >= int(levels.size()))
        return std::string();
    return m_LevelFileNames[index];
}

std::string BuildSettings::GetLevelPathName(const std::string& name) const
{
    return GetLevelPathName(GetLevelIndex(name));
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    // Compares bare scene names without regard to case. When two folders hold scenes of the same
    // name, the first in build order wins and the other is reachable only by index.
    for (size_t index = 0; index < levels.size(); ++index)
        if (StrICmp(SceneNameOfPath(levels[index]), name) == 0)
            return int(index);
    return -1;
}

int BuildSettings::GetLevelIndexChecked(const std::string& name) const
{
    const int index = GetLevelIndex(name);
    if (index == -1)
        ErrorString(("Level " + name + " couldn't be found because it has not been added to the build settings.\n"
                    "To add a level to the build settings use the menu File->Build Settings...").c_str());
    // The error is only logged; callers still receive -1 and must handle it.
    return index;
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= int(levels.size()))
        return std::string();
    return SceneNameOfPath(levels[index]);
}

std::uint32_t BuildSettings::GetHashOfClass(int classID) const
{
    // lower_bound gives the first entry not below classID, which may be another class: with IDs 1,
    // 4 and 9, asking for 5 lands on 9, so the equality test turns it into 0. With duplicate IDs
    // the first stored entry answers.
    auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                                  [](const std::pair<std::int32_t, std::uint32_t>& entry, int id) { return entry.first < id; });
    return found != runtimeClassHashes.end() && found->first == classID ? found->second : 0;
}

IMPLEMENT_CLASS(BuildSettings)

BuildSettings* GetBuildSettingsPtr()
{
    // The cast is unchecked, so this context slot must hold nothing but a BuildSettings.
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    // Requires the manager to be registered, as the pointer is dereferenced without a test; code
    // that can run earlier uses GetBuildSettingsPtr and checks for null.
    return *GetBuildSettingsPtr();
}
