// The NavMesh asset as a game meets it: written by the test tooling (navfixture)
// through the engine's serializer, read by the persistent manager on the main
// thread and on the loading thread, and awoken into a working mesh.
#include "Runtime/File/File.h"
#include "Runtime/NavMesh/Tests/NavMeshTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/NavFixture/Text/NavProcess.h"

#include <memory>
#include <thread>

using namespace NavMeshTest;

namespace
{
// Writes a two-tile mesh and its asset file into a fresh folder for each test, loads the file
// through a new persistent manager and passes the result to one shared check. SetUp runs the
// fixture tool twice, and the order matters because the second run reads the text the first one
// wrote. Both tests look the mesh up as file ID 1, while the check expects its terrain data at
// file ID 2 of the same file. The tests differ in the thread that reads the file. TearDown unloads
// objects while the manager still exists.
class AssetFile : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        m_Folder = GetUniqueTempPath("/tmp/tovix-navmesh-test-");
        ASSERT_TRUE(CreateDirectory(m_Folder));
        const std::string text = m_Folder + "/grid.txt";
        m_Path = m_Folder + "/navmesh.assets";
        ASSERT_EQ(0, RunNavProgram({NAVFIXTURE, "write", "two-tile-grid", text}, nullptr));
        // The three numbers come back as the heightmap position (0, -1.5, 2) in
        // ExpectWorkingAsset, so the two places must change together.
        ASSERT_EQ(0, RunNavProgram({NAVFIXTURE, "asset", text, m_Path, "--terrain", "0", "-1.5", "2"}, nullptr));
        m_Manager.reset(new PathNamePersistentManager(0, 2));
    }
    void TearDown() override
    {
        m_Manager->IntegrateAllThreadedObjects();
        std::vector<Object*> objects;
        // The list is complete before the first unload, so unloading does not disturb the search.
        // Objects whose ID is zero or negative are left alone.
        Object::FindObjectsOfType(ClassID(Object), &objects, false);
        for (Object* obj : objects)
            if (obj->GetInstanceID() > 0)
                UnloadObject(obj);
        m_Manager.reset();
        DeleteFilesAndDirsRecursive(m_Folder);
        AssetTest::TearDown();
    }

    // A failed ASSERT returns from this helper only, not from the calling test, so both tests call
    // it as their last step.
    void ExpectWorkingAsset(const NavMesh* asset)
    {
        ASSERT_NE(nullptr, asset);
        EXPECT_STREQ("NavMesh", asset->GetName());
        ASSERT_NE(nullptr, asset->GetNavMesh()) << "awoken: the run-time mesh exists";
        EXPECT_EQ(2, asset->GetNavMesh()->getLoadedTileCount());
        EXPECT_NE(nullptr, asset->GetHeightMeshQuery()) << "the terrain came with it";

        ASSERT_EQ(1u, asset->GetHeightmaps().size());
        EXPECT_EQ(Vector3f(0.0f, -1.5f, 2.0f), asset->GetHeightmaps()[0].position);
        const int terrainID = asset->GetHeightmaps()[0].terrainData.GetInstanceID();
        // The terrain reference has to resolve to the ID the manager gives object 2 of this very
        // file; a reference left unresolved, or one into another file, fails here.
        EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID(m_Path, 2), terrainID);
        Object* terrain = asset->GetHeightmaps()[0].terrainData;
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(156, terrain->GetClassID());

        NavMeshPath path;
        dtQueryFilter filter;
        EXPECT_GT(const_cast<NavMesh*>(asset)->CalculatePolygonPath(&path, Vector3f(1.5f, 0, 1.5f), Vector3f(12.5f, 0, 1.5f), filter), 0);
        EXPECT_EQ(kPathComplete, path.m_Status);
    }

    std::string m_Folder, m_Path;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
};
} // namespace

TEST_F(AssetFile, LoadsOnTheMainThread)
{
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(m_Path, 1);
    Object* object = m_Manager->ReadObject(id);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(194, object->GetClassID());
    ExpectWorkingAsset(static_cast<NavMesh*>(object));
}

TEST_F(AssetFile, LoadsOnTheLoadingThread)
{
    std::thread loader([&] { EXPECT_EQ(0, m_Manager->LoadFileCompletelyThreaded(m_Path, nullptr, nullptr, -1, false, nullptr)); });
    // The join comes before the integration, so the main thread does not start on the objects
    // while the file is still being read.
    loader.join();
    m_Manager->IntegrateAllThreadedObjects();
    const int id = m_Manager->GetInstanceIDFromPathAndFileID(m_Path, 1);
    // A look-up by ID instead of ReadObject: the object must already exist through the threaded
    // load.
    Object* object = Object::IDToPointer(id);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(194, object->GetClassID());
    ExpectWorkingAsset(static_cast<NavMesh*>(object));
}
