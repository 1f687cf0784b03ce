/*
 * These tests pin down how a log entry is classified, formatted and passed to the console handler,
 * the clean log and the registered callbacks, and how a callback can be removed or replaced while
 * other threads log. The formatting tests share a fixture whose handlers store the finished text
 * in global vectors instead of printing it. Handlers and callbacks belong to the whole process, so
 * a test has to take out what it put in before the next one runs. The removal tests start real
 * threads and use a handler that drops entries, which keeps the console quiet.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A mode is a set of bits, and some outrank others: 0x4 alone is a plain log, but 0x804 is an
// error and 0x20104 an exception. A mode of 0 counts as a plain log.
TEST(LogAssert, ModeClassification)
{
    struct Case { int mode; LogType type; };
    const Case cases[] = {
        {0x1, kLogTypeError},      {0x11, kLogTypeError},   {0x8011, kLogTypeError},
        {0x2, kLogTypeAssert},     {0x4, kLogTypeLog},      {0x200, kLogTypeWarning},
        {0x4200, kLogTypeWarning}, {0x4100, kLogTypeError}, {0x20104, kLogTypeException},
        {0x804, kLogTypeError},    {0x40084, kLogTypeWarning}, {0, kLogTypeLog},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << "mode 0x" << std::hex << c.mode;
}

namespace
{
struct Line
{
    LogType type;
    std::string text;
};

std::vector<Line> gConsole;
std::vector<std::string> gClean;
// What CaptureConsole returns. While it is false, an entry is recorded but goes no further towards
// the real console.
bool gConsolePasses = false;

// Expands the arguments into a fixed buffer, so text beyond 4095 characters is cut. It uses up
// `args`: a handler that needs the arguments again must copy the list first.
std::string FormatArgs(const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

bool CaptureConsole(LogType type, const char* format, va_list args)
{
    gConsole.push_back({type, FormatArgs(format, args)});
    return gConsolePasses;
}

bool CaptureClean(LogType, const char* format, va_list args)
{
    gClean.push_back(FormatArgs(format, args));
    return true;
}

// Captures the console lines (kept off the real console) and the clean log.
class LogCapture : public testing::Test
{
protected:
    // The vectors outlive a single test, so they are emptied before the handlers go in. Tests that
    // check exact sizes depend on this.
    void SetUp() override
    {
        gConsole.clear();
        gClean.clear();
        gConsolePasses = false;
        SetLogEntryHandler(CaptureConsole);
        AddCleanLogEntryHandler(CaptureClean);
    }
    // Passing null unregisters. A callback or hook left behind would be called by the entries of
    // later tests.
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        ReleaseLogHandlers();
        RegisterLogCallback(nullptr, false);
        RegisterLogPreprocessor(nullptr);
        RegisterLogToConsole(nullptr);
    }
};
} // namespace

TEST_F(LogCapture, EntryTakesMultiLineFormAndCleanLogHoldsBareMessage)
{
    DebugStringToFile("abc", 0, "f", 3, kLogModeError);
    // A non-zero error number is printed in both logs, but in different places: before the file
    // name in the console text, directly after the message in the clean log. Zero leaves it out.
    DebugStringToFile("abc", 7, "f", 3, kLogModeError);
    ASSERT_EQ(2u, gConsole.size());
    // The empty trace still takes its own line: message, line feed, space, line feed.
    EXPECT_EQ("abc\n \n(Filename: f Line: 3)\n\n", gConsole[0].text);
    EXPECT_EQ("abc\n \n(Error: 7 Filename: f Line: 3)\n\n", gConsole[1].text);
    ASSERT_EQ(2u, gClean.size());
    // The clean log has neither trace nor file and line, and ends each entry with an empty line.
    EXPECT_EQ("abc\n\n", gClean[0]);
    EXPECT_EQ("abc (Error: 7)\n\n", gClean[1]);
}

TEST_F(LogCapture, FormatterWithoutTraceUsesOneLineFormUnlessMessageHasNewline)
{
    // Calls the formatter directly with null traces. DebugStringToFile would supply a trace, if
    // only an empty one, and so would never show the one-line form.
    DebugStringToFilePostprocessedStacktrace("abc", nullptr, nullptr, 0, "f", 3, kLogModeError, 0, 0);
    DebugStringToFilePostprocessedStacktrace("abc", nullptr, nullptr, 7, "f", 3, kLogModeError, 0, 0);
    // A line feed in the message is enough to choose the multi-line form, even without a trace.
    DebugStringToFilePostprocessedStacktrace("a\nb", nullptr, nullptr, 0, "f", 3, kLogModeError, 0, 0);
    // Of the two trace texts the console shows the second, "full"; the first does not appear in
    // its output.
    DebugStringToFilePostprocessedStacktrace("abc", "s", "full", 0, "f", 3, kLogModeError, 0, 0);
    ASSERT_EQ(4u, gConsole.size());
    EXPECT_EQ("abc (Filename: f Line: 3)\n", gConsole[0].text);
    EXPECT_EQ("abc (Error: 7 Filename: f Line: 3)\n", gConsole[1].text);
    EXPECT_EQ("a\nb \n(Filename: f Line: 3)\n\n", gConsole[2].text);
    EXPECT_EQ("abc\nfull \n(Filename: f Line: 3)\n\n", gConsole[3].text);
}

// The type given to the console handler can differ from that of LogTypeFromMode. Mode 0x804 is an
// error there but goes to the console as a plain log, and mode 0 is a plain log there but an error
// here.
TEST_F(LogCapture, ConsoleRoutineFollowsModeNotLogType)
{
    struct Case { int mode; LogType routine; };
    const Case cases[] = {
        {0x804, kLogTypeLog}, {0x20104, kLogTypeLog}, {0x1000, kLogTypeError}, {0, kLogTypeError},
        {0x200, kLogTypeWarning}, {0x80, kLogTypeWarning}, {0x40084, kLogTypeLog}, {0x2, kLogTypeAssert}, {0x1, kLogTypeError},
    };
    for (const Case& c : cases)
    {
        // Leaves only this case's entry in the vector, so that index 0 is the right one.
        gConsole.clear();
        DebugStringToFile("m", 0, "f", 1, c.mode);
        ASSERT_EQ(1u, gConsole.size());
        EXPECT_EQ(c.routine, gConsole[0].type) << "mode 0x" << std::hex << c.mode;
    }
}

TEST_F(LogCapture, EntryHandlerReturningFalseStopsConsoleButNotCleanLog)
{
    // The capture handler returns false, so nothing reached the console; the
    // clean log still got the entry.
    DebugStringToFile("hidden", 0, "f", 1, kLogModeLog);
    EXPECT_EQ(1u, gConsole.size());
    EXPECT_EQ(1u, gClean.size());
}

namespace
{
std::vector<std::pair<std::string, int>> gCallbackCalls;
void RecordCallback(const std::string& message, const std::string&, int type)
{
    gCallbackCalls.emplace_back(message, type);
}
// Logs from inside the callback. Without the logger's guard each nested entry would call this
// again and the recursion would not end.
void ReenteringCallback(const std::string& message, const std::string&, int)
{
    gCallbackCalls.emplace_back(message, 0);
    DebugStringToFile("from callback", 0, "f", 1, kLogModeError);
}
} // namespace

TEST_F(LogCapture, LogCallbackSkipsWorkerEntriesUnlessThreadSafe)
{
    gCallbackCalls.clear();
    RegisterLogCallback(RecordCallback, false);
    // Joining at once means that just one thread at a time touches the capture vectors, which have
    // no lock.
    std::thread([] { DebugStringToFile("worker", 0, "f", 1, kLogModeError); }).join();
    DebugStringToFile("main", 0, "f", 1, kLogModeWarning);
    ASSERT_EQ(1u, gCallbackCalls.size());
    EXPECT_EQ("main", gCallbackCalls[0].first);
    EXPECT_EQ(kLogTypeWarning, gCallbackCalls[0].second);

    // Registering the same function again changes its thread-safe flag. The count then goes from 1
    // to 2, which also shows that the worker entry skipped earlier is not delivered late.
    RegisterLogCallback(RecordCallback, true);
    std::thread([] { DebugStringToFile("worker", 0, "f", 1, kLogModeError); }).join();
    ASSERT_EQ(2u, gCallbackCalls.size());
    EXPECT_EQ("worker", gCallbackCalls[1].first);
    EXPECT_EQ(3u, gConsole.size()); // the console gets every entry either way
}

TEST_F(LogCapture, EntryRaisedWhileWritingOneIsDropped)
{
    gCallbackCalls.clear();
    RegisterLogCallback(ReenteringCallback, false);
    DebugStringToFile("outer", 0, "f", 1, kLogModeError);
    EXPECT_EQ(1u, gCallbackCalls.size());
    // The nested entry is missing from the console as well as from the callback, so the whole
    // entry is dropped and not just its callback.
    ASSERT_EQ(1u, gConsole.size());
    EXPECT_EQ(0u, gConsole[0].text.find("outer"));
    // The guard is released afterwards.
    DebugStringToFile("next", 0, "f", 1, kLogModeError);
    // "outer" and "next" make two. The callback logs again during "next", and that nested entry is
    // dropped too.
    EXPECT_EQ(2u, gConsole.size());
}

namespace
{
std::string gHookText;
// Fills in all four outputs with values unlike those the test passes in, so the test can tell
// which of them ended up in the text.
void Preprocess(const std::string&, std::string& stripped, std::string& trace, int, std::string& file, int* line, int,
                int)
{
    stripped = "Script.cs:4";
    trace = "Full.cs:4\nScript.cs:4";
    file = "Script.cs";
    *line = 4;
}
void LogToConsole(const std::string& message, int, const char*, int, int, int, int)
{
    gHookText = message;
}
} // namespace

TEST_F(LogCapture, PreprocessorSuppliesTraceFileAndLine)
{
    RegisterLogPreprocessor(Preprocess);
    RegisterLogToConsole(LogToConsole);
    DebugStringToFile("boom", 0, "Engine.cpp", 99, kLogModeError | kLogModeFromScript);
    ASSERT_EQ(1u, gConsole.size());
    // The file and line from the preprocessor replace "Engine.cpp" and 99. The console shows the
    // full trace, while the hook gets the message followed by the stripped one.
    EXPECT_EQ("boom\nFull.cs:4\nScript.cs:4 \n(Filename: Script.cs Line: 4)\n\n", gConsole[0].text);
    EXPECT_EQ("boom\nScript.cs:4", gHookText);
}

TEST_F(LogCapture, TextLineByLineDropsEmptyLinesAndCutsLongOnes)
{
    gConsolePasses = false;
    DebugTextLineByLine("\r\nab\n\n\ncd");
    // The limit of 2 does not count the line feed: "abcde" becomes "ab", "cd" and "e", each ended
    // by a line feed of its own.
    DebugTextLineByLine("abcde", 2);
    std::vector<std::string> lines;
    for (const Line& l : gConsole)
    {
        EXPECT_EQ(kLogTypeDebug, l.type);
        lines.push_back(l.text);
    }
    EXPECT_EQ((std::vector<std::string>{"ab\n", "cd\n", "ab\n", "cd\n", "e\n"}), lines);
}

TEST(LogAssert, EnvironmentQueries)
{
    setenv("TOVIX_LOG_FILE", "/x/y.log", 1);
    unsetenv("TOVIX_CLEANED_LOG_FILE");
    EXPECT_EQ("/x/y.log", GetCustomLogFile());
    EXPECT_EQ("", GetCleanedLogFile());
    // The environment is shared by the whole process, so the variable is taken out again for the
    // tests that follow.
    unsetenv("TOVIX_LOG_FILE");
}

namespace
{
// What a callback's owner frees once it has unregistered it.
struct CallbackTarget
{
    // Atomic because workers read it while the test's thread clears it.
    std::atomic<bool> alive{true};
};
std::atomic<CallbackTarget*> gTarget{nullptr};
// Counts the calls that were still running when the owner had already given up the target. It must
// stay 0.
std::atomic<int> gTouchedAfterRemoval{0};
std::atomic<int> gSlowCalls{0};

bool DropEntry(LogType, const char*, va_list) { return false; }

// Looks at the target only after the pause. If removal returned while this call was asleep,
// `alive` would be false by then and the call would be counted.
void SlowCallback(const std::string&, const std::string&, int)
{
    CallbackTarget* target = gTarget.load();
    // Counted on entry, before the pause, so the test can tell that workers are getting into the
    // callback.
    gSlowCalls.fetch_add(1);
    // Stays inside long enough for the owner to try to free the target.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!target->alive.load())
        gTouchedAfterRemoval.fetch_add(1);
}
} // namespace

TEST(LogCallbackRemoval, WaitsUntilNoWorkerIsInsideTheCallback)
{
    SetLogEntryHandler(DropEntry);
    CallbackTarget target;
    // Must come before the registration, because SlowCallback uses the pointer without checking it
    // for null.
    gTarget = &target;
    RegisterLogCallback(SlowCallback, true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&stop] {
            while (!stop.load())
                DebugStringToFile("worker", 0, "f", 1, kLogModeError);
        });
    // Waits for eight calls so that the removal meets workers busy in the callback, not threads
    // that are still starting.
    while (gSlowCalls.load() < 8)
        std::this_thread::yield();
    // Has to block until the running calls have returned. The workers go on logging meanwhile and
    // are stopped only after the target is marked dead.
    RegisterLogCallback(nullptr, false);
    // From here the owner may destroy what the callback used.
    target.alive = false;
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(0, gTouchedAfterRemoval.load());
}

namespace
{
void RemovesItself(const std::string&, const std::string&, int)
{
    RegisterLogCallback(nullptr, false);
}
} // namespace

// Waiting for all running calls would include the one that asks for the removal, and so would
// never end. Getting back from the log call is the whole test; a failure would show as a hang.
TEST(LogCallbackRemoval, CallbackMayRemoveItselfWithoutWaitingForItself)
{
    SetLogEntryHandler(DropEntry);
    RegisterLogCallback(RemovesItself, true);
    DebugStringToFile("once", 0, "f", 1, kLogModeError);
    SetLogEntryHandler(nullptr);
    SUCCEED() << "returned instead of waiting for its own call";
}

namespace
{
std::atomic<int> gCountingCalls{0};
// Busy for a while, so that some worker is nearly always inside a callback.
void Busy()
{
    // Spins instead of sleeping, which keeps the workers overlapping. The steady clock is used
    // because it does not jump when the system time is set.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < until)
    {
    }
    gCountingCalls.fetch_add(1);
}
void CountingCallback(const std::string&, const std::string&, int) { Busy(); }
// Does the same work as CountingCallback but is a separate function, so that a replace really
// changes the registered pointer.
void OtherCountingCallback(const std::string&, const std::string&, int) { Busy(); }
} // namespace

// Calls of the new callback start at once and never pause: a replace waits
// only for the calls of the callback it replaced.
TEST(LogCallbackRemoval, ReplacingWhileWorkersLogWithoutPauseReturns)
{
    SetLogEntryHandler(DropEntry);
    RegisterLogCallback(CountingCallback, true);
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&stop] {
            // Relaxed order is enough, since the flag only ends the loop and hands over no other
            // data.
            while (!stop.load(std::memory_order_relaxed))
                DebugStringToFile("worker", 0, "f", 1, kLogModeError);
        });
    while (gCountingCalls.load() < 100)
        std::this_thread::yield();
    // A watchdog instead of a hang: the replaces must finish long before it fires.
    std::atomic<bool> replaced{false};
    std::thread watchdog([&replaced] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every 10 ms, so the watchdog ends soon after the replaces are done instead of
        // sitting out its 20 seconds.
        while (!replaced.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!replaced.load())
        {
            std::fprintf(stderr, "replacing the log callback did not return\n");
            // Ends the process at once. The main thread would be stuck in a replace, so the
            // threads could not be joined in the normal way.
            std::_Exit(1);
        }
    });
    // Even steps install the other function and odd ones the first. As CountingCallback is
    // registered beforehand, each of the 100 replaces switches to a different function.
    for (int i = 0; i < 100; ++i)
        RegisterLogCallback(i % 2 == 0 ? OtherCountingCallback : CountingCallback, true);
    replaced = true;
    watchdog.join();
    RegisterLogCallback(nullptr, false);
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    SetLogEntryHandler(nullptr);
}

namespace
{
std::atomic<int> gNestedReplaces{0};
void ReplacesTwice(const std::string&, const std::string&, int);
void Replacement(const std::string&, const std::string&, int) {}
void ReplacesTwice(const std::string&, const std::string&, int)
{
    // Each replace from inside the callback skips only this call itself.
    RegisterLogCallback(Replacement, true);
    // Puts back the very function that is running, so the logger cannot tell this call from a new
    // one by the function pointer alone.
    RegisterLogCallback(ReplacesTwice, true);
    RegisterLogCallback(nullptr, false);
    gNestedReplaces.fetch_add(1);
}
} // namespace

TEST(LogCallbackRemoval, ACallbackMayReplaceItselfSeveralTimes)
{
    SetLogEntryHandler(DropEntry);
    RegisterLogCallback(ReplacesTwice, true);
    DebugStringToFile("once", 0, "f", 1, kLogModeError);
    SetLogEntryHandler(nullptr);
    // One means that the callback ran to its end exactly once: registering itself again did not
    // make the same entry call it a second time.
    EXPECT_EQ(1, gNestedReplaces.load());
}
