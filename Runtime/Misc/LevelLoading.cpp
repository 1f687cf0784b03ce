/*
 * Turns a level name or index into file paths, queues the load as a preload operation, and later
 * replaces the scene when that operation calls back through the installed integration object.
 * Requests only resolve and queue; the swap itself happens in LevelLoading::LoadLevel. Both halves
 * share gLoadLevel: a request for an asset-bundle level leaves its name there as pending, and the
 * swap turns it into the loaded name. The callbacks arrive only once InstallLevelLoadIntegration
 * has registered the object.
 */
#include "Runtime/Misc/LevelLoading.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/File/File.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <set>
#include <sys/stat.h>

namespace
{
LevelLoading gLoadLevel;

// Seconds the main thread sleeps between polls of a load it waits for.
const double kLevelLoadingPollSeconds = 0.02;

std::string BundleLevelPath(const std::string& name)
{
    return "BuildPlayer-" + name;
}

// Everything the survivors reach through strong references survives with them.
void CollectSurvivors(std::vector<SInt32>& keepIDs, std::set<int>& keep)
{
    // The index advances only past a live entry. With {5, 0, 9}, the 9 moves into slot 1, the list
    // shrinks to {5, 9} and slot 1 is examined again. The caller's own list is edited, so dead IDs
    // are dropped for good and marking order may change.
    for (size_t i = 0; i < keepIDs.size();)
    {
        Object* object = keepIDs[i] != 0 ? InstanceIDToObjectThreadSafe(keepIDs[i]) : nullptr;
        if (object == nullptr)
        {
            // Gone meanwhile: the last entry takes its place and is examined next.
            keepIDs[i] = keepIDs.back();
            keepIDs.pop_back();
            continue;
        }
        // One set collects for all survivors, so an ID listed twice, or an object reached from two
        // of them, is held once.
        CollectPPtrs(*object, &keep);
        ++i;
    }
}

// Marks the survivors don't-save so that scene unloading passes them over;
// returns those that did not carry the bit before.
std::vector<SInt32> MarkSurvivorsDontSave(const std::set<int>& keep)
{
    std::vector<SInt32> marked;
    for (int instanceID : keep)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Objects that already carry the bit stay out of the returned list; otherwise
        // UnmarkSurvivors would strip a flag that was theirs before the load.
        if (object == nullptr || (object->GetHideFlags() & kDontSaveHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kDontSaveHideFlag);
        marked.push_back(instanceID);
    }
    return marked;
}

// Looks each object up again by ID instead of keeping pointers across the unload, so one that has
// gone is skipped. Only the don't-save bit is cleared; other hide flags stay.
void UnmarkSurvivors(const std::vector<SInt32>& marked)
{
    for (SInt32 instanceID : marked)
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~int(kDontSaveHideFlag));
}

// Forwards the preload operation's calls to the free functions of the same names. The leading ::
// is essential: without it each name would resolve to the member itself and recurse without end.
class PlayerLevelLoadIntegration : public ILevelLoadIntegration
{
public:
    void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue) override
    {
        ::PlayerLoadLevelFromThread(levelIndex, levelPath, queue);
    }
    void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue) override
    {
        ::PostLoadLevelAdditive(levelPath, queue);
    }
    void CompletePreloadMainData(AwakeFromLoadQueue& queue) override { ::CompletePreloadMainData(queue); }
    void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue) override
    {
        ::PostEditorLoadLevelAdditive(levelPath, queue);
    }
};

PlayerLevelLoadIntegration gPlayerLevelLoadIntegration;
}

LevelLoading& GetLoadLevel()
{
    return gLoadLevel;
}

void LevelLoading::LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    std::set<int> keep;
    CollectSurvivors(m_DontDestroyOnLoadIDs, keep);
    // The marks must be in place before UnloadGameScene and come off right after it, since they
    // exist only to carry the survivors through that one call.
    const std::vector<SInt32> marked = MarkSurvivorsDontSave(keep);

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadGameScene();
    UnmarkSurvivors(marked);

    // The record changes before the level is installed, so code that asks for the loaded level
    // while the new objects awake already gets the new answer.
    m_LoadedLevel = levelIndex;
    m_LevelIsFromAssetBundle = false;
    // A negative index is how GetLevelAndAssetPath reports an asset-bundle level. A request for
    // "X" left "X" pending; it becomes the loaded name here, and the pending slot is emptied.
    if (levelIndex < 0)
    {
        m_LevelIsFromAssetBundle = true;
        m_LoadedLevelName = m_PendingLevelName;
        m_PendingLevelName.clear();
    }

    CompletePreloadManagerLoadLevel(levelPath, queue);

    // Script components receive it through the message handlers the script host registers.
    MessageData data;
    data.SetData(levelIndex, kIntParameter);
    // Sent after the new level is installed, so its scripts can receive the message as well as the
    // survivors.
    SendMessageToEveryone(kLevelWasLoaded, data);

    GlobalCallbacks::Get().levelLoadFinished.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void DontDestroyOnLoad(Object* object)
{
    // Stores the ID, not the pointer, so an object destroyed before the next load simply fails its
    // lookup. The 0 stored for null is removed by CollectSurvivors.
    gLoadLevel.m_DontDestroyOnLoadIDs.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

bool GetHasLateBoundLevelFromAssetBundle(const std::string& name)
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->HasMemoryOrCachedSerializedFile(BundleLevelPath(name));
}

