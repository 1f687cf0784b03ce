// Level loads over a data folder written from a scene made in code: the first
// level, single loads by index and by name with survivors, additive loads,
// unknown levels, and the time manager's view of a load.

#include "Runtime/Misc/LevelLoading.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Misc/Tests/Player/LevelFileSupport.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/HangGuard.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <set>

using Tovix::GameObject;

namespace
{
// Indexed by level number; a level's name is its file name without folder and extension. Level 0,
// "Menu", is stored in mainData, level 1, "Forest", in level0, and level 2, "Cave", in level1, so
// file numbers trail by one.
const char* const kLevelScenes[] = {"Assets/Menu.scene", "Assets/Forest.scene", "Assets/Cave.scene"};

// "mainData": every global manager (the build settings naming three levels)
// and the menu; "level0": lightmap settings and a tree with a leaf; "level1": a rock.
bool WriteSceneDataFolder(const std::string& folder)
{
    const std::vector<Object*> managers = NewGlobalManagers({std::begin(kLevelScenes), std::end(kLevelScenes)});
    bool ok = WriteScene(AppendPathName(folder, "mainData"), {&NewListener("Menu")}, managers);

    // Tree is a listener and Leaf is not, which matters where level messages are counted.
    GameObject& tree = NewListener("Tree");
    NewGameObject("Leaf", &tree.GetTransform());
    // Level 1 brings lightmap settings of its own, which the additive load has to merge into those
    // read from mainData.
    Object* lightmaps = Object::Produce(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault);
    lightmaps->Reset();
    ok = WriteScene(AppendPathName(folder, "level0"), {&tree}, {lightmaps}) && ok;
    ok = WriteScene(AppendPathName(folder, "level1"), {&NewListener("Rock")}) && ok;
    return WriteEmptySharedAssets(folder, 3) && ok;
}

class LevelLoadingTest : public LevelFolderTest
{
protected:
    bool WriteDataFolder(const std::string& folder) override { return WriteSceneDataFolder(folder); }
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        PlayerMessages().clear();
    }
};
} // namespace

// SetUp has already loaded the level and no frame is run here, so IsLoadingLevel being false means
// the load was complete when PlayerLoadFirstLevel returned.
TEST_F(LevelLoadingTest, TheFirstLevelIsLoadedSynchronouslyWithoutALevelMessage)
{
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Menu", PlayerGetLoadedLevelName());
    EXPECT_EQ(3, PlayerGetLevelCount());
    EXPECT_FALSE(IsLoadingLevel());
    GameObject* menu = FindGameObject("Menu");
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->IsPersistent()) << "level objects belong to the scene, not to their file";
    EXPECT_TRUE(menu->IsActive());
    EXPECT_TRUE(PlayerMessagesNamed("OnLevelWasLoaded").empty());
}

