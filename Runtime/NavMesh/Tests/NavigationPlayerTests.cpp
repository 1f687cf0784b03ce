// Navigation as a game meets it: a level written by the data-folder writer
// (its NavMesh asset built by the navigation fixture tooling, the scene's
// navigation settings, agents), run by the real player in batch mode and
// driven through its frame hook in a child process.
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <spawn.h>

extern char** environ;

namespace
{
// Lists the object in made before returning it, which is how the data-folder writer learns of it.
// The cast is unchecked, so classID has to name T's class.
template<class T>
T* Make(std::vector<Object*>& made, int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    made.push_back(object);
    object->Reset();
    return static_cast<T*>(object);
}

// A 40 x 40 m mesh of one-metre cells; its small walkable radius keeps the
// agents' search box low, so 3 m above the ground is off the mesh.
NavMesh* MakeFieldMesh(std::vector<Object*>& made)
{
    NavGridLayout layout;
    layout.cellsPerTile = 40;
    layout.maxPolys = 2048;
    layout.walkableRadius = 0.1f;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Fails before any object is produced, so made gains no half-filled mesh.
    if (!BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error))
        return nullptr;
    NavMesh* navmesh = Make<NavMesh>(made, ClassID(NavMesh));
    navmesh->SetName("Field");
    navmesh->SetData(bytes.data(), bytes.size());
    return navmesh;
}

class NavigationPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        // The program sits beside the Data folder that WriteLevel fills, and Run passes no data
        // path on the command line.
        m_Program = m_Folder / "player";
        std::error_code error;
        // A hard link avoids copying the program but cannot cross file systems, hence the copy
        // when it fails. The copy sets error anew, so the assertion judges whichever step came
        // last.
        std::filesystem::create_hard_link(NAVIGATION_PLAYER_CHILD, m_Program, error);
        if (error)
            std::filesystem::copy_file(NAVIGATION_PLAYER_CHILD, m_Program, error);
        ASSERT_FALSE(error) << error.message();
        StartObjectModelForGameData();
    }

    // Level 0: "Walker" at (5, 0, 5), "High" 3 m above the mesh, the
    // navigation settings with the field's mesh, or without one.
    bool WriteLevel(bool withMesh)
    {
        FirstLevelContent content;
        // Runs inside WriteGameDataFolder once the game objects exist. The mesh is listed as an
        // asset and the settings as a level manager, with the settings referring to the mesh.
        content.build = [withMesh](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter&,
                                   std::vector<Object*>& made, std::vector<Object*>& assets,
                                   std::vector<Object*>& levelManagers) {
            NavMeshSettings* settings = Make<NavMeshSettings>(made, ClassID(NavMeshSettings));
            if (withMesh)
            {
                NavMesh* navmesh = MakeFieldMesh(made);
                if (navmesh == nullptr)
                    return false;
                settings->SetNavMesh(PPtr<NavMesh>(navmesh));
                assets.push_back(navmesh);
            }
            levelManagers.push_back(settings);
            // Matched by index with the names in the level description below: Walker first, High
            // second. A third game object needs a third position.
            const Vector3f positions[] = {Vector3f(5, 0, 5), Vector3f(8, 3, 5)};
            for (size_t i = 0; i < gameObjects.size(); ++i)
            {
                gameObjects[i]->GetTransform().SetPosition(positions[i]);
                NavMeshAgent* agent = Make<NavMeshAgent>(made, ClassID(NavMeshAgent));
                // The child reads both values back from its agent, and the walk's turn limit and
                // arrival check follow from them.
                agent->SetStoppingDistance(0.5f);
                agent->SetAngularSpeed(90.0f);
                Tovix::GameObject::AddComponentInternal(*gameObjects[i], *agent);
            }
            return true;
        };
        const std::vector<GameLevelDescription> levels = {{"Assets/Field.scene", {{"Walker", -1}, {"High", -1}}}};
        return WriteGameDataFolder(m_Folder / "Data", levels, SerializedFileSettings(), ScriptAssemblyContent(), {},
                                   content);
    }

    // The child's exit status (-1 when it did not end); its log in `log`.
    int Run(const std::string& scenario, std::string& log)
    {
        const std::string logPath = m_Folder / "player.log";
        std::vector<std::string> args = {m_Program, scenario, "-batchmode", "-logfile", logPath};
        std::vector<char*> argv;
        // The pointers refer into the strings of args, so args has to be complete before this loop
        // and live until the spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        // The spawn call finds the end of the arguments by this null entry.
        argv.push_back(nullptr);
        const std::string config = m_Folder / "config";
        std::filesystem::create_directories(config);
        // Set in this process before the spawn, because the child receives its variables through
        // environ. It keeps the player's configuration inside the temporary folder.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        pid_t pid = -1;
        if (posix_spawn(&pid, m_Program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        const int status = WaitForPlayerExit(pid, 120);
        // Read after the wait whatever the status, so a failing test can print the child's log.
        ReadStringFromFile(&log, logPath);
        return status;
    }

    TempFolder m_Folder;
    std::string m_Program;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(NavigationPlayer, AgentsWalkTheGeneratedLevel)
{
    ASSERT_TRUE(WriteLevel(true));
    std::string log;
    ASSERT_EQ(0, Run("walk", log)) << log;
    EXPECT_TRUE(Contains(log, "test: walker in crowd 1")) << log;
    EXPECT_TRUE(Contains(log, "test: walker destination 1")) << log;
    // This message and the next come from High, which starts too far above the mesh to join the
    // crowd, so its destination is refused.
    EXPECT_TRUE(Contains(log, "Failed to create agent because it is not close enough to the NavMesh")) << log;
    EXPECT_TRUE(Contains(log, "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."))
        << log;
    EXPECT_TRUE(Contains(log, "test: high destination 0")) << log;

    const size_t at = log.find("test: walker frames ");
    ASSERT_NE(std::string::npos, at) << log;
    int frames = 0;
    float distance = 0, stopping = 0, turnExcess = 0, pastHeading = 0;
    // The format mirrors the report printed by Walk in the child, and all five values have to be
    // found. A change to one text needs the same change in the other.
    ASSERT_EQ(5, std::sscanf(log.c_str() + at, "test: walker frames %d distance %f stopping %f turn excess %f past heading %f",
                             &frames, &distance, &stopping, &turnExcess, &pastHeading));
    // 900 is the frame at which the child gives up, so a smaller number means the walker arrived
    // by itself.
    EXPECT_LT(frames, 900) << "it stopped";
    // With the stopping distance of 0.5 the walker may end up to 0.6 m from the target, measured
    // horizontally.
    EXPECT_LE(distance, stopping + 0.1f);
    // The margin of 0.0001 rad covers rounding and is small beside the 0.0524 rad allowed per
    // frame.
    EXPECT_LE(turnExcess, 1e-4f) << "never more than the angular speed per frame";
    EXPECT_LE(pastHeading, 1e-4f) << "never past the heading left";
}

TEST_F(NavigationPlayer, WithoutAMeshAgentsStayOutOfTheCrowd)
{
    ASSERT_TRUE(WriteLevel(false));
    std::string log;
    ASSERT_EQ(0, Run("no-mesh", log)) << log;
    // The level has navigation settings but no mesh in them, so the agent is not created in the
    // crowd and its destination is refused.
    EXPECT_TRUE(Contains(log, "Failed to create agent because there is no valid NavMesh")) << log;
    EXPECT_TRUE(Contains(log, "test: walker destination 0")) << log;
}
} // namespace
