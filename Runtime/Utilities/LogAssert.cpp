#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogTerminal.h"

#include <thread>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerSettingsQueries.h"
#include "Runtime/Utilities/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The console stream; null until decided. Read without a lock on every line.
std::atomic<FILE*> gConsoleFile{nullptr};
// Taken only while the console is being decided, so that two threads writing
// the first line at once cannot both truncate the log and redirect twice.
std::mutex gConsoleDecisionMutex;

// Never destroyed: lines may still be written during static destruction.
std::string& ConsolePath()
{
    static std::string* path = new std::string();
    return *path;
}

// The console as the user knows it ("'<path>'", "standard output"), for the
// line that says it cannot be written.
std::string& ConsoleName()
{
    static std::string* name = new std::string("on standard output");
    return *name;
}
// Set once a console write failed: later failures of the same console are not said again.
std::atomic<bool> gConsoleWriteFailed{false};
// Says once that the console cannot be written and sends its later lines nowhere.
void DropFailedConsole(FILE* failed, int error);

// Standard output as it was before the last redirection, for ResetStdout.
int gStdoutFd = -1;
fpos_t gStdOutPosition;
bool gHaveStdOutPosition = false;

FILE* gReproductionLogFile = nullptr;
std::vector<LogEntryHandler>* gCleanLogEntryHandlers = nullptr;
std::atomic<LogEntryHandler> gCurrentLogEntryHandler{nullptr};
// The log callback by generation. A call counts itself in its generation's
// slot and uses that slot's callback; a replace fills the other slot, moves
// the generation on and waits only for the calls counted in the old slot, so
// the owner of the old callback may free what it uses once the replace
// returns, however busy the new callback is.
struct LogCallbackSlot
{
    std::atomic<LogCallback> callback{nullptr};
    std::atomic<bool> threadSafe{false};
    std::atomic<int> running{0};
};
LogCallbackSlot gLogCallbackSlots[2];
std::atomic<unsigned> gLogCallbackGeneration{0};
// Replaces come one at a time.
std::mutex gLogCallbackReplaceMutex;
// The slot whose call this thread is inside, or -1.
thread_local int gInsideLogCallbackSlot = -1;
std::atomic<PreprocessCallback> gPreprocessor{nullptr};
std::atomic<LogToConsoleCallback> gLogToConsoleFunc{nullptr};
std::atomic<IntCallback> gRemoveLog{nullptr};
std::atomic<IntCallback> gShowLogWithMode{nullptr};
std::atomic<const LogProfilerHooks*> gProfilerLogString{nullptr};

// 1 while this thread is inside the formatter.
thread_local int gRecursionLock = 0;

void CallLogCallback(const char* message, const char* strippedStackTrace, LogType type)
{
    // Counted before the generation is checked again: a replace either sees
    // this call in its slot or this call sees the new generation.
    int slot;
    for (;;)
    {
        const unsigned generation = gLogCallbackGeneration.load(std::memory_order_seq_cst);
        slot = int(generation & 1u);
        gLogCallbackSlots[slot].running.fetch_add(1, std::memory_order_seq_cst);
        if (gLogCallbackGeneration.load(std::memory_order_seq_cst) == generation)
            break;
        gLogCallbackSlots[slot].running.fetch_sub(1, std::memory_order_seq_cst);
    }
    const LogCallbackSlot& current = gLogCallbackSlots[slot];
    const LogCallback callback = current.callback.load(std::memory_order_relaxed);
    if (callback && (current.threadSafe.load(std::memory_order_relaxed) || Thread::CurrentThreadIsMainThread()))
    {
        const int outer = gInsideLogCallbackSlot;
        gInsideLogCallbackSlot = slot;
        callback(message, strippedStackTrace, type);
        gInsideLogCallbackSlot = outer;
    }
    gLogCallbackSlots[slot].running.fetch_sub(1, std::memory_order_seq_cst);
}

void RememberStdout()
{
    std::fflush(stdout);
    if (gStdoutFd >= 0)
        close(gStdoutFd);
    gStdoutFd = dup(STDOUT_FILENO);
    gHaveStdOutPosition = std::fgetpos(stdout, &gStdOutPosition) == 0;
}

