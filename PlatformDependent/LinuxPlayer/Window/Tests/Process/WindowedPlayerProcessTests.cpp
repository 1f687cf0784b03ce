// The player started with a display: it opens its window instead of running in
// batch mode, runs frames, and a terminate request quits it through the quit path.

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
} // namespace

TEST(WindowedPlayerProcess, OpensItsWindowRunsFramesAndQuitsOnATerminateRequest)
{
    if (!InitializeWindowSystem())
        GTEST_SKIP() << "no window system (DISPLAY unset or the x11 driver fails)";
    TempFolder app;
    ASSERT_FALSE(app.Path().empty());
    const std::string program = app / "player";
    std::filesystem::copy_file(PLAYER_EXECUTABLE, program);
    StartObjectModelForGameData();
    ASSERT_TRUE(WriteGameDataFolder(app / "Data", {{"Assets/First.scene", {{"Root", -1}}}}));

    // The stored choice skips the configuration dialog and asks for a window;
    // the window's size is stored by the player itself.
    const std::string config = app / "config";
    const std::string prefs = config + "/player/PlayerPrefs";
    std::filesystem::create_directories(config + "/player");
    std::ofstream(prefs) << "i\tScreenmanager Is Fullscreen mode\t0\n"
                            "i\tScreenmanager Press alt to display\t1\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // In sanitizer builds: SDL's start-up leaves a D-Bus buffer allocated until exit.
    const std::string suppressions = app / "leaks.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);

    std::string logPath = app / "player.log";
    std::vector<std::string> args = {program, "-logfile", logPath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ));

    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the player ended early";
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid, 30);
    std::string log;
    ReadStringFromFile(&log, logPath);
    EXPECT_EQ(0, status) << log;
    std::string stored;
    ReadStringFromFile(&stored, prefs);
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Width\t1024\n")) << stored;
    EXPECT_NE(std::string::npos, stored.find("i\tScreenmanager Resolution Height\t768\n")) << stored;
}
