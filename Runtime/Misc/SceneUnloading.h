#pragma once
// Unloading the current scene and asset bundles. Main thread only.

#include "Runtime/Interfaces/ObjectCoreServices.h"

#include <string>
#include <vector>

// Destroys every scene game object (neither don't-save nor persistent) and
// the level managers, then prints the time it took.
void UnloadGameScene();
// Every live game object that is neither don't-save nor persistent, in
// registry order.
void CollectSceneGameObjects(std::vector<SInt32>& instanceIDs);
// UnloadGameScene without its sample and timing line.
void DestroyWorld(bool destroySceneAssets);

// Hide-flags bit of an object that is not saved with the scene; scene
// unloading passes such objects over.
enum { kDontSaveHideFlag = 4 };

// Deletes, raw, every loaded object of the file and forgets them.
void DestroyAllAtPath(const std::string& path);
// Unloads a bundle's files and destroys the bundle object. With
// unloadAllLoadedObjects the files' objects are destroyed, otherwise they
// live on detached from their file. The bundle's owner passes the bundle's
// file list; null means the bundle was already unloaded (logged, nothing done).
void UnloadAssetBundle(SInt32 bundleInstanceID, const std::vector<std::string>* paths, bool unloadAllLoadedObjects);