// Standard output and error share the console file's open description, so
// lines of all three keep their order in the file.
void RedirectStandardStreams(FILE* file, const char* path)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (dup2(fileno(file), STDOUT_FILENO) < 0)
        std::fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
    if (dup2(fileno(file), STDERR_FILENO) < 0)
        std::fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
}

bool DefaultCleanLogHandlerv(LogType, const char* format, va_list args)
{
    std::vfprintf(gReproductionLogFile, format, args);
    std::fflush(gReproductionLogFile);
    return true;
}

// Gives every handler its own argument list.
bool CallCleanLogHandler(LogEntryHandler handler, LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = handler(type, format, args);
    va_end(args);
    return result;
}

void ConsoleRoutine(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsoleRoutine(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(type, format, args);
    va_end(args);
}

// The console routine depends on the mode alone, not on the log type.
LogType ConsoleRoutineType(int mode)
{
    if (mode & 0x404)
        return kLogTypeLog;
    if (mode & 0x280)
        return kLogTypeWarning;
    if (mode & kLogModeAssert)
        return kLogTypeAssert;
    return kLogTypeError;
}
} // namespace

LogType LogTypeFromMode(int mode)
{
    if (mode & kLogModeException)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & kLogModeAssert)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID, int identifier)
{
    // The entry is one profiler sample, and the strings built while logging
    // are charged to no object.
    const LogProfilerHooks* profiler = gProfilerLogString.load(std::memory_order_acquire);
    if (profiler)
        profiler->beginSample();
    const bool pushedRoot = push_allocation_root(nullptr, true);
    if (!message)
        message = "";
    if (!file)
        file = "";
    if (PreprocessCallback preprocessor = gPreprocessor.load(std::memory_order_acquire))
    {
        std::string strippedStackTrace, stackTrace, fileName(file);
        preprocessor(message, strippedStackTrace, stackTrace, errorNum, fileName, &line, mode, instanceID);
        DebugStringToFilePostprocessedStacktrace(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNum,
                                                 fileName.c_str(), line, mode, instanceID, identifier);
    }
    else
        DebugStringToFilePostprocessedStacktrace(message, "", "", errorNum, file, line, mode, instanceID, identifier);
    if (pushedRoot)
        pop_allocation_root();
    if (profiler)
        profiler->endSample();
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file, int line,
                                              int mode, int instanceID, int identifier)
{
    const LogType type = LogTypeFromMode(mode);
    if (gRecursionLock == 1)
        return;
    gRecursionLock = 1;

    if (!strippedStackTrace)
        strippedStackTrace = "";
    CallLogCallback(message, strippedStackTrace, type);

    std::string consoleText(message);
    std::string hookText(message);
    if (stackTrace)
    {
        consoleText += '\n';
        consoleText += stackTrace;
        hookText += '\n';
        hookText += strippedStackTrace;
    }

    if (gCleanLogEntryHandlers)
    {
        for (LogEntryHandler handler : *gCleanLogEntryHandlers)
        {
            if (errorNum != 0)
                CallCleanLogHandler(handler, type, "%s (Error: %d)\n\n", message, errorNum);
            else
                CallCleanLogHandler(handler, type, "%s\n\n", message);
        }
    }

    const bool multiLine = consoleText.find('\n') != std::string::npos;
    const LogType routine = ConsoleRoutineType(mode);
    const char* text = consoleText.c_str();
    if (errorNum != 0 && multiLine)
        ConsoleRoutine(routine, "%s \n(Error: %li Filename: %s Line: %li)\n\n", text, (long)errorNum, file, (long)line);
    else if (errorNum != 0)
        ConsoleRoutine(routine, "%s (Error: %li Filename: %s Line: %li)\n", text, (long)errorNum, file, (long)line);
    else if (multiLine)
        ConsoleRoutine(routine, "%s \n(Filename: %s Line: %li)\n\n", text, file, (long)line);
    else
        ConsoleRoutine(routine, "%s (Filename: %s Line: %li)\n", text, file, (long)line);

    if (LogToConsoleCallback hook = gLogToConsoleFunc.load(std::memory_order_acquire))
        hook(hookText, errorNum, file, line, mode, instanceID, identifier);

    gRecursionLock = 0;
}