// Goes through two loads in a row, so that the marking of survivors is shown to work again on a
// list that has been through a load. The second step asks for "cave" and gets "Cave", as names are
// matched without regard to case.
TEST_F(LevelLoadingTest, SingleLoadsByIndexAndByNameReplaceTheSceneButKeepSurvivors)
{
    GameObject& keeper = NewListener("Keeper");
    GameObject& keeperChild = NewGameObject("KeeperChild", &keeper.GetTransform());
    GameObject& hidden = NewGameObject("AlreadyDontSave");
    hidden.SetHideFlags(kDontSaveHideFlag);
    GameObject& dropped = NewGameObject("Dropped");
    // Kept as an ID, since the load destroys the object and the reference cannot be used
    // afterwards.
    const int droppedID = dropped.GetInstanceID();
    DontDestroyOnLoad(&keeper);
    DontDestroyOnLoad(&keeper); // listed twice, survives once
    DontDestroyOnLoad(&hidden);

    struct Step
    {
        const char* name; // by name when set, else by index
        int index;
        const char* present;
        const char* gone;
    };
    const Step steps[] = {{nullptr, 1, "Leaf", "Menu"}, {"cave", -1, "Rock", "Tree"}};
    for (const Step& step : steps)
    {
        PlayerMessages().clear();
        const bool queued = step.name != nullptr ? PlayerLoadLevel(std::string(step.name)) : PlayerLoadLevel(step.index);
        ASSERT_TRUE(queued);
        EXPECT_NE(nullptr, FindGameObject(step.gone)) << "nothing changes before the frame's preload update";
        ASSERT_TRUE(FramesUntilLoaded());

        EXPECT_EQ(nullptr, FindGameObject(step.gone));
        GameObject* loaded = FindGameObject(step.present);
        ASSERT_NE(nullptr, loaded);
        EXPECT_TRUE(loaded->IsActive());
        EXPECT_EQ(nullptr, Object::IDToPointer(droppedID));
        ASSERT_NE(nullptr, FindGameObject("Keeper"));
        ASSERT_NE(nullptr, FindGameObject("KeeperChild"));
        // The load shields survivors with the same flag that the hidden object carries from the
        // start, so it has to tell the bits it set from those it found.
        EXPECT_EQ(0, keeper.GetHideFlags() & kDontSaveHideFlag) << "the survivor's mark is taken off again";
        EXPECT_EQ(0, keeperChild.GetHideFlags() & kDontSaveHideFlag);
        EXPECT_NE(0, hidden.GetHideFlags() & kDontSaveHideFlag) << "a bit set before the load stays";

        // Every listener of the new scene, the survivor included, hears of it once.
        const std::vector<PlayerMessage> messages = PlayerMessagesNamed("OnLevelWasLoaded");
        // The keeper and the level's own listener: Tree in the first step, Rock in the second.
        // Leaf, KeeperChild and the hidden object are no listeners. The keeper is listed twice but
        // hears the message once.
        EXPECT_EQ(2u, messages.size());
        for (const PlayerMessage& message : messages)
            EXPECT_EQ(PlayerGetLoadedLevel(), message.argument);
    }
    EXPECT_EQ(2, PlayerGetLoadedLevel());
    EXPECT_EQ("Cave", PlayerGetLoadedLevelName());
    // Keeper twice and hidden once: a load drops entries of dead objects but leaves duplicates in
    // place.
    EXPECT_EQ(3u, GetLoadLevel().m_DontDestroyOnLoadIDs.size());

    DestroyHierarchy(keeper);
    DestroyHierarchy(hidden);
}

// The list holds instance IDs, so an entry outlives its object and simply stops resolving. Null is
// accepted as ID 0. The next load removes both, leaving the live entry.
TEST_F(LevelLoadingTest, ASurvivorDestroyedMeanwhileIsDroppedFromTheList)
{
    GameObject& gone = NewGameObject("Gone");
    GameObject& kept = NewGameObject("Kept");
    DontDestroyOnLoad(&gone);
    DontDestroyOnLoad(nullptr);
    DontDestroyOnLoad(&kept);
    EXPECT_EQ((std::vector<SInt32>{gone.GetInstanceID(), 0, kept.GetInstanceID()}),
              GetLoadLevel().m_DontDestroyOnLoadIDs);
    DestroyHierarchy(gone);

    ASSERT_TRUE(PlayerLoadLevel(1));
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_EQ((std::vector<SInt32>{kept.GetInstanceID()}), GetLoadLevel().m_DontDestroyOnLoadIDs);
    DestroyHierarchy(kept);
}

TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsTheSceneAndTheLevelRecord)
{
    // The IDs are compared before and after, as a second settings object would show up as an extra
    // entry and a replaced one as a different ID.
    std::vector<SInt32> lightmapSettings;
    Object::FindAllDerivedObjects(ClassID(LightmapSettings), &lightmapSettings, true);
    ASSERT_EQ(1u, lightmapSettings.size());

    // The name selects the level, so the index is -1. The operation returned carries a reference
    // of the caller's and can be asked for its state after the load.
    PreloadLevelOperation* operation =
        PlayerLoadLevelAsync("Forest", -1, PreloadLevelOperation::kLoadAdditiveLevel, false);
    ASSERT_NE(nullptr, operation);
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_NE(nullptr, FindGameObject("Menu"));
    EXPECT_NE(nullptr, FindGameObject("Tree"));
    // The scene now holds objects of both levels, yet the record still names the first, and no
    // listener is told.
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Menu", PlayerGetLoadedLevelName());
    EXPECT_TRUE(PlayerMessagesNamed("OnLevelWasLoaded").empty());
    std::vector<SInt32> after;
    Object::FindAllDerivedObjects(ClassID(LightmapSettings), &after, true);
    EXPECT_EQ(lightmapSettings, after) << "the level's own settings are merged, not kept as a second manager";
}

TEST_F(LevelLoadingTest, UnknownLevelsAreRefusedWithTheBuildSettingsMessage)
{
    struct Case
    {
        std::string name;
        int index;
        const char* message;
    };
    // Valid indices run from 0 to 2, so 7 and -5 miss on either side, and Swamp is not in the
    // list. The message shows the request as it was made: a name with -1, or an index with an
    // empty name.
    const Case cases[] = {
        {"Swamp", -1, "Level 'Swamp' (-1) couldn't be loaded because it has not been added to the build settings."},
        {"", 7, "Level '' (7) couldn't be loaded"},
        {"", -5, "Level '' (-5) couldn't be loaded"},
    };
    for (const Case& c : cases)
    {
        const bool queued = c.name.empty() ? PlayerLoadLevel(c.index) : PlayerLoadLevel(c.name);
        EXPECT_FALSE(queued) << c.message;
        EXPECT_TRUE(m_Log.Contains(c.message)) << c.message;
        EXPECT_FALSE(IsLoadingLevel());
    }
    // A level listed in the build whose file is missing, or no plain file:
    // named, with its file, and no word of the build settings.
    const std::string file = PathToAbsolutePath(AppendPathName(m_Folder, "level1"));
    // Cave has index 2 and lives in level1. The file is first removed and then replaced by a
    // folder of the same name, so that in the second check the path exists but cannot be read as a
    // level.
    ASSERT_TRUE(DeleteFileOrDirectory(AppendPathName(m_Folder, "level1")));
    EXPECT_FALSE(PlayerLoadLevel(2));
    EXPECT_TRUE(m_Log.Contains("Level 'Cave' (2) cannot be loaded: its file '" + file +
                               "' is missing from the game's data folder"))
        << m_Log.Last();
    ASSERT_TRUE(CreateDirectory(AppendPathName(m_Folder, "level1")));
    EXPECT_FALSE(PlayerLoadLevel("cave"));
    EXPECT_TRUE(m_Log.Contains("Level 'Cave' (2) cannot be loaded: its file '" + file + "' is not a plain file"))
        << m_Log.Last();
    // Asked for by index, the level is still reported by the name from the build settings.
    EXPECT_FALSE(m_Log.Contains("Level '' (2)")) << m_Log.Last();
}

// The frame that follows a load leaves game time where it was, although the clock has moved 10 ms,
// and the time since the level load is still zero.
TEST_F(LevelLoadingTest, TheFrameAfterALoadDoesNotAdvanceTime)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Clock.Advance(0.01);
        PlayerLoop(true, false, nullptr);
    }
    ASSERT_TRUE(PlayerLoadLevel(1));
    // Advanced while the load is queued, so the 5 seconds fall into the frames that carry it out.
    m_Clock.Advance(5.0); // a slow load
    ASSERT_TRUE(FramesUntilLoaded());
    TimeManager& time = GetTimeManager();
    const double afterLoad = time.GetCurTime();
    m_Clock.Advance(0.01);
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ(afterLoad, time.GetCurTime());
    EXPECT_EQ(0.0, time.GetTimeSinceLevelLoad());
}

