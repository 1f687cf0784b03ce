// Writes a known sequence of log lines for the log channel tests:
//   log_channel_child golden <folder>   batch mode, "-logfile" and "-cleanedLogFile" in the folder
//   log_channel_child race <folder>     player log in <folder>, eight threads racing on the first line
//   log_channel_child settings <folder> custom|off|nohome   the console decided by the player settings
//   log_channel_child target <folder> <path>   TOVIX_LOG_FILE names <path> (a file, device, pipe or FIFO)
//   log_channel_child nologfile         "-logfile" without a value: lines stay on standard output
//   log_channel_child unwritable <path> "-logfile <path>" (or "-" for standard output) that cannot be
//                                       written: five lines, then a write of standard output's own
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogCommandLineOptions.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

static int Golden(const std::string& folder)
{
    static std::string console = folder + "/console.txt";
    static std::string cleaned = folder + "/clean.txt";
    static const char* argv[] = {"player", "-batchmode", "-logfile", console.c_str(), "-cleanedLogFile",
                                 cleaned.c_str()};
    SetupArgv(6, argv);
    ApplyLogCommandLineOptions();

    printf_console("start %s\n", IsBatchmode() ? "batch" : "interactive");
    DebugStringToFile("main error", 0, "Main.cpp", 10, kLogModeError);
    DebugStringToFile("main warning", 7, "Main.cpp", 11, kLogModeWarning);
    std::thread worker([] { DebugStringToFile("worker log", 0, "Worker.cpp", 20, kLogModeLog); });
    worker.join();
    std::printf("plain stdout\n");
    std::fflush(stdout);
    std::fprintf(stderr, "plain stderr\n");
    DebugTextLineByLine("\r\nab\n\n\ncd");
    ResetStdout();
    std::printf("after reset\n");
    return 0;
}

static int Race(const std::string& folder)
{
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    unsetenv("TOVIX_LOG_FILE");
    PlayerSettingsQueries queries;
    queries.exists = [] { return true; };
    queries.usePlayerLog = [] { return true; };
    SetPlayerSettingsQueries(queries);

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &go] {
            while (!go.load())
            {
            }
            for (int i = 0; i < 50; ++i)
                printf_console("thread %d line %d\n", t, i);
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    printf_console("console %s\n", GetConsoleLogPath().c_str());
    std::printf("stdout after\n");
    std::fflush(stdout);
    return 0;
}

// How the player settings decide the console: "custom" names the log by
// TOVIX_LOG_FILE, "off" keeps standard output, "nohome" has nowhere to put it.
static int Settings(const std::string& folder, const std::string& variant)
{
    unsetenv("TOVIX_LOG_FILE");
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    if (variant == "custom")
        setenv("TOVIX_LOG_FILE", (folder + "/custom.log").c_str(), 1);
    if (variant == "nohome")
    {
        unsetenv("XDG_STATE_HOME");
        unsetenv("HOME");
    }
    printf_console("before settings\n");
    static bool usePlayerLog = variant != "off";
    PlayerSettingsQueries queries;
    queries.exists = [] { return true; };
    queries.usePlayerLog = [] { return usePlayerLog; };
    SetPlayerSettingsQueries(queries);
    printf_console("after settings\n");
    return 0;
}

// The player log named by TOVIX_LOG_FILE, whatever kind of file it is.
static int Target(const std::string& folder, const std::string& path)
{
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    setenv("TOVIX_LOG_FILE", path.c_str(), 1);
    PlayerSettingsQueries queries;
    queries.exists = [] { return true; };
    queries.usePlayerLog = [] { return true; };
    SetPlayerSettingsQueries(queries);
    for (int i = 0; i < 3; ++i)
        printf_console("line %d\n", i);
    std::fflush(nullptr);
    return 0;
}

static int NoLogFile()
{
    static const char* argv[] = {"player", "-logfile"};
    SetupArgv(2, argv);
    ApplyLogCommandLineOptions();
    DebugStringToFile("still on stdout", 0, "f", 1, kLogModeLog);
    return 0;
}

// Exits 3 when standard output still fails after the log said it cannot be written.
static int Unwritable(const std::string& path)
{
    // As the player's runtime does: a closed pipe fails the write instead of killing.
    std::signal(SIGPIPE, SIG_IGN);
    static const char* argv[] = {"player", "-logfile", path.c_str()};
    SetupArgv(3, argv);
    ApplyLogCommandLineOptions();
    for (int i = 0; i < 5; ++i)
        printf_console("line %d\n", i);
    return write(STDOUT_FILENO, "x\n", 2) == 2 ? 0 : 3;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "unwritable") == 0)
        return Unwritable(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "golden") == 0)
        return Golden(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "race") == 0)
        return Race(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "settings") == 0)
        return Settings(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "target") == 0)
        return Target(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "nologfile") == 0)
        return NoLogFile();
    std::fprintf(stderr, "usage: log_channel_child golden|race <folder> | nologfile\n");
    return 2;
}
