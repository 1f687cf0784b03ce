// The player started with a display: it opens its window instead of running in
// batch mode, runs frames, and a terminate request quits it through the quit
// path, also while the configuration dialog is open.

#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// Waits for the child to end; -1 when it did not within the time (it is then killed).
int WaitForExit(pid_t pid, int seconds)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            // Say where it hangs before it goes.
            const std::string where = "gdb -batch -p " + std::to_string(pid) +
                                      " -ex 'thread apply all bt' >&2 2>/dev/null";
            if (std::system(where.c_str()) != 0)
                std::fprintf(stderr, "(no backtrace of the hung player)\n");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A copy of the player in an application folder of its own, with a one-level
// game and a preferences folder of its own.
class WindowedPlayerProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!InitializeWindowSystem())
            GTEST_SKIP() << "no window system (DISPLAY unset or the x11 driver fails)";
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

    std::string PrefsPath() const { return m_App / "config/player/PlayerPrefs"; }
    std::string LogPath() const { return m_App / "player.log"; }
    std::string Log() const
    {
        std::string log;
        ReadStringFromFile(&log, LogPath());
        return log;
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
    const int status = WaitForExit(pid, 30);
    EXPECT_EQ(0, status) << Log();
    std::string stored;
    ReadStringFromFile(&stored, PrefsPath());
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Width\t1024\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Height\t768\n")) << stored;
}

TEST_F(WindowedPlayerProcess, ATerminateRequestInTheConfigurationDialogQuitsWithStatusZero)
{
    const pid_t pid = Start({"-show-screen-selector"});
    ASSERT_GT(pid, 0);
    // The start-up line is in the log before the dialog shows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Contains(Log(), "Initialize engine version: ") && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the player ended early\n" << Log();
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid, 30);
    const std::string log = Log();
    EXPECT_EQ(0, status) << log;
    EXPECT_TRUE(Contains(log, "Initialize engine version: ")) << log;
    // It quit from the dialog: the player's window never stored its size.
    std::string stored;
    ReadStringFromFile(&stored, PrefsPath());
    EXPECT_FALSE(Contains(stored, "Screenmanager Resolution Width")) << stored;
}