TEST_F(LevelLoadingTest, UnloadingTheSceneSparesDontSaveAndPersistentSettings)
{
    NewGameObject("Runtime");
    GameObject& hidden = NewGameObject("Hidden");
    hidden.SetHideFlags(kDontSaveHideFlag);
    std::vector<SInt32> collected;
    CollectSceneGameObjects(collected);
    EXPECT_EQ(2u, collected.size()) << "the menu and the run-time object";

    UnloadGameScene();
    EXPECT_EQ(nullptr, FindGameObject("Menu"));
    EXPECT_EQ(nullptr, FindGameObject("Runtime"));
    EXPECT_NE(nullptr, FindGameObject("Hidden"));
    // The build settings were read from mainData like the menu, but a manager is not part of the
    // scene.
    EXPECT_NE(nullptr, GetBuildSettingsPtr());
    DestroyHierarchy(hidden);
}

TEST_F(LevelLoadingTest, ABundleLevelOfTheSameNameWinsOverTheBuild)
{
    // The bundle's level holds a rock where the build's "Forest" holds a tree.
    ASSERT_TRUE(GetPersistentManager().LoadCachedFile("BuildPlayer-Forest", AppendPathName(m_Folder, "level1")));
    // Forest matches both the cached file BuildPlayer-Forest and level 1 of the build. Getting the
    // rock shows which one was read.
    ASSERT_TRUE(PlayerLoadLevel(std::string("Forest")));
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_NE(nullptr, FindGameObject("Rock"));
    EXPECT_EQ(nullptr, FindGameObject("Tree"));
    // A bundle level has no place in the build's list, so its index is -1 and the name is what
    // identifies it.
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    EXPECT_EQ("Forest", PlayerGetLoadedLevelName());
    EXPECT_TRUE(GetLoadLevel().m_PendingLevelName.empty());
    EXPECT_TRUE(GetPersistentManager().HasMemoryOrCachedSerializedFile("BuildPlayer-Forest")) << "kept for later loads";
}

namespace
{
// Reads every object of a file; returns their instance IDs.
std::vector<int> LoadWholeFile(const std::string& path)
{
    // An object that cannot be read is left out, so callers check the count. IDs are returned
    // instead of pointers because they can still be looked up once the objects are destroyed.
    PersistentManager& persistent = GetPersistentManager();
    std::vector<SInt32> fileIDs;
    persistent.GetAllFileIDs(path, fileIDs);
    std::vector<int> instanceIDs;
    for (SInt32 fileID : fileIDs)
    {
        const int instanceID = persistent.GetInstanceIDFromPathAndFileID(path, fileID);
        if (ReadObjectFromPersistentManager(instanceID) != nullptr)
            instanceIDs.push_back(instanceID);
    }
    return instanceIDs;
}
} // namespace

TEST_F(LevelLoadingTest, UnloadingABundleDestroysOrDetachesItsObjects)
{
    // WriteScene destroys the original, so a Packed object found later was read from the file. It
    // is stored as two objects, the game object and its transform.
    ASSERT_TRUE(WriteScene(AppendPathName(m_Folder, "bundle.assets"), {&NewGameObject("Packed")}));
    const std::vector<std::string> files = {"bundle.assets"};
    // Destroying comes first: it leaves nothing behind, so the second pass can read the same file
    // afresh and keep its objects.
    for (bool unloadAll : {true, false})
    {
        const std::vector<int> loaded = LoadWholeFile("bundle.assets");
        ASSERT_EQ(2u, loaded.size());
        Object* bundle = Object::Produce(ClassID(AssetBundle), 0, kMemBaseObject, kCreateObjectDefault);
        const int bundleID = bundle->GetInstanceID();

        UnloadAssetBundle(bundleID, &files, unloadAll);
        EXPECT_EQ(nullptr, Object::IDToPointer(bundleID));
        EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("bundle.assets"));
        for (int instanceID : loaded)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (unloadAll)
            {
                EXPECT_EQ(nullptr, object);
                continue;
            }
            ASSERT_NE(nullptr, object);
            EXPECT_EQ("", GetPersistentManager().GetPathName(instanceID)) << "alive, detached from its file";
        }
        // Detached objects are left to the caller to destroy. The cast relies on the first ID
        // being the game object, which WriteScene puts ahead of its components.
        if (!unloadAll)
            DestroyHierarchy(*static_cast<GameObject*>(Object::IDToPointer(loaded[0])));
    }

    // ID 0 names no bundle; the call logs and must cope with a null file list.
    UnloadAssetBundle(0, nullptr, true);
    EXPECT_TRUE(m_Log.Contains("Resource file has already been unloaded."));
}

