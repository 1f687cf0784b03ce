/*
 * Finishes level loads on the main thread from a queue of objects the loading thread has read. The
 * completions share one integration step, which registers the objects, installs managers if asked,
 * closes the file and awakes the objects. Loads that replace the scene then end with physics,
 * delayed calls and quality settings, while additive loads merge their lightmaps into the current
 * ones. The start-up functions at the end drive the first load and block until it is done.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/RenderBufferManagerHooks.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
const char* const kMainDataPath = "mainData";
const char* const kMainDataSharedAssetsPath = "sharedassets0.assets";

// The file stays open when it lives in memory or in the cache (bundles).
void UnloadStreamUnlessKept(const std::string& path)
{
    PersistentManager& persistent = GetPersistentManager();
    if (!persistent.HasMemoryOrCachedSerializedFile(path))
        persistent.UnloadStream(path);
}

// Runs the delayed calls that wait for the end of a load; without a manager in the slot nothing
// happens.
void RunDelayedCallsAfterLoading()
{
    if (Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->Update(kAfterLoadingCompleted);
}

// The tail every completed level shares.
void AwakePhysicsAndApplyQuality()
{
    // Physics is awoken before the delayed calls run, so those calls find it ready.
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    RunDelayedCallsAfterLoading();
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void ResetTimeIfPresent()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

// The table's entry, without loading the script: 0 when there is none.
int BuiltinTerrainScriptInstanceID()
{
    // Matches on class and name together, so a built-in object of another class that is also
    // called "Terrain" is not taken for the script.
    for (const BuiltinResourceManager::Resource& resource : GetBuiltinResourceManager().GetResources())
        if (resource.classID == ClassID(MonoScript) && std::strcmp(resource.name, "Terrain") == 0)
            return resource.instanceID;
    return 0;
}

// The loaded level's lightmapped renderers move past the lightmaps already
// there; the level's lightmaps are appended after them.
void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue, int offset)
{
    if (offset == 0)
        return;
    for (size_t i = 0; i < queue.GetQueueSize(AwakeFromLoadQueue::kGameObjectAndComponentQueue); ++i)
    {
        Object* object = Object::IDToPointer(queue.GetItem(AwakeFromLoadQueue::kGameObjectAndComponentQueue, i).instanceID);
        // The queue holds game objects and every kind of component: only renderers move.
        Renderer* renderer = dynamic_cast<Renderer*>(object);
        // Renderers that are not lightmapped keep their index; only one that points at a lightmap
        // moves.
        if (renderer != nullptr && renderer->IsLightmappedForRendering())
            renderer->SetLightmapIndexInt(renderer->GetLightmapIndexInt() + offset);
    }
    // Terrains are built-in scripts that keep their own lightmap index.
    const int terrainScript = BuiltinTerrainScriptInstanceID();
    // 0 stands for a missing table entry and must not be compared with the script IDs below.
    if (terrainScript == 0)
        return;
    for (size_t i = 0; i < queue.GetQueueSize(AwakeFromLoadQueue::kScriptBehaviourQueue); ++i)
    {
        Object* object = Object::IDToPointer(queue.GetItem(AwakeFromLoadQueue::kScriptBehaviourQueue, i).instanceID);
        DazuRavodorud* behaviour = dynamic_cast<DazuRavodorud*>(object);
        // Built-in terrains are recognised by the instance ID of their script, since the queue
        // also holds other behaviours.
        if (behaviour == nullptr || behaviour->GetScript().GetInstanceID() != terrainScript)
            continue;
        // The message carries the offset, not a finished index, because the terrain holds the
        // index that has to be shifted.
        MessageData data;
        data.SetData(offset, kIntParameter);
        SendMessageDirect(*behaviour, kShiftLightmapIndex, data);
    }
}

// Registers what the loading thread read and awakes it.
void IntegrateLoadedObjects(const std::string& path, AwakeFromLoadQueue& queue, bool installManagers)
{
    // Registration comes first: the queue names its objects by instance ID, and the later steps
    // work on those objects.
    queue.RegisterObjectInstanceIDs();
    // Additive loads pass false, so the managers of the running scene keep their slots and the
    // loaded ones do not replace them.
    if (installManagers)
        LoadManagers(queue);
    UnloadStreamUnlessKept(path);
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
}
}

// Destroys the level managers itself before the new ones are installed, because this path does not
// go through the scene unloading that would do it. It runs only the shared tail afterwards, not
// the whole clean-up.
void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    ResetInput();
    DestroyLevelManagers();
    IntegrateLoadedObjects(kMainDataPath, queue, true);
    AwakePhysicsAndApplyQuality();
}

// Does not destroy the level managers: the old scene is unloaded beforehand, and DestroyWorld has
// done it by then.
void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    ResetInput();
    IntegrateLoadedObjects(levelPath, queue, true);
    CleanupAfterLoad();
}

void CleanupAfterLoad()
{
    // Assets and temporary textures are collected before the device state is invalidated, so state
    // cached for something just freed is dropped as well.
    GarbageCollectSharedAssets(true);
    CallPlayerHook(GetPlayerSubsystemHooks().flushTextMeshes);
    // An age of 0 asks for the collection that follows a level load, rather than the one made each
    // frame.
    GarbageCollectTempRenderTextures(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    // Scripts may not be running yet. Passing the highest generation makes this a full collection.
    if (IsMonoInitialized())
        scripting_gc_collect(scripting_gc_maxgeneration());
    // Particles are brought up to date before the renderers, and both before physics is awoken and
    // the delayed calls run.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllParticleSystems();
    RenderManager::UpdateAllRenderers();
    AwakePhysicsAndApplyQuality();
}

void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    // The objects are integrated first, because the merge looks them up by the instance IDs in the
    // queue.
    IntegrateLoadedObjects(levelPath, queue, false);
    MergeLightmapData(queue);
}

void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(levelPath, queue);
}

// Joins the lightmaps of an additive level to those of the scene and then removes the level's own
// settings object. A level without such settings is left alone, and one with an empty lightmap
// list has nothing shifted or appended.
void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    // The level's own lightmap settings come first among its managers.
    LightmapSettings* loaded = nullptr;
    for (size_t i = 0; i < queue.GetQueueSize(AwakeFromLoadQueue::kManagersQueue) && loaded == nullptr; ++i)
    {
        Object* object = Object::IDToPointer(queue.GetItem(AwakeFromLoadQueue::kManagersQueue, i).instanceID);
        if (object != nullptr && object->GetClassID() == ClassID(LightmapSettings))
            loaded = static_cast<LightmapSettings*>(object);
    }
    if (loaded == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current != nullptr && current != loaded && !loaded->GetLightmaps().empty())
    {
        // A different mode only produces a warning; the lightmaps are still appended, and the
        // current mode stays in force.
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
        {
            const char* currentName = LightmapSettings::GetLightmapsModeName(current->GetLightmapsMode());
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                 "Loaded: %s. Will use: %s.",
                                 currentName, LightmapSettings::GetLightmapsModeName(loaded->GetLightmapsMode()), currentName)
                              .c_str());
        }
        // The offset is the count before appending, so this must come before AppendLightmaps. With
        // 3 lightmaps present and 2 loaded, a renderer at index 1 moves to 4, and the loaded
        // lightmaps take places 3 and 4.
        PatchRendererLightmapIndices(queue, int(current->GetLightmaps().size()));
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    // The scene keeps its own settings; a second one would be a duplicate manager.
    if (current != loaded)
        DestroySingleObject(loaded);
}

void PlayerLoadFirstLevel()
{
    // The managers have to exist before the first level is requested, and the empty queue offers
    // none from a file.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // Still empty: every context slot gets its live manager or one made from code.
    LoadManagers(queue);
    PlayerStartFirstLevel();
    ResetTimeIfPresent();
}

void PlayerStartFirstLevel()
{
    // Must precede the load: without an integration set, the loaded objects would only be
    // registered and awoken, and CompletePreloadMainData would not run.
    InstallLevelLoadIntegration();
    ResetLoadLevel(0);
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        kMainDataPath, kMainDataSharedAssetsPath, 0, PreloadLevelOperation::kLoadMainData, true);
    // Blocks until the whole preload queue is finished, not just this operation, so the first
    // level is in place when the function returns.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Gives back the caller's reference from LoadLevel; the queue holds its own.
    operation->Release();
    ResetTimeIfPresent();
}

void PostprocessScene() {}
void PostprocessSceneGenerateGUITextureAtlas() {}
void VerifyNothingIsPersistentInLoadedScene(const std::string&) {}
void ValidateNoSceneObjectsAreLoaded(bool) {}
