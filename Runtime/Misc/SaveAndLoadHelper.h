#pragma once
// Completions of level loads on the main thread once the loading thread is
// done with the files: the first level (main data), a single load after the
// old scene is gone, and additive loads with their lightmaps merged; the
// clean-up after a load; and the synchronous first-level load at start-up.
// Main thread only.

#include <string>

class AwakeFromLoadQueue;

// The first level: reloads the level managers and awakes what was read.
// Sends no level message and leaves the level record alone.
void CompletePreloadMainData(AwakeFromLoadQueue& queue);
// A single load, after the old scene was unloaded.
void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
// Appends the lightmaps of an additive level to the current ones.
void MergeLightmapData(AwakeFromLoadQueue& queue);
// Unused shared assets, caches and device state after a single load.
void CleanupAfterLoad();

// Installs every manager (creating missing ones from code), then loads
// "mainData" synchronously and resets time.
void PlayerLoadFirstLevel();
void PlayerStartFirstLevel();

// Hooks with no work in the player.
void PostprocessScene();
void PostprocessSceneGenerateGUITextureAtlas();
void VerifyNothingIsPersistentInLoadedScene(const std::string& path);
void ValidateNoSceneObjectsAreLoaded(bool includeAll);