void printf_consolev(LogType type, const char* format, va_list args)
{
    if (LogEntryHandler handler = gCurrentLogEntryHandler.load(std::memory_order_acquire))
    {
        va_list copy;
        va_copy(copy, args);
        const bool pass = handler(type, format, copy);
        va_end(copy);
        if (!pass)
            return;
    }
    FILE* console = gConsoleFile.load(std::memory_order_acquire);
    if (!console)
    {
        console = OpenConsole();
        if (!console)
            return;
    }
    const int written = std::vfprintf(console, format, args);
    const bool flushed = std::fflush(console) == 0;
    const int error = errno;
    if (!flushed || written < 0 || std::ferror(console))
        DropFailedConsole(console, error);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(kLogTypeDebug, format, args);
    va_end(args);
}

void printf_console_log(const char* format, va_list args)
{
    printf_consolev(kLogTypeLog, format, args);
}

#define TOVIX_CONSOLE_ROUTINE(name, type)       \
    void name(const char* format, ...)          \
    {                                           \
        va_list args;                           \
        va_start(args, format);                 \
        printf_consolev((type), format, args);  \
        va_end(args);                           \
    }
TOVIX_CONSOLE_ROUTINE(InternalLogConsole, kLogTypeLog)
TOVIX_CONSOLE_ROUTINE(InternalWarningConsole, kLogTypeWarning)
TOVIX_CONSOLE_ROUTINE(InternalAssertConsole, kLogTypeAssert)
TOVIX_CONSOLE_ROUTINE(InternalErrorConsole, kLogTypeError)
#undef TOVIX_CONSOLE_ROUTINE

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    // A zero or negative length would never make progress.
    const size_t maxLength = maxLineLength <= 0 ? 1023 : (size_t)maxLineLength;
    const char* p = text + std::strspn(text, "\r\n");
    while (*p)
    {
        size_t length = std::strcspn(p, "\r\n");
        if (length > maxLength)
            length = maxLength;
        const std::string piece(p, length);
        printf_console("%s\n", piece.c_str());
        p += length;
        p += std::strspn(p, "\r\n");
    }
}

