/*
 * Sets up and tears down loading tests around a temporary folder, with helpers that unload objects
 * and build assets. FixtureDataFolderTest nests inside TempFolderTest, so the folder is created
 * first and deleted last. While such a test runs, the folder is the process's current directory
 * and the global persistent manager is alive, so both must be undone before the folder goes.
 */
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"

void TempFolderTest::SetUp()
{
    StartObjectModelWithFixtureClasses();
    m_Folder = GetUniqueTempPath("/tmp/tovix-load-test-");
    ASSERT_TRUE(CreateDirectory(m_Folder));
}

void TempFolderTest::TearDown()
{
    DeleteFilesAndDirsRecursive(m_Folder);
}

void FixtureDataFolderTest::SetUp()
{
    TempFolderTest::SetUp();
    m_PreviousDirectory = File::GetCurrentDirectory();
    ASSERT_TRUE(WriteFixtureDataFolder(m_Folder, m_Layout));
    File::SetCurrentDirectory(m_Folder);
    InitPathNamePersistentManager();
}

void FixtureDataFolderTest::TearDown()
{
    UnloadFilesAndCleanupPersistentManager();
    File::SetCurrentDirectory(m_PreviousDirectory);
    TempFolderTest::TearDown();
}

void UnloadFileObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Object), &objects, false);
    for (Object* obj : objects)
        if (obj->GetInstanceID() > 0)
            UnloadObject(obj);
}

void UnloadFilesAndCleanupPersistentManager()
{
    ManagerContext& context = GetManagerContext();
    // Slots are cleared first, so none is left pointing at an object that UnloadFileObjects then
    // unloads.
    for (Object*& manager : context.m_Managers)
        manager = nullptr;
    UnloadFileObjects();
    CleanupPersistentManager();
}

FixtureAsset* MakeFixtureAsset(int value, const std::vector<int>& ints)
{
    FixtureAsset* asset = static_cast<FixtureAsset*>(Object::Produce(kFixtureAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    asset->m_Value = value;
    asset->m_Ints = ints;
    return asset;
}