TEST_F(LevelLoadingTest, UnusedAssetsAreUnloadedAndWhatRootsReachIsKept)
{
    // An asset file of two prefabs, read as a script's load would read them.
    GameObject& keptPrefab = NewGameObject("KeptPrefab");
    NewGameObject("KeptPrefabChild", &keptPrefab.GetTransform());
    const std::string prefabs = AppendPathName(m_Folder, "prefabs.assets");
    ASSERT_TRUE(WriteScene(prefabs, {&keptPrefab, &NewGameObject("UnusedPrefab")}));
    std::vector<SInt32> fileIDs;
    GetPersistentManager().GetAllFileIDs("prefabs.assets", fileIDs);
    ASSERT_EQ(6u, fileIDs.size());
    for (SInt32 fileID : fileIDs)
        ASSERT_NE(nullptr, ReadObjectFromPersistentManager(
                               GetPersistentManager().GetInstanceIDFromPathAndFileID("prefabs.assets", fileID)));
    // Looked up by name because keptPrefab was destroyed by WriteScene; the flag makes the loaded
    // copy a root for the collection.
    FindGameObject("KeptPrefab")->SetHideFlags(kDontSaveHideFlag);
    const int keptChildID = FindGameObject("KeptPrefabChild")->GetInstanceID();

    // Run-time objects that are neither scene components nor managers live
    // only while they are not saved with the scene.
    auto makeMaterial = [](int hideFlags) {
        Object* material = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
        material->SetHideFlags(hideFlags);
        return material->GetInstanceID();
    };
    const int keptMaterial = makeMaterial(kDontSaveHideFlag);
    const int unusedMaterial = makeMaterial(0);
    Object* buildSettings = GetBuildSettingsPtr();

    // Makes sure the prefab is there beforehand, or its absence afterwards would prove nothing.
    ASSERT_NE(nullptr, FindGameObject("UnusedPrefab"));
    GarbageCollectSharedAssets(false);
    EXPECT_NE(nullptr, FindGameObject("KeptPrefab"));
    EXPECT_NE(nullptr, Object::IDToPointer(keptChildID)) << "reached through the kept prefab's transform";
    EXPECT_EQ(nullptr, FindGameObject("UnusedPrefab"));
    EXPECT_NE(nullptr, Object::IDToPointer(keptMaterial));
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedMaterial));
    EXPECT_NE(nullptr, FindGameObject("Menu")) << "the scene is never collected";
    EXPECT_EQ(buildSettings, GetBuildSettingsPtr());
    EXPECT_NE(nullptr, Object::IDToPointer(buildSettings->GetInstanceID()));
}

// The frame collects temporary render textures unused for 15 frames; a level
// load collects every unused one at once. Textures still taken stay.
TEST_F(LevelLoadingTest, AQueuedUnloadOfUnusedAssetsCollectsInThePreloadQueuesTurn)
{
    Object* material = Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);
    const int unusedMaterial = material->GetInstanceID();
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::UnloadUnusedAssets();
    EXPECT_FALSE(operation->IsDone());
    EXPECT_NE(nullptr, Object::IDToPointer(unusedMaterial)) << "nothing is collected before the queue runs";
    // Works the queue off from here, without running a player frame.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_EQ(nullptr, Object::IDToPointer(unusedMaterial));
    operation->Release();
}

