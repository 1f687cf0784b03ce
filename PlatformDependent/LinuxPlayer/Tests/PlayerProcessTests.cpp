// The whole player in a child process: start-up on a generated data folder,
// frames, a level load, the quit path and its exit status. Each test copies
// the child program into an application folder of its own, since the data
// folder is found beside the executable.

#include "Runtime/File/File.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleTitleLevel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>

// Handed to posix_spawn, so the child sees the changes a test makes with setenv.
extern char** environ;

namespace
{
// The defaults describe a child that could not be spawned or was killed at the time limit: not
// exited, status -1, signal 0. Otherwise either the status or the signal is filled in, depending
// on how the child ended.
struct ChildResult
{
    bool exited = false;
    int exitStatus = -1;
    int signal = 0;
};

const std::vector<GameLevelDescription>& SampleLevels()
{
    static const std::vector<GameLevelDescription> levels = {
        {"Assets/First.scene", {{"Root", -1}, {"Child", 0}}},
        {"Assets/Second.scene", {{"Platform", -1}}},
    };
    return levels;
}

class PlayerProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        m_Program = m_Folder / "player";
        std::error_code error;
        // A hard link avoids copying the program but cannot cross file systems, so a copy is the
        // fallback. The copy resets `error` when it succeeds, and the assertion below therefore
        // judges whichever attempt came last.
        std::filesystem::create_hard_link(PLAYER_TEST_CHILD, m_Program, error);
        if (error)
            std::filesystem::copy_file(PLAYER_TEST_CHILD, m_Program, error);
        ASSERT_FALSE(error) << error.message();
        // Done before a test body runs, because the tests build the objects of their data folders
        // in this process.
        StartObjectModelForGameData();
    }

    void WriteData(const std::string& relativeFolder)
    {
        ASSERT_TRUE(WriteGameDataFolder(m_Folder / relativeFolder, SampleLevels()));
    }

    // Runs the child with a scenario; the player log goes to "player.log".
    ChildResult Run(const std::string& scenario, int timeoutSeconds = 60)
    {
        std::vector<std::string> args = {m_Program, scenario, "-batchmode", "-logfile", LogPath()};
        std::vector<char*> argv;
        // The pointers lead into the strings of `args`, so that vector must stay unchanged until
        // posix_spawn has returned. The list must end with a null pointer.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = m_Folder / "stdout.txt";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must come after the open above: descriptor 2 becomes a duplicate of 1, so error output
        // lands in the same file. In the other order it would go to the test's own standard
        // output.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, m_Program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ChildResult result;
        if (spawned != 0)
            return result;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        // With WNOHANG the call returns 0 while the child still runs, so the loop can watch the
        // deadline. The call that returns the pid has also reaped the child.
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                // SIGKILL cannot be caught, so the blocking wait that follows ends and leaves no
                // zombie. The result keeps its defaults, which makes a timed-out child look
                // neither exited nor signalled.
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the player did not end within " << timeoutSeconds << " s";
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        result.exited = WIFEXITED(status);
        // The exit status has a meaning just after a normal exit, and the signal number just after
        // a death by signal, so each is read under its own test.
        result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return result;
    }

    std::string LogPath() const { return m_Folder / "player.log"; }
    std::string Log() const
    {
        std::string text;
        // Reads the file anew on each call, so it is meant for use after Run has returned and the
        // child has finished writing.
        ReadStringFromFile(&text, LogPath());
        return text;
    }

    TempFolder m_Folder;
    std::string m_Program;
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST_F(PlayerProcess, StartsLoadsLevelOneAndQuitsWithStatusZero)
{
    WriteData("Data");
    const ChildResult result = Run("load-level");
    const std::string log = Log();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.exitStatus) << log;
    EXPECT_TRUE(Contains(log, "Initialize engine version: ")) << log;
    EXPECT_TRUE(Contains(log, "UnloadTime: ")) << log;
    EXPECT_TRUE(Contains(log, "test: loaded level 1\n")) << log;
}

