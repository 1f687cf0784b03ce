// The channel redirects standard output and error, so these run it in a child.
#include "Runtime/File/File.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It hands the test's own environment on to the
// child.
extern char** environ;

namespace
{
// Runs the child with the arguments, its standard output and error in
// files of the folder; returns its exit status.
// Standard output goes to `stdoutFd` instead when it is given.
int RunChild(const TempFolder& folder, const std::vector<std::string>& args, int stdoutFd = -1)
{
    // Holds bare pointers into `program` and `copies`, so both must stay alive and unchanged until
    // the spawn. The arguments are copied because posix_spawn wants writable strings.
    std::vector<char*> argv;
    std::string program = LOG_CHANNEL_CHILD;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // These actions are carried out in the child, so the test's own streams stay as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = folder / "child-stdout.txt", err = folder / "child-stderr.txt";
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Truncated on each run, so a test that starts several children in one folder reads only what
    // the latest one wrote.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // Waits for the child to end, so the output files are complete when this function returns.
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, as does a failed spawn. Neither can be mistaken for an
    // exit status, which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}
} // namespace

TEST(LogChannelChild, BatchModeLogFileAndCleanedLogMatchGoldenFiles)
{
    TempFolder folder;
    ASSERT_EQ(0, RunChild(folder, {"golden", folder.Path()}));
    // Compared as exact text, so a change to the log format also needs new golden files.
    EXPECT_EQ(Read(UTILITIES_TEST_DATA "/log_console.golden"), Read(folder / "console.txt"));
    EXPECT_EQ(Read(UTILITIES_TEST_DATA "/log_clean.golden"), Read(folder / "clean.txt"));
    // Standard output and error went into the log file, not to the original streams.
    EXPECT_EQ("after reset\n", Read(folder / "child-stdout.txt"));
    EXPECT_EQ("", Read(folder / "child-stderr.txt"));
}

TEST(LogChannelChild, LogFileOptionWithoutValueKeepsStandardOutput)
{
    TempFolder folder;
    ASSERT_EQ(0, RunChild(folder, {"nologfile"}));
    EXPECT_EQ("still on stdout\n \n(Filename: f Line: 1)\n\n", Read(folder / "child-stdout.txt"));
}

// A log that cannot be written is said once on the standard error kept from
// start; its later lines are dropped, and standard output, which led there,
// no longer fails.
TEST(LogChannelChild, ALogThatCannotBeWrittenIsSaidOnceAndDropped)
{
    TempFolder folder;
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    // With the read end closed before the child starts, its writes fail with "Broken pipe". The
    // child ignores SIGPIPE and therefore sees the error instead of being killed.
    close(pipeFds[0]);
    // This device opens normally but fails each write as a full disk would.
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const struct
    {
        const char* name;
        std::string logfile;
        int stdoutFd;
        std::string said;
    } cases[] = {
        {"a log file on a full disk", "/dev/full", -1, "The log '/dev/full' cannot be written (No space left on device): its later lines are dropped\n"},
        {"standard output on a full disk", "-", full, "The log on standard output cannot be written (No space left on device): its later lines are dropped\n"},
        {"standard output into a closed pipe", "-", pipeFds[1], "The log on standard output cannot be written (Broken pipe): its later lines are dropped\n"},
    };
    for (const auto& c : cases)
    {
        // Status 0 also means that the child's last write, made straight to standard output,
        // succeeded after the log had failed; it exits with 3 otherwise.
        EXPECT_EQ(0, RunChild(folder, {"unwritable", c.logfile}, c.stdoutFd)) << c.name;
        // The child logs five lines, yet the message must be there just once.
        EXPECT_EQ(c.said, Read(folder / "child-stderr.txt")) << c.name;
    }
    close(full);
    close(pipeFds[1]);
}

TEST(LogChannelChild, ThreadsRacingOnFirstLineOpenPlayerLogOnce)
{
    TempFolder folder;
    ASSERT_EQ(0, RunChild(folder, {"race", folder.Path()}));
    const std::string log = Read(folder / "Tovix/Player.log");
    // The threads' lines may come in any order, so they are counted instead of compared in
    // sequence. A multiset keeps duplicates: 8 threads with 50 lines each, the console path and
    // the plain standard output line make 402.
    std::multiset<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    // Truncating the file twice would lose lines or leave fragments.
    EXPECT_EQ(402u, lines.size());
    EXPECT_EQ(1u, lines.count("console " + folder.Path() + "/Tovix/Player.log"));
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(1u, lines.count("thread " + std::to_string(t) + " line " + std::to_string(i))) << t << " " << i;
    EXPECT_EQ(1u, lines.count("stdout after"));
    // Once the player log is open, plain standard output goes into it as well, so the original
    // stream gets nothing.
    EXPECT_EQ("", Read(folder / "child-stdout.txt"));
}

// TOVIX_LOG_FILE may name a regular file (truncated), /dev/null, a pipe a
// reader listens on or a FIFO: each is taken, and every line reaches it.
TEST(LogChannelChild, TheNamedLogMayBeAFileADevicePipeOrFifo)
{
    const std::string lines = "line 0\nline 1\nline 2\n";
    // Reads until `read` returns 0 or fails. On a pipe that takes every write end to be closed;
    // otherwise the loop would wait for more.
    const auto readAll = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;)
            text.append(buffer, size_t(n));
        return text;
    };
    {
        SCOPED_TRACE("a regular file");
        TempFolder folder;
        const std::string path = folder / "named.log";
        // This text must be gone afterwards, which shows that the log is truncated and not
        // appended to.
        const std::string earlier = "an earlier run's text\n";
        ASSERT_TRUE(WriteBytesToFile(earlier.data(), int(earlier.size()), path));
        ASSERT_EQ(0, RunChild(folder, {"target", folder.Path(), path}));
        EXPECT_EQ(lines, Read(path));
    }
    {
        SCOPED_TRACE("/dev/null");
        TempFolder folder;
        ASSERT_EQ(0, RunChild(folder, {"target", folder.Path(), "/dev/null"}));
        EXPECT_EQ("", Read(folder / "child-stdout.txt"));
        EXPECT_EQ("", Read(folder / "child-stderr.txt"));
    }
    {
        SCOPED_TRACE("standard output, a pipe");
        TempFolder folder;
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        // The pipe is read only after the child has ended. This works because three short lines
        // fit into the pipe's buffer, so the child is never held up.
        ASSERT_EQ(0, RunChild(folder, {"target", folder.Path(), "/dev/stdout"}, ends[1]));
        // The test holds a write end of its own, and readAll would wait forever if it stayed open.
        close(ends[1]);
        EXPECT_EQ(lines, readAll(ends[0]));
        close(ends[0]);
        EXPECT_EQ("", Read(folder / "child-stderr.txt"));
    }
    {
        SCOPED_TRACE("a FIFO");
        TempFolder folder;
        const std::string path = folder / "log.fifo";
        ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
        // Opened before the child starts, so that the child finds a reader. Without O_NONBLOCK
        // this open would itself wait for a writer.
        const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(0, RunChild(folder, {"target", folder.Path(), path}));
        EXPECT_EQ(lines, readAll(reader));
        close(reader);
        EXPECT_EQ("", Read(folder / "child-stderr.txt"));
    }
}

TEST(LogChannelChild, PlayerSettingsDecideTheConsole)
{
    // A null `logFile` means that no named log is checked for that case.
    struct Case { const char* variant; const char* logFile; const char* log; const char* stdoutText; };
    const Case cases[] = {
        {"custom", "custom.log", "after settings\n", "before settings\n"},
        {"off", nullptr, nullptr, "before settings\nafter settings\n"},
        {"nohome", nullptr, nullptr, "before settings\n"}, // nowhere to write: the line is dropped
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that a log left by one variant cannot affect the checks
        // of the next.
        TempFolder folder;
        ASSERT_EQ(0, RunChild(folder, {"settings", folder.Path(), c.variant})) << c.variant;
        EXPECT_EQ(c.stdoutText, Read(folder / "child-stdout.txt")) << c.variant;
        if (c.logFile)
        {
            EXPECT_EQ(c.log, Read(folder / c.logFile)) << c.variant;
            // The Tovix folder is created even though the custom log lies outside it.
            EXPECT_TRUE(IsDirectoryCreated(folder / "Tovix")) << c.variant;
        }
        EXPECT_FALSE(IsFileCreated(folder / "Tovix/Player.log")) << c.variant;
    }
}
