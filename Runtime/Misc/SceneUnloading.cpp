/*
 * Tears down the current scene or a bundle's files in a fixed order. Scene unloading gathers
 * instance IDs first, destroys the game objects by ID, then the level managers, and finally tells
 * the unload callbacks. Bundle unloading holds the preload lock throughout, detaches or deletes
 * the objects of each file, destroys the bundle and closes the files last. Instance IDs are used
 * instead of pointers because destroying one object can take others with it.
 */
#include "Runtime/Misc/SceneUnloading.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <set>

namespace
{
const ProfilerInformation gUnloadScene("UnloadScene", kProfilerLoading);
const ProfilerInformation gCollectGameObjects("CollectGameObjects", kProfilerLoading);

bool IsSceneObject(const Object& object)
{
    // The flag is one bit of a mask: hide flags of 13 contain the 4, so such an object survives
    // the unload.
    return !object.IsPersistent() && (object.GetHideFlags() & kDontSaveHideFlag) == 0;
}

void DestroyCollected(const std::vector<SInt32>& gameObjects)
{
    // Roots first, each with its hierarchy, so children are not torn out of
    // a parent one by one; then whatever the first pass did not reach.
    for (SInt32 instanceID : gameObjects)
    {
        // The cast relies on the list holding only game object IDs, as CollectSceneGameObjects
        // provides. Null means the object went with a hierarchy destroyed earlier.
        Tovix::GameObject* go = static_cast<Tovix::GameObject*>(Object::IDToPointer(instanceID));
        if (go == nullptr)
            continue;
        Transform* transform = go->QueryComponentTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(go);
    }
    // For a child listed before its root, the first pass skips the child and destroys both through
    // the root, so nothing is left here. A child whose parent is not in the list, such as a
    // don't-save parent, is destroyed by this pass.
    for (SInt32 instanceID : gameObjects)
        if (Object* go = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(go);
}
}

void CollectSceneGameObjects(std::vector<SInt32>& instanceIDs)
{
    ProfilerScope sample(gCollectGameObjects);
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID(GameObject), &gameObjects, false);
    for (Object* go : gameObjects)
        if (IsSceneObject(*go))
            instanceIDs.push_back(go->GetInstanceID());
}

void DestroyWorld(bool)
{
    std::vector<SInt32> gameObjects;
    CollectSceneGameObjects(gameObjects);
    DestroyCollected(gameObjects);
    DestroyLevelManagers();
    // Comes last, so the callbacks run when the game objects and level managers are already gone.
    GlobalCallbacks::Get().didUnloadScene.Invoke();
}

void UnloadGameScene()
{
    ProfilerScope sample(gUnloadScene);
    const uint64_t start = GetProfilerTicks();
    DestroyWorld(true);
    // The elapsed time is in nanoseconds: 250000000 becomes 0.25 seconds and is printed as 250 ms.
    const float elapsedSeconds = float(GetProfileTime(GetProfilerTicks() - start)) * 1e-9f;
    printf_console("UnloadTime: %f ms\n", elapsedSeconds * 1000.0f);
}

void DestroyAllAtPath(const std::string& path)
{
    PersistentManager& persistent = GetPersistentManager();
    std::set<SInt32> instanceIDs;
    // The IDs are copied into a set first, so the loop does not depend on the records that
    // deletion may change.
    persistent.GetLoadedInstanceIDsAtPath(path, instanceIDs);
    LockObjectCreation();
    for (SInt32 instanceID : instanceIDs)
        delete_object_internal(Object::IDToPointer(instanceID));
    UnlockObjectCreation();
    // The records are dropped only after the objects are deleted, since the IDs to delete were
    // read from them.
    persistent.RemoveObjectsFromPath(path);
}

void UnloadAssetBundle(SInt32 bundleInstanceID, const std::vector<std::string>* paths, bool unloadAllLoadedObjects)
{
    // Keeps the loading thread from reading a file while it is unloaded.
    PreloadManager& preload = GetPreloadManager();
    preload.LockPreloading();
    if (paths == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        // This early return has to release the lock too, or preloading would stay blocked.
        preload.UnlockPreloading();
        return;
    }
    // The list may belong to the bundle, which is destroyed before the streams are unloaded.
    const std::vector<std::string> files(*paths);
    PersistentManager& persistent = GetPersistentManager();
    for (const std::string& path : files)
    {
        // Either branch ends with the file's objects forgotten by the persistent manager, before
        // its stream is closed below.
        if (unloadAllLoadedObjects)
            DestroyAllAtPath(path);
        else
            persistent.RemoveObjectsFromPath(path);
    }
    DestroyWithoutLoadingButDontDestroyFromFile(bundleInstanceID);
    for (const std::string& path : files)
        persistent.UnloadStream(path);
    preload.UnlockPreloading();
}