TEST_F(PlayerProcess, DataWithoutTypeTreesStampedWithTheStartUpVersionIsRead)
{
    // Without type trees a file is read only under the engine's own version
    // string: the one start-up prints must be the one the tooling stamps.
    SerializedFileSettings settings;
    settings.storeTypeTrees = false;
    ASSERT_TRUE(WriteGameDataFolder(m_Folder / "Data", SampleLevels(), settings));
    const ChildResult result = Run("load-level");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    // The version comes from the same settings that stamped the files, and the line break at the
    // end rules out a match on a longer version string.
    EXPECT_TRUE(Contains(log, ("Initialize engine version: " + settings.engineVersion + "\n").c_str())) << log;
    EXPECT_FALSE(Contains(log, "Invalid serialized file version")) << log;
    EXPECT_TRUE(Contains(log, "test: loaded level 1\n")) << log;
}

TEST_F(PlayerProcess, WithoutMainDataStartUpFailsWithStatusOne)
{
    // The folder exists but is empty, so this covers a missing mainData and not a missing folder.
    ASSERT_TRUE(CreateDirectory(m_Folder / "Data"));
    const ChildResult result = Run("load-level");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_TRUE(Contains(Log(), "Failed to locate data folder\n")) << Log();
}

TEST_F(PlayerProcess, DataBelowContentsIsFoundToo)
{
    WriteData("Contents/Data");
    const ChildResult result = Run("load-level");
    EXPECT_EQ(0, result.exitStatus) << Log();
    EXPECT_TRUE(Contains(Log(), "test: loaded level 1\n")) << Log();
}

TEST_F(PlayerProcess, ACancelledQuitKeepsFramesRunningUntilTheNextQuit)
{
    WriteData("Data");
    const ChildResult result = Run("cancel-quit");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    EXPECT_TRUE(Contains(log, "test: quit cancelled\n")) << log;
    EXPECT_TRUE(Contains(log, "test: frames ran after the cancel\n")) << log;
}

TEST_F(PlayerProcess, ATerminateSignalQuitsThroughTheQuitPath)
{
    WriteData("Data");
    const ChildResult result = Run("signal");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.exitStatus) << Log();
}

TEST_F(PlayerProcess, ASecondTerminateSignalEndsTheProcessAtOnce)
{
    WriteData("Data");
    const ChildResult result = Run("signal-twice");
    // Two signals must end in death by SIGTERM, not in a normal exit: WIFEXITED is then false and
    // the signal number is reported. A single one, in the test above, must give an exit with
    // status 0.
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(SIGTERM, result.signal);
}

// The player itself fills in every hook and service a lower layer leaves to
// it, not only a test. Left null on purpose: the batch-mode screen switch,
// whose null means the base screen manager's own. The configuration dialog
// and the cursors are the windowed player's entry's, which this child's
// batch entry does not run.
TEST_F(PlayerProcess, TheStartUpFillsInEveryHookAndService)
{
    WriteData("Data");
    const ChildResult result = Run("hooks");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    // Without this line the check did not run to its report, and a lack of "unset" lines would
    // prove nothing; hence an assertion ahead of the parsing.
    ASSERT_TRUE(Contains(log, "test: hooks checked\n")) << log;
    std::string unset;
    // The prefix is 12 characters long, so the name runs from at + 12 to the line break. A line
    // "test: unset A.b" adds "A.b " with a space after it, which is why the expected text ends in
    // one. The comparison also fixes the order of the names.
    for (size_t at = log.find("test: unset "); at != std::string::npos; at = log.find("test: unset ", at + 1))
        unset += log.substr(at + 12, log.find('\n', at) - at - 12) + " ";
    EXPECT_EQ("PlayerSubsystemHooks.displayScreenSelectorIfNecessary PlayerSubsystemHooks.cleanupCursors "
              "PlayerSubsystemHooks.initializeCursors PlayerSubsystemHooks.setCursor "
              "PlayerSubsystemHooks.switchScreenToBatchmode ",
              unset);
}

TEST_F(PlayerProcess, QualityChangesAskThePlayersScreenToRebuildTheSurface)
{
    WriteData("Data");
    // The quality level is stored as a preference: keep it out of the user's folder.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since the setenv below may invalidate the pointer that getenv returned.
    const std::string previous = savedConfig != nullptr ? savedConfig : "";
    // Set in this process because the child inherits its environment; the old state is put back as
    // soon as the child has ended. A variable that was not set is removed again, not left behind
    // as an empty one.
    setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
    const ChildResult result = Run("quality");
    if (savedConfig != nullptr)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    // The level, the anti-aliasing and the sync each ask; the frame's end switches once.
    EXPECT_TRUE(Contains(log, "test: resolution requests 3\n")) << log;
    EXPECT_TRUE(Contains(log, "test: switches 1 to 640x480\n")) << log;
}