namespace
{
// Standard error as the process started with it (the terminal, usually),
// taken before the first redirection: what must reach the user whatever the
// log does says it there too.
int gStartupStderrFd = -1;
// A log file that could not be opened, said when the console is decided.
std::string gLogFileFailure;

void KeepStartupStderr()
{
    if (gStartupStderrFd < 0)
        gStartupStderrFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

// "Player.log" to "Player-<pid>.log", beside it.
std::string WithProcessID(const std::string& path)
{
    const std::string stem = DeletePathNameExtension(path);
    const std::string extension = path.substr(stem.size());
    return stem + "-" + std::to_string(getpid()) + extension;
}

// The logs "Player-<pid>.log" beside `path` of players that have ended: each
// was made beside a running player and would stay for ever. One whose player
// still runs (or whose lock is held) is kept.
void RemoveEndedPlayersLogs(const std::string& path)
{
    const std::string folder = DeleteLastPathNameComponent(path);
    const std::string stem = GetLastPathNameComponent(DeletePathNameExtension(path)) + "-";
    const std::string extension = path.substr(DeletePathNameExtension(path).size());
    std::set<std::string> entries;
    if (folder.empty() || !GetFolderContentsAtPath(folder, entries))
        return;
    for (const std::string& entry : entries)
    {
        const std::string name = GetLastPathNameComponent(entry);
        if (name.size() <= stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const std::string digits = name.substr(stem.size(), name.size() - stem.size() - extension.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::atoi(digits.c_str()));
        if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const int fd = open(entry.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(entry.c_str());
        close(fd);
    }
}

// Opens the player log, locked for this player's life: a second player on
// the same log would truncate the first one's and mix their lines, so it
// logs beside it under its process ID and says so. Null (and why) when no
// file can be opened.
FILE* OpenLockedLog(std::string& path, std::string& note, std::string& failure)
{
    const std::string primary = path;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Only a regular file is locked, truncated and given a name of its own
    // when another player holds it: a device (/dev/null), a pipe or a FIFO
    // that a reader listens on is taken as it is.
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0 && !S_ISREG(status.st_mode))
    {
        FILE* file = fdopen(fd, "w");
        if (file == nullptr)
        {
            failure = "the player log '" + path + "' cannot be written (" + std::strerror(errno) + ")";
            close(fd);
        }
        return file;
    }
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        const std::string held = path;
        path = WithProcessID(held);
        note = "'" + held + "' is the log of another running player: this player logs to '" + path + "'\n";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            flock(fd, LOCK_EX | LOCK_NB);
    }
    if (fd < 0)
    {
        failure = "the player log '" + path + "' cannot be opened (" + std::strerror(errno) + ")";
        return nullptr;
    }
    RemoveEndedPlayersLogs(primary);
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w+") : nullptr;
    if (file == nullptr)
    {
        failure = "the player log '" + path + "' cannot be written (" + std::strerror(errno) + ")";
        close(fd);
    }
    return file;
}

void SayOnStartupStderr(const std::string& text)
{
    const int fd = gStartupStderrFd >= 0 ? gStartupStderrFd : STDERR_FILENO;
    for (size_t done = 0; done < text.size();)
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Caller holds the decision mutex.
FILE* DecideConsole(FILE* file, const std::string& path, const char* name)
{
    ConsolePath() = path;
    ConsoleName() = name[0] == '\'' ? std::string(name) : std::string("on ") + name;
    if (!gLogFileFailure.empty())
    {
        SayOnStartupStderr(gLogFileFailure + "; the log goes to " + name + " instead\n");
        gLogFileFailure.clear();
    }
    gConsoleFile.store(file, std::memory_order_release);
    return file;
}

void DropFailedConsole(FILE* failed, int error)
{
    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    // Another thread may have dropped it already, or the console was decided anew.
    if (gConsoleFile.load(std::memory_order_acquire) != failed && failed != stdout)
        return;
    FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr)
        return;
    const bool first = !gConsoleWriteFailed.exchange(true);
    if (first)
        SayOnStartupStderr("The log " + ConsoleName() + " cannot be written (" + std::strerror(error) +
                           "): its later lines are dropped\n");
    // Standard output and error that led to it (a script's console writes
    // use them) now lead nowhere, so that they fail no more. The failed file
    // stays open: other threads may still hold it.
    struct stat failedStat;
    const bool known = fstat(fileno(failed), &failedStat) == 0;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    {
        struct stat fdStat;
        if (known && fstat(fd, &fdStat) == 0 && fdStat.st_dev == failedStat.st_dev &&
            fdStat.st_ino == failedStat.st_ino)
            dup2(fileno(sink), fd);
    }
    std::clearerr(failed);
    if (failed == stdout || failed == stderr)
    {
        std::fclose(sink);
        return;
    }
    gConsoleFile.store(sink, std::memory_order_release);
}
} // namespace

FILE* OpenConsole()
{
    FILE* console = gConsoleFile.load(std::memory_order_acquire);
    if (console)
        return console;
    // Until the player settings exist, lines go to standard output undecided.
    if (!PlayerSettingsExist())
        return stdout;

    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    console = gConsoleFile.load(std::memory_order_acquire);
    if (console)
        return console;
    if (!PlayerSettingsUsePlayerLog())
        return DecideConsole(stdout, std::string(), "standard output");

    // The player log folder is "Tovix" in the user's state folder.
    std::string path, note, failure;
    FILE* file = nullptr;
    const std::string stateFolder = GetUserStateFolder();
    if (stateFolder.empty())
        failure = "there is no folder for the player log (neither HOME nor XDG_STATE_HOME is set)";
    else
    {
        const std::string folder = AppendPathName(stateFolder, "Tovix");
        CreateDirectoryRecursive(folder);
        path = GetCustomLogFile();
        if (path.empty())
            path = AppendPathName(folder, "Player.log");
        file = OpenLockedLog(path, note, failure);
    }
    if (file == nullptr)
    {
        // Never nowhere: the lines go to standard error, and it says why once.
        std::fprintf(stderr, "The log goes to standard error: %s\n", failure.c_str());
        std::fflush(stderr);
        return DecideConsole(stderr, std::string(), "standard error");
    }
    if (!note.empty())
        SayOnStartupStderr(note);
    KeepStartupStderr();
    RememberStdout();
    RedirectStandardStreams(file, path.c_str());
    if (!note.empty())
        std::fputs(note.c_str(), file);
    return DecideConsole(file, path, ("'" + path + "'").c_str());
}

std::string GetConsoleLogPath()
{
    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    return ConsolePath();
}

void LogOutputToSpecificFile(const char* path)
{
    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    RememberStdout();
    if (!path || !*path)
    {
        ConsoleName() = "on standard output";
        gConsoleFile.store(stdout, std::memory_order_release);
        return;
    }
    FILE* file = std::fopen(path, "w+");
    if (!file)
    {
        // Left undecided: the player settings decide later, and the choice is named then.
        gLogFileFailure = std::string("Could not open the log file '") + path + "' (" + std::strerror(errno) + ")";
        return;
    }
    KeepStartupStderr();
    RedirectStandardStreams(file, path);
    ConsoleName() = std::string("'") + path + "'";
    gConsoleFile.store(file, std::memory_order_release);
}

void SayOnTerminal(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    if (gStartupStderrFd >= 0)
        SayOnStartupStderr(text);
}

void ResetStdout()
{
    std::lock_guard<std::mutex> lock(gConsoleDecisionMutex);
    if (gStdoutFd < 0)
        return;
    std::fflush(stdout);
    dup2(gStdoutFd, STDOUT_FILENO);
    close(gStdoutFd);
    gStdoutFd = -1;
    std::clearerr(stdout);
    if (gHaveStdOutPosition)
        std::fsetpos(stdout, &gStdOutPosition);
}

void InitializeCleanedLogFile(FILE* file)
{
    gReproductionLogFile = file;
    AddCleanLogEntryHandler(DefaultCleanLogHandlerv);
}

void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    if (!gCleanLogEntryHandlers)
        gCleanLogEntryHandlers = new std::vector<LogEntryHandler>();
    gCleanLogEntryHandlers->push_back(handler);
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gCurrentLogEntryHandler.store(handler, std::memory_order_release);
}