bool GetLevelAndAssetPath(const std::string& name, int index, std::string& levelPath, std::string& assetPath,
                          int& outIndex)
{
    levelPath.clear();
    assetPath.clear();
    outIndex = -1;

    BuildSettings* build = GetBuildSettingsPtr();
    std::string path;
    if (index == -1)
    {
        // Returns with outIndex still -1, which later tells LoadLevel to take the pending name.
        // Build settings are not needed on this path.
        if (GetHasLateBoundLevelFromAssetBundle(name))
        {
            levelPath = BundleLevelPath(name);
            assetPath = BundleLevelPath(name) + ".sharedAssets";
            gLoadLevel.m_PendingLevelName = name;
            return true;
        }
        // An unknown name leaves index at -1, for which GetLevelPathName returns an empty path, so
        // the request ends at the last error below.
        index = build != nullptr ? build->GetLevelIndex(name) : -1;
    }
    if (build != nullptr)
        path = build->GetLevelPathName(index);

    if (!path.empty() && IsFileCreated(path))
    {
        levelPath = path;
        outIndex = index;
        // The shared assets use the build index itself, while the level file's number is one
        // lower: index 2 pairs "level1" with "sharedassets2.assets".
        assetPath = Format("sharedassets%d.assets", index);
        return true;
    }
    if (!path.empty())
    {
        // A level of the build whose file is gone: the game's data is incomplete.
        const std::string file = PathToAbsolutePath(path);
        struct stat st;
        // stat also succeeds for a directory, which lets the message tell a wrong kind of file
        // from a missing one.
        const bool present = stat(file.c_str(), &st) == 0;
        ErrorString(Format("Level '%s' (%d) cannot be loaded: its file '%s' %s", build->GetLevelName(index).c_str(), index,
                           file.c_str(),
                           present ? "is not a plain file" : "is missing from the game's data folder")
                        .c_str());
        return false;
    }
    // Reached when there is no path at all: no build settings, an unknown name or an index out of
    // range.
    ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                       "To add a level to the build settings use the menu File->Build Settings...",
                       name.c_str(), index)
                    .c_str());
    return false;
}

PreloadLevelOperation* PlayerLoadLevelAsync(const std::string& name, int index,
                                            PreloadLevelOperation::LoadingMode mode, bool mustCompleteNextFrame)
{
    std::string levelPath, assetPath;
    int levelIndex = -1;
    if (!GetLevelAndAssetPath(name, index, levelPath, assetPath, levelIndex))
        return nullptr;
    return PreloadLevelOperation::LoadLevel(levelPath, assetPath, levelIndex, mode, mustCompleteNextFrame);
}

namespace
{
bool QueueSingleLoad(const std::string& name, int index)
{
    PreloadLevelOperation* operation =
        PlayerLoadLevelAsync(name, index, PreloadLevelOperation::kLoadSingleLevel, true);
    if (operation == nullptr)
        return false;
    // Gives up the creator's reference, as nobody here polls the operation; the queue's own
    // reference keeps it alive. A true result means the load was queued, not that it has finished.
    operation->Release();
    return true;
}
}

bool PlayerLoadLevel(int index)
{
    return QueueSingleLoad(std::string(), index);
}

bool PlayerLoadLevel(const std::string& name)
{
    return QueueSingleLoad(name, -1);
}

void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    gLoadLevel.LoadLevel(levelIndex, levelPath, queue);
}

void InstallLevelLoadIntegration()
{
    SetLevelLoadIntegration(&gPlayerLevelLoadIntegration);
}

bool IsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && preload->IsLoadingOrQueued();
}

int PlayerGetLoadedLevel()
{
    return gLoadLevel.m_LoadedLevel;
}

std::string PlayerGetLoadedLevelName()
{
    // Build levels take their name from the build settings on demand; bundle levels have no index
    // there, so theirs was saved at load time. Before the first load neither case applies and the
    // name is empty.
    if (gLoadLevel.m_LoadedLevel >= 0)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr ? build->GetLevelName(gLoadLevel.m_LoadedLevel) : std::string();
    }
    if (gLoadLevel.m_LevelIsFromAssetBundle)
        return gLoadLevel.m_LoadedLevelName;
    return std::string();
}

int PlayerGetLevelCount()
{
    BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? build->GetLevelCount() : 0;
}

void LevelLoadingLoop()
{
    Thread::Sleep(kLevelLoadingPollSeconds);
}

// Rewrites the record without loading or unloading anything. Clearing the survivor list destroys
// no object, but the next single load no longer shields those objects.
void ResetLoadLevel(int levelIndex)
{
    gLoadLevel.m_DontDestroyOnLoadIDs.clear();
    gLoadLevel.m_LoadedLevelName.clear();
    gLoadLevel.m_PendingLevelName.clear();
    gLoadLevel.m_LevelIsFromAssetBundle = false;
    gLoadLevel.m_LoadedLevel = levelIndex;
}
