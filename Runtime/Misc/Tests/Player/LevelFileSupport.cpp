/*
 * Turns hierarchies built in code into level files and runs the player over them. CollectHierarchy
 * flattens a hierarchy for WriteScene, which writes the list and then destroys the objects, so
 * that what a test finds later was read back from the file. LevelFolderTest has the derived class
 * write a temporary folder, makes it the current directory, loads the global managers and the
 * first level from it, and undoes this in TearDown. FramesUntilLoaded drives later loads by
 * running the player loop on the fake clock.
 */
#include "Runtime/Misc/Tests/Player/LevelFileSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/HangGuard.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

using Tovix::GameObject;

// Appends without clearing, so several roots can share one list. A parent comes before its
// children, which puts the root game object first.
void CollectHierarchy(GameObject& go, std::vector<Object*>& out)
{
    out.push_back(&go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        out.push_back(go.GetComponentPtrAtIndex(i));
    Transform& transform = go.GetTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(*transform.GetChild(i).GetGameObjectPtr(), out);
}

bool WriteScene(const std::string& path, const std::vector<GameObject*>& roots, const std::vector<Object*>& extra)
{
    std::vector<Object*> objects(extra);
    for (GameObject* root : roots)
        CollectHierarchy(*root, objects);
    const bool ok = WriteObjectListToFile(objects, path);
    // Done after the write and whether or not it succeeded: the caller's pointers to roots and
    // extra objects are dead on return.
    for (GameObject* root : roots)
        DestroyHierarchy(*root);
    for (Object* obj : extra)
        DestroySingleObject(obj);
    return ok;
}

bool WriteEmptySharedAssets(const std::string& folder, int levels)
{
    bool ok = true;
    for (int level = 0; level < levels; ++level)
        ok = WriteObjectListToFile({}, AppendPathName(folder, Format("sharedassets%d.assets", level))) && ok;
    return ok;
}

std::vector<Object*> NewGlobalManagers(const std::vector<std::string>& levels)
{
    std::vector<Object*> managers;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        // A slot without a class is left out, so the list can be shorter than kGlobalManagerCount.
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        Object* manager = Object::Produce(context.m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
        manager->Reset();
        if (slot == ManagerContext::kBuildSettings)
            static_cast<BuildSettings*>(manager)->levels.assign(levels.begin(), levels.end());
        managers.push_back(manager);
    }
    return managers;
}

GameObject* FindGameObject(const std::string& name)
{
    std::vector<GameObject*> all;
    Object::FindObjectsOfType(all);
    for (GameObject* go : all)
        if (name == go->GetName())
            return go;
    return nullptr;
}

void LevelFolderTest::SetUp()
{
    StartPlayerSceneForTests();
    m_Folder = GetUniqueTempPath("/tmp/tovix-level-test-");
    ASSERT_TRUE(CreateDirectory(m_Folder));
    ASSERT_TRUE(WriteDataFolder(m_Folder));
    m_PreviousDirectory = File::GetCurrentDirectory();
    // The folder has to be current before anything is loaded, as "mainData" is given by a relative
    // path.
    File::SetCurrentDirectory(m_Folder);
    InitPathNamePersistentManager();
    ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
    CreateBehaviourManagersForTests();
    ResetPlayerLoopState();
    PlayerLoadFirstLevel();
}

void LevelFolderTest::TearDown()
{
    ReleasePreloadManager();
    SetLevelLoadIntegration(nullptr);
    ReleaseBehaviourManagersForTests();
    // The slots are emptied before the managers are destroyed with the other objects, so none is
    // left pointing at a dead one.
    for (Object*& manager : GetManagerContext().m_Managers)
        manager = nullptr;
    DestroyAllObjectsForTests();
    CleanupPersistentManager();
    File::SetCurrentDirectory(m_PreviousDirectory);
    DeleteFilesAndDirsRecursive(m_Folder);
    ResetLoadLevel(-1);
}

bool LevelFolderTest::FramesUntilLoaded()
{
    for (HangGuard guard; IsLoadingLevel() && !guard.Expired();)
    {
        m_Clock.Advance(0.001);
        PlayerLoop(true, false, nullptr);
    }
    // Asked again because the loop also ends when the guard expires.
    return !IsLoadingLevel();
}