void ReleaseLogHandlers()
{
    delete gCleanLogEntryHandlers;
    gCleanLogEntryHandlers = nullptr;
}

void RegisterLogCallback(LogCallback callback, bool threadSafe)
{
    std::lock_guard<std::mutex> lock(gLogCallbackReplaceMutex);
    const unsigned generation = gLogCallbackGeneration.load(std::memory_order_seq_cst);
    const int oldSlot = int(generation & 1u);
    // Nobody reads the other slot now: its calls were waited for by the
    // replace that left it.
    LogCallbackSlot& next = gLogCallbackSlots[1 - oldSlot];
    next.callback.store(callback, std::memory_order_relaxed);
    next.threadSafe.store(threadSafe, std::memory_order_relaxed);
    gLogCallbackGeneration.store(generation + 1, std::memory_order_seq_cst);
    // A callback replaced from inside itself would wait for itself forever.
    const int own = gInsideLogCallbackSlot == oldSlot ? 1 : 0;
    while (gLogCallbackSlots[oldSlot].running.load(std::memory_order_seq_cst) > own)
        std::this_thread::yield();
}

void RegisterLogPreprocessor(PreprocessCallback callback) { gPreprocessor.store(callback, std::memory_order_release); }
void RegisterLogToConsole(LogToConsoleCallback callback) { gLogToConsoleFunc.store(callback, std::memory_order_release); }
void RegisterRemoveImportErrorFromConsole(IntCallback callback) { gRemoveLog.store(callback, std::memory_order_release); }
void RegisterShowErrorWithMode(IntCallback callback) { gShowLogWithMode.store(callback, std::memory_order_release); }
void RegisterLogProfilerHooks(const LogProfilerHooks* hooks) { gProfilerLogString.store(hooks, std::memory_order_release); }

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    if (IntCallback hook = gRemoveLog.load(std::memory_order_acquire))
        hook(identifier);
}

void ShowErrorWithMode(int mode)
{
    if (IntCallback hook = gShowLogWithMode.load(std::memory_order_acquire))
        hook(mode);
}

extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char* function, int line)
{
    DebugStringToFile(expression, 0, file, line, kLogModeAssert);
}

static bool ProcessIsTraced()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

bool IsDebuggerPresent()
{
    static const bool traced = ProcessIsTraced();
    return traced;
}

void DumpCallstackConsole(const char*, const char*, int)
{
}

std::string GetStringFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string GetCustomLogFile() { return GetStringFromEnv("TOVIX_LOG_FILE"); }
std::string GetCleanedLogFile() { return GetStringFromEnv("TOVIX_CLEANED_LOG_FILE"); }
