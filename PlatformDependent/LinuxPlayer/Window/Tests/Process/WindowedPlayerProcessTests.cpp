// The player started with a display: it opens its window instead of running in
// batch mode, runs frames, and a terminate request quits it through the quit
// path, also while the configuration dialog is open; a script's GUI window
// gets a real mouse click made on the display.

#include "Tests/Support/Instrumented.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildWait.h"
#include "PlatformDependent/LinuxPlayer/Window/DisplayModeSource.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/BuiltinResourcesFile.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a command prints; empty when it fails.
std::string FirstLineOf(const std::string& command)
{
    std::string line;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        if (std::fgets(buffer, sizeof(buffer), pipe))
            line = buffer;
        if (pclose(pipe) != 0)
            line.clear();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// A copy of the player in an application folder of its own, with a one-level
// game and a preferences folder of its own.
class WindowedPlayerProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!InitializeWindowSystem())
        {
            GTEST_SKIP() << "no window system (DISPLAY unset or the x11 driver fails)";
        }
        ASSERT_FALSE(m_App.Path().empty());
        m_Program = m_App / "player";
        std::filesystem::copy_file(PLAYER_EXECUTABLE, m_Program);
        StartObjectModelForGameData();
        ASSERT_TRUE(WriteGameDataFolder(m_App / "Data", {{"Assets/First.scene", {{"Root", -1}}}}));
        const std::string config = m_App / "config";
        std::filesystem::create_directories(config + "/player");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // In sanitizer builds: SDL's start-up leaves a D-Bus buffer allocated until exit.
        const std::string suppressions = m_App / "leaks.supp";
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    }

    // Until the log holds `part` or the player ends; false after `seconds`.
    bool WaitForLog(pid_t pid, const char* part, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds * kInstrumentedSlowdown);
        while (!Contains(Log(), part))
        {
            if (std::chrono::steady_clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string PrefsPath() const { return m_App / "config/player/PlayerPrefs"; }
    std::string LogPath() const { return m_App / "player.log"; }
    // Read directly: the file may not exist yet, and that is no error to log.
    std::string Log() const
    {
        std::ifstream file(LogPath());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Starts the player with its log in LogPath and these options after it; -1 on failure.
    pid_t Start(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {m_Program, "-logfile", LogPath()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, m_Program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        return pid;
    }

    TempFolder m_App;
    std::string m_Program;
};
} // namespace

TEST_F(WindowedPlayerProcess, OpensItsWindowRunsFramesAndQuitsOnATerminateRequest)
{
    // The stored choice skips the configuration dialog and asks for a window;
    // the window's size is stored by the player itself.
    std::ofstream(PrefsPath()) << "i\tScreenmanager Is Fullscreen mode\t0\n"
                                  "i\tScreenmanager Press alt to display\t1\n";
    const pid_t pid = Start({});
    ASSERT_GT(pid, 0);

    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the player ended early";
    kill(pid, SIGTERM);
    const int status = WaitForPlayerExit(pid, 30);
    EXPECT_EQ(0, status) << Log();
    std::string stored;
    ReadStringFromFile(&stored, PrefsPath());
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Width\t1024\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Height\t768\n")) << stored;
}

TEST_F(WindowedPlayerProcess, AStoredFullScreenSizeLargerThanTheDisplayOpensAtOneThatFits)
{
    DisplayModeInfo display;
    ASSERT_TRUE(GetSDLDisplayModeSource().GetCurrentMode(0, display));
    // Stored on a larger display than this one.
    std::ofstream(PrefsPath()) << "i\tScreenmanager Is Fullscreen mode\t1\n"
                               << "i\tScreenmanager Resolution Width\t" << display.width + 320 << "\n"
                               << "i\tScreenmanager Resolution Height\t" << display.height + 256 << "\n"
                               << "i\tScreenmanager Press alt to display\t1\n";
    const pid_t pid = Start({});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the player ended early\n" << Log();
    if (HasProgram("xdotool"))
    {
        const std::string xWindow = FirstLineOf("xdotool search --onlyvisible --pid " + std::to_string(pid));
        const std::string place = FirstLineOf("xdotool getwindowgeometry --shell " + xWindow + " | grep -E '^(X|Y)=' | tr '\\n' ' '");
        EXPECT_EQ(std::string::npos, place.find('-')) << "the window lies off the display: " << place;
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForPlayerExit(pid, 30)) << Log();
    std::string stored;
    ReadStringFromFile(&stored, PrefsPath());
    int width = 0, height = 0;
    std::istringstream lines(stored);
    for (std::string line; std::getline(lines, line);)
    {
        std::sscanf(line.c_str(), "i\tScreenmanager Resolution Width\t%d", &width);
        std::sscanf(line.c_str(), "i\tScreenmanager Resolution Height\t%d", &height);
    }
    EXPECT_GT(width, 0) << stored;
    EXPECT_GT(height, 0) << stored;
    EXPECT_LE(width, display.width) << stored;
    EXPECT_LE(height, display.height) << stored;
}

// Sizes no window can have, stored by hand or by a broken build: the player
// opens at its default size, says so once and stores the default.
TEST_F(WindowedPlayerProcess, AnUnusableStoredResolutionFallsBackToTheDefaultAndIsReplaced)
{
    const struct
    {
        int width, height, fullscreen;
    } cases[] = {{-5, -5, 0}, {0, 0, 1}, {100000, 100000, 0}};
    for (const auto& c : cases)
    {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        std::ofstream(PrefsPath()) << "i\tScreenmanager Is Fullscreen mode\t" << c.fullscreen << "\n"
                                   << "i\tScreenmanager Resolution Width\t" << c.width << "\n"
                                   << "i\tScreenmanager Resolution Height\t" << c.height << "\n"
                                   << "i\tScreenmanager Press alt to display\t1\n";
        const pid_t pid = Start({});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForLog(pid, "Initialize engine version: ", 20)) << size << "\n" << Log();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << size << ": the player ended early\n" << Log();
        kill(pid, SIGTERM);
        EXPECT_EQ(0, WaitForPlayerExit(pid, 30)) << size << "\n" << Log();
        const std::string log = Log();
        EXPECT_EQ(1, CountOf(log, "The stored resolution " + size + " cannot be used: the player starts at its "
                                  "default, 1024 x 768, and stores that"))
            << log;
        EXPECT_FALSE(Contains(log, "RenderTexture.Create failed")) << log;
        std::string stored;
        ReadStringFromFile(&stored, PrefsPath());
        if (c.fullscreen == 0)
        {
            EXPECT_TRUE(Contains(stored, "i\tScreenmanager Resolution Width\t1024\n")) << size << "\n" << stored;
            EXPECT_TRUE(Contains(stored, "i\tScreenmanager Resolution Height\t768\n")) << size << "\n" << stored;
        }
        else
        {
            EXPECT_FALSE(Contains(stored, "Resolution Width\t0\n")) << size << "\n" << stored;
        }
    }
}

TEST_F(WindowedPlayerProcess, ATerminateRequestInTheConfigurationDialogQuitsWithStatusZero)
{
    const pid_t pid = Start({"-show-screen-selector"});
    ASSERT_GT(pid, 0);
    // The start-up line is in the log before the dialog shows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20 * kInstrumentedSlowdown);
    while (!Contains(Log(), "Initialize engine version: ") && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the player ended early\n" << Log();
    kill(pid, SIGTERM);
    const int status = WaitForPlayerExit(pid, 30);
    const std::string log = Log();
    EXPECT_EQ(0, status) << log;
    EXPECT_TRUE(Contains(log, "Initialize engine version: ")) << log;
    // It quit from the dialog: the player's window never stored its size.
    std::string stored;
    ReadStringFromFile(&stored, PrefsPath());
    EXPECT_FALSE(Contains(stored, "Screenmanager Resolution Width")) << stored;
}

// A script shows a window; a click made by xdotool on the display at the
// window's place on screen reaches its window function, at the position
// inside the window.
TEST_F(WindowedPlayerProcess, ARealClickOnAScriptWindowReachesIt)
{
    if (!HasProgram("xdotool"))
    {
        GTEST_SKIP() << "no xdotool";
    }
    // The game: the compiled script on one object, and the built-in resources the window's skin draws with.
    const std::string data = m_App / "Data";
    std::filesystem::create_directories(data + "/Managed");
    for (const char* file : {"TovixEngine.dll", "Assembly-CSharp.dll"})
        std::filesystem::copy_file(std::string(CLICK_SCRIPTS_DIR) + "/" + file, data + "/Managed/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    ScriptAssemblyContent scripts;
    ASSERT_TRUE(CollectSampleScripts(data, scripts));
    // The skin row is written only while the loaded engine assembly is the
    // script manager's: before the data folder's writer puts in its own.
    CreateDirectoryRecursive(m_App / "Contents/Resources");
    const bool builtinWritten = WriteBuiltinResourcesFile(m_App / "Contents/Resources/tovix default resources");
    const bool written =
        WriteGameDataFolder(data, {{"Assets/First.scene", {{"Root", -1, {{"ClickedWindow", {}}}}}}},
                            SerializedFileSettings(), scripts);
    ReleaseSampleScripts(scripts);
    ASSERT_TRUE(written);
    ASSERT_TRUE(builtinWritten);

    std::ofstream(PrefsPath()) << "i\tScreenmanager Is Fullscreen mode\t0\n"
                                  "i\tScreenmanager Press alt to display\t1\n";
    const pid_t pid = Start({});
    ASSERT_GT(pid, 0);
    // A failed check must not leave the player running on the display.
    struct EndPlayer
    {
        pid_t pid;
        ~EndPlayer()
        {
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } endPlayer{pid};
    // Drawn once: the window is mapped and frames run.
    ASSERT_TRUE(WaitForLog(pid, "window shown", 30)) << Log();
    const std::string xWindow = FirstLineOf("xdotool search --onlyvisible --pid " + std::to_string(pid));
    EXPECT_FALSE(xWindow.empty()) << "no visible window of the player";
    if (!xWindow.empty())
    {
        // The window's rectangle is (100, 120, 200, 150): this is (50, 60) inside it.
        EXPECT_EQ(0, std::system(("xdotool mousemove --sync --window " + xWindow + " 150 180 click 1").c_str()));
        EXPECT_TRUE(WaitForLog(pid, "window 7 pressed at 50 60", 20)) << Log();
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(0, WaitForPlayerExit(pid, 30)) << Log();
    endPlayer.pid = -1;
}