TEST_F(LevelLoadingTest, TemporaryRenderTexturesAreCollectedByFramesAndLevelLoads)
{
    // The caps are global, so they are saved and put back at the end; the values set here let the
    // pool create a 64 by 64 ARGB32 buffer.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    RenderBufferManager::InitRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();
    auto get = [&pool]() { return pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteDefault); };
    auto alive = [](int id) { return Object::IDToPointer(id) != nullptr; };

    RenderTexture* taken = get();
    RenderTexture* released = get();
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(nullptr, released);
    const int takenID = taken->GetInstanceID();
    const int releasedID = released->GetInstanceID();
    pool.ReleaseTempBuffer(released);
    // The limit has to be passed, not just reached: the texture is alive after 15 unused frames
    // and gone in the 16th.
    for (int frame = 0; frame < 15; ++frame)
    {
        m_Clock.Advance(0.01);
        PlayerLoop(true, false, nullptr);
    }
    EXPECT_TRUE(alive(releasedID)) << "unused for 15 frames";
    m_Clock.Advance(0.01);
    PlayerLoop(true, false, nullptr);
    EXPECT_FALSE(alive(releasedID)) << "unused for 16 frames";

    // The released texture was destroyed and the other is still in use, so this is a new one with
    // a new ID.
    released = get();
    ASSERT_NE(nullptr, released);
    const int secondID = released->GetInstanceID();
    pool.ReleaseTempBuffer(released);
    // The texture was released just now, far from the 15-frame limit, so it is the load that
    // collects it. The taken one outlasts both the frames and the load.
    ASSERT_TRUE(PlayerLoadLevel(1));
    ASSERT_TRUE(FramesUntilLoaded());
    EXPECT_FALSE(alive(secondID));
    EXPECT_TRUE(alive(takenID));

    // Cleanup makes no difference between released and taken: the texture still held goes too.
    pool.Cleanup();
    EXPECT_FALSE(alive(takenID));
    RenderBufferManager::CleanupRenderBufferManager();
    gGraphicsCaps = savedCaps;
}

namespace
{
// Reset gives the object its default state before use. Nothing refers to it yet, so an asset made
// here can be taken by a collection until a caller links it up.
Object* Produce(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return object;
}

// A material whose main texture is the given one.
Tovix::Material& MaterialWithTexture(Object& texture)
{
    Tovix::Material& material = *static_cast<Tovix::Material*>(Produce(ClassID(Material)));
    // The link is made by instance ID in the saved properties, where the collection finds it when
    // it follows the material's references.
    material.GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
        PPtr<Tovix::Texture>(texture.GetInstanceID());
    return material;
}

MeshRenderer& AddRenderer(GameObject& go, Tovix::Material& material)
{
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(Produce(ClassID(MeshRenderer)));
    go.AddComponentInternal(&renderer);
    // The slot has to exist before a material can be put into it.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Tovix::Material>(material.GetInstanceID()), 0);
    return renderer;
}

bool Alive(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}
} // namespace

// The chain is Holder, renderer, material, texture. Removing the renderer cuts it in the middle:
// the game object stays, while the two assets lose their last link to the scene.
TEST_F(LevelLoadingTest, WhatOnlyARemovedRendererReachedGoesWithItAndASecondRunUnloadsNothing)
{
    Object& texture = *Produce(ClassID(Texture2D));
    Tovix::Material& material = MaterialWithTexture(texture);
    const int textureID = texture.GetInstanceID();
    const int materialID = material.GetInstanceID();
    GameObject& holder = NewGameObject("Holder");
    MeshRenderer& renderer = AddRenderer(holder, material);

    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(Alive(materialID)) << "a scene renderer's material";
    EXPECT_TRUE(Alive(textureID)) << "reached through the material";

    DestroySingleObject(&renderer);
    GarbageCollectSharedAssets(false);
    EXPECT_FALSE(Alive(materialID));
    EXPECT_FALSE(Alive(textureID));

    // Started after the second run, so the line found can only come from the third.
    ConsoleLineCapture console;
    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(console.Contains("Unloading 0 unused Assets to reduce memory usage.")) << "nothing left to unload";
}