// The choice of data folder, without a process.
TEST(SelectDataFolder, TheFolderBelowContentsWinsAndOnlyFoldersWithMainDataCount)
{
    struct Case
    {
        const char* name;
        bool inside, insideHasMain, beside, besideHasMain;
        const char* expected; // relative to the application folder, "" none
    };
    // Each row says which folders exist and which hold mainData. In "inside without mainData" both
    // exist, but the folder below Contents is empty, so the choice falls to "Data".
    const Case cases[] = {
        {"beside only", false, false, true, true, "Data"},
        {"inside only", true, true, false, false, "Contents/Data"},
        {"both", true, true, true, true, "Contents/Data"},
        {"inside without mainData", true, false, true, true, "Data"},
        {"neither holds mainData", true, false, true, false, ""},
        {"no folders", false, false, false, false, ""},
    };
    for (const Case& c : cases)
    {
        TempFolder app;
        for (auto [present, hasMain, folder] : {std::tuple{c.inside, c.insideHasMain, "Contents/Data"},
                                                std::tuple{c.beside, c.besideHasMain, "Data"}})
        {
            if (!present)
                continue;
            std::filesystem::create_directories(app / folder);
            // One byte of content will do, so these cases test the choice of folder and not the
            // reading of its data.
            if (hasMain)
                std::ofstream(app / folder + "/mainData") << "x";
        }
        const std::string expected = *c.expected ? app / c.expected : std::string();
        EXPECT_EQ(expected, SelectDataFolderIn(app.Path())) << c.name;
    }
}

