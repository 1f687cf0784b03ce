#pragma once
// The player's record of the loaded level, the objects scripts keep across
// single loads, and the requests that queue a level load. A load queued here
// completes inside a later frame's preload update (or a wait for all
// operations), where the integration below replaces the scene.
//
// Level files: build index 0 is "mainData", N >= 1 the build settings' file of
// N; its shared assets are "sharedassets<N>.assets". An asset-bundle level X
// is the in-memory file "BuildPlayer-X" with "BuildPlayer-X.sharedAssets".
// Main thread only.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include "Runtime/Misc/PreloadLevelOperation.h"

#include <string>
#include <vector>

class Object;
class AwakeFromLoadQueue;

class LevelLoading
{
public:
    // A single load: keeps the survivors, unloads the scene, installs and
    // awakes the level, then tells scripts and the time manager.
    void LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);

    int m_LoadedLevel = -1;                   // build index; -1 before the first load and for bundle levels
    std::vector<SInt32> m_DontDestroyOnLoadIDs; // marking order, duplicates allowed, 0 for null
    bool m_LevelIsFromAssetBundle = false;
    std::string m_LoadedLevelName;           // of an asset-bundle level
    std::string m_PendingLevelName;          // asset-bundle level requested, not loaded yet
};

LevelLoading& GetLoadLevel();

void DontDestroyOnLoad(Object* object);

// Resolves a level request: by name when index is -1 (an asset-bundle level
// of that name wins over the build settings), else by index. Logs and returns
// false when the level is not in the build or its file does not exist.
bool GetLevelAndAssetPath(const std::string& name, int index, std::string& levelPath, std::string& assetPath,
                          int& outIndex);
bool GetHasLateBoundLevelFromAssetBundle(const std::string& name);

// Queues a load of the level (by name when index is -1). Null, with the error
// logged, when the level cannot be found; otherwise the caller holds one
// reference to the operation.
PreloadLevelOperation* PlayerLoadLevelAsync(const std::string& name, int index,
                                            PreloadLevelOperation::LoadingMode mode, bool mustCompleteNextFrame);
// A single load that completes in the next frame's preload update.
bool PlayerLoadLevel(int index);
bool PlayerLoadLevel(const std::string& name);

// Called by the preload operation for a single load.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);

// The integration of level loads with the scene; installed at the first
// level (or by a host that loads levels before it).
void InstallLevelLoadIntegration();

bool IsLoadingLevel();
int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
// The preload manager sleeps here between polls while it waits.
void LevelLoadingLoop();
void ResetLoadLevel(int levelIndex);