TEST_F(LevelLoadingTest, BundlesSurviveAndKeepNothingAlive)
{
    Object& listed = *Produce(ClassID(Material));
    const int listedID = listed.GetInstanceID();
    AssetBundle& bundle = *static_cast<AssetBundle*>(Produce(ClassID(AssetBundle)));
    AssetBundle::Container container;
    AssetBundle::AssetInfo info;
    info.asset.SetInstanceID(listedID);
    container.insert(std::make_pair("assets/listed.mat", info));
    // The material is named in each of the three arguments, so the check below rules out each of
    // these routes.
    bundle.SetTables(container, {info.asset}, info);
    const int bundleID = bundle.GetInstanceID();

    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(Alive(bundleID));
    EXPECT_FALSE(Alive(listedID)) << "a bundle's table is not followed";
    DestroySingleObject(&bundle);
}

// The profiler's graph: what each object references directly, by table
// position, and the groups of roots.
TEST_F(LevelLoadingTest, TheReferenceGraphOfASmallSceneIsWhatItsFieldsSay)
{
    Object& texture = *Produce(ClassID(Texture2D));
    Tovix::Material& material = MaterialWithTexture(texture);
    GameObject& holder = NewGameObject("Graph");
    MeshRenderer& renderer = AddRenderer(holder, material);
    Transform& transform = holder.GetTransform();

    std::vector<Object*> objects;
    std::vector<std::string> roots;
    std::vector<int> counts, references;
    // The counts hold one row per object followed by one row per root group, and references is a
    // flat list of positions in objects, cut up by those counts. With counts 2, 0, 1 and
    // references 5, 7, 3, row 0 reaches 5 and 7, row 1 nothing, and row 2 reaches 3.
    CalculateAllObjectReferences(objects, roots, counts, references);
    ASSERT_EQ(objects.size() + roots.size(), counts.size());
    std::vector<std::set<int>> reached;
    size_t next = 0;
    for (int count : counts)
    {
        // Positions are turned into instance IDs; a set, as neither order nor repeats matter to
        // the checks.
        std::set<int> ids;
        for (int i = 0; i < count; ++i)
            ids.insert(objects[size_t(references[next++])]->GetInstanceID());
        reached.push_back(ids);
    }
    ASSERT_EQ(references.size(), next);
    auto reachedBy = [&](Object& object) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] == &object)
                return reached[i];
        ADD_FAILURE() << "not in the table";
        return std::set<int>();
    };
    auto ids = [](std::initializer_list<Object*> list) {
        std::set<int> result;
        for (Object* object : list)
            result.insert(object->GetInstanceID());
        return result;
    };
    // Direct references only: the holder lists its renderer but not the material behind it.
    // Components point back to their game object, so holder and transform refer to each other.
    EXPECT_EQ(ids({&transform, &renderer}), reachedBy(holder));
    EXPECT_EQ(ids({&holder}), reachedBy(transform));
    EXPECT_EQ(ids({&holder, &material}), reachedBy(renderer));
    EXPECT_EQ(ids({&texture}), reachedBy(material));
    EXPECT_EQ(ids({}), reachedBy(texture));

    const std::vector<std::string> expectedRoots = {"ManagedStaticReferences", "Managers", "Selection", "Scene Object",
                                                    "HideAndDontSave, Manager or AssetBundle",
                                                    "Asset has been edited and not yet saved to disk"};
    EXPECT_EQ(expectedRoots, roots);
    // Root rows follow the object rows in the order of the names above, so + 3 is "Scene Object"
    // and the + 2 further down is "Selection".
    const std::set<int>& scene = reached[objects.size() + 3];
    for (Object* object : {static_cast<Object*>(&holder), static_cast<Object*>(&transform), static_cast<Object*>(&renderer)})
        EXPECT_EQ(1u, scene.count(object->GetInstanceID()));
    // Used by the scene, but reached through the renderer and so not a root itself.
    EXPECT_EQ(0u, scene.count(material.GetInstanceID()));
    EXPECT_TRUE(reached[objects.size() + 2].empty()) << "no selection in the player";
}