namespace
{
template<class T>
T* AddTo(Tovix::GameObject& go, std::vector<Object*>& made)
{
    // T must supply GetClassIDStatic, which ties the produced class to the cast. The component is
    // listed in `made`, reset, and then attached to its game object.
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(component);
    component->Reset();
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

// Level 0: a static ground box whose top is at y = 0 and ten unit boxes on
// 2D rigid bodies stacked above it; the fifth is tilted 30 degrees about x.
std::vector<GameLevelDescription> StackLevels()
{
    std::vector<GameObjectEntry> objects = {{"Ground", -1}};
    // The ground takes index 0, so the box made at i == 4 is game object 5, the one StackContent
    // tilts. The scenario looks for the name "Tilted", so the name and that index must change
    // together.
    for (int i = 0; i < 10; ++i)
        objects.push_back({i == 4 ? std::string("Tilted") : "Box" + std::to_string(i), -1});
    return {{"Assets/Stack.scene", objects}};
}

FirstLevelContent StackContent()
{
    FirstLevelContent content;
    content.build = [](const std::vector<Tovix::GameObject*>& gameObjects, SerializedFileWriter&,
                       std::vector<Object*>& made, std::vector<Object*>&, std::vector<Object*>&) {
        // A box of height 1 centred at -0.5 has its top at 0. The ground gets a collider and no
        // rigid body, so it is not among the bodies counted.
        gameObjects[0]->GetTransform().SetLocalPosition(Vector3f(0, -0.5f, 0));
        AddTo<BoxCollider2D>(*gameObjects[0], made)->SetSize(Vector2f(20, 1));
        for (size_t i = 1; i < gameObjects.size(); ++i)
        {
            Transform& transform = gameObjects[i]->GetTransform();
            // Centres are 1.05 apart: the first box starts at 0.5, resting on the ground, and the
            // second at 1.55, which leaves a gap of 0.05 below it. Each later box adds such a gap,
            // so the stack has to fall before it can settle.
            transform.SetLocalPosition(Vector3f(0, 0.5f + 1.05f * float(i - 1), 0));
            // A quaternion holds half the angle: 30 degrees about x gives x = sin(15 degrees),
            // about 0.2588, and w about 0.9659. The scenario checks for the same value.
            if (i == 5)
                transform.SetLocalRotation(Quaternionf(std::sin(0.5f * 30 * 0.017453292f), 0, 0,
                                                       std::cos(0.5f * 30 * 0.017453292f)));
            AddTo<Rigidbody2D>(*gameObjects[i], made);
            AddTo<BoxCollider2D>(*gameObjects[i], made);
        }
        return true;
    };
    return content;
}
} // namespace

TEST_F(PlayerProcess, StackedBoxesFallSettleAndSleepUnder2DPhysics)
{
    ASSERT_TRUE(WriteGameDataFolder(m_Folder / "Data", StackLevels(), SerializedFileSettings(), ScriptAssemblyContent(),
                                    {}, StackContent()));
    const ChildResult result = Run("physics2d-stack");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    // The whole line is matched, so one pose mismatch, one body still awake or a report at another
    // step count fails the test.
    EXPECT_TRUE(Contains(log, "test: physics2d steps 300 mismatches 0 tilt lost 0 asleep 10 total bodies 10\n")) << log;
}

TEST_F(PlayerProcess, TheSampleCrateLandsOnThePlatformAndSleeps)
{
    // The sample level stands second, which makes it level 1, the one the crate scenario loads on
    // its first frame.
    const std::vector<GameLevelDescription> levels = {{"Assets/Scenes/Start.scene", {{"Main", -1}}}, MakeSampleTitleLevel(false)};
    ASSERT_TRUE(WriteGameDataFolder(m_Folder / "Data", levels));
    const ChildResult result = Run("physics2d-crate");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    int level = -1, steps = 0, asleep = 0;
    float y = 0;
    const size_t at = log.find("test: crate ");
    ASSERT_NE(std::string::npos, at) << log;
    // A count of 4 shows that the whole line was parsed; with fewer, the later checks would judge
    // the starting values.
    ASSERT_EQ(4, std::sscanf(log.c_str() + at, "test: crate level %d steps %d y %f asleep %d", &level, &steps, &y, &asleep))
        << log;
    EXPECT_EQ(1, level);
    EXPECT_EQ(200, steps);
    EXPECT_NEAR(SampleTitleLevel::kCrateRestingY, y, 0.02f);
    EXPECT_EQ(1, asleep);

    float gap = 1;
    int left = 0, right = 0;
    const size_t sign = log.find("test: sign ");
    ASSERT_NE(std::string::npos, sign) << log;
    ASSERT_EQ(3, std::sscanf(log.c_str() + sign, "test: sign gap %f left %d right %d", &gap, &left, &right)) << log;
    // The scenario reports the largest gap seen during the run, so one moment of the joint coming
    // apart is enough to fail.
    EXPECT_LT(gap, 0.01f) << "the hinge holds the sign";
    EXPECT_EQ(1, left) << "it swings to both sides";
    EXPECT_EQ(1, right);
}

// The sample title level's sparks (the fixture's second level here) emit by
// their rate from the level's first frame on and outlive the run, so the
// count is the rate times the time; their renderer shows once they have
// particles.
TEST_F(PlayerProcess, TheSampleSparksEmitByTheirRate)
{
    const std::vector<GameLevelDescription> levels = {{"Assets/Scenes/Start.scene", {{"Main", -1}}}, MakeSampleTitleLevel(false)};
    ASSERT_TRUE(WriteGameDataFolder(m_Folder / "Data", levels));
    const ChildResult result = Run("sample-sparks");
    const std::string log = Log();
    EXPECT_EQ(0, result.exitStatus) << log;
    int frames = 0, particles = 0, visible = 0;
    float seconds = 0;
    const size_t at = log.find("test: sparks ");
    ASSERT_NE(std::string::npos, at) << log;
    ASSERT_EQ(4, std::sscanf(log.c_str() + at, "test: sparks frames %d seconds %f particles %d visible %d", &frames,
                             &seconds, &particles, &visible))
        << log;
    EXPECT_EQ(100, frames);
    // 100 frames in 1.6129 seconds means steps of 1/62 s.
    EXPECT_NEAR(100.0f / 62.0f, seconds, 1e-3f);
    // The count is whole while rate times time is not, so one particle of difference is allowed. A
    // rate of 10 would give 16.13, and both 16 and 17 would pass.
    EXPECT_NEAR(SampleTitleLevel::kSparksPerSecond * seconds, float(particles), 1.0f) << log;
    EXPECT_EQ(1, visible);
}
