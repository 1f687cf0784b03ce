#pragma once
// The one log and error channel of the engine. Every error, warning, assertion
// and log line goes through DebugStringToFile; the mode flags classify it.
//
// Where the lines go: until the player settings exist, standard output. The
// first line after that decides the console once and for all: the player log
// file (with standard output and error redirected into it) when the settings
// ask for one, standard output otherwise. The command-line option "logfile"
// decides it earlier through LogOutputToSpecificFile.
//
// No lock guards the channel once the console is decided. A per-thread guard
// drops an entry raised while the same thread is already writing one, so hooks
// and handlers may log without recursing.

#include <cstdarg>
#include <cstdio>
#include <string>

enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5 // a plain console line from printf_console
};

enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeAssetError = 0x40,
    kLogModeAssetWarning = 0x80,
    kLogModeScriptError = 0x100,
    kLogModeWarning = 0x200,
    kLogModeScriptLog = 0x400,
    kLogModeScriptMethodError = 0x800,
    kLogModeFromScript = 0x4000,
    kLogModeFatalCheck = 0x8000,
    kLogModeException = 0x20000,
    kLogModeNoStacktrace = 0x40000
};

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID = 0, int identifier = 0);
// The formatter. A null stackTrace means no trace: one-line messages then take
// the one-line console form.
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file, int line,
                                              int mode, int instanceID, int identifier);

// Log type of a mode word.
LogType LogTypeFromMode(int mode);

// Plain console lines, not log entries.
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType type, const char* format, va_list args);
void printf_console_log(const char* format, va_list args);
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalWarningConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalAssertConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a long text as console lines of at most maxLineLength characters
// (-1: 1023); empty lines vanish.
void DebugTextLineByLine(const char* text, int maxLineLength = -1);

// Decides (once) and returns the console stream; see the top of this file.
// Returns standard output while the player settings do not exist, and null
// when the player log cannot be made (the line is dropped).
FILE* OpenConsole();
std::string GetConsoleLogPath();

// Makes the file (created or truncated) the console, with standard output and
// error written into it; a null or empty path makes standard output the console.
void LogOutputToSpecificFile(const char* path);
// Puts back the standard output saved by the last redirection.
void ResetStdout();

// Handlers: a log type, a printf format and its arguments. A false return of
// the entry handler stops the console line.
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);
void InitializeCleanedLogFile(FILE* file);
void AddCleanLogEntryHandler(LogEntryHandler handler);
void SetLogEntryHandler(LogEntryHandler handler);
void ReleaseLogHandlers();

// Hooks installed by other subsystems; null removes one. All are optional.
typedef void (*LogCallback)(const std::string& condition, const std::string& stackTrace, int type);
typedef void (*PreprocessCallback)(const std::string& condition, std::string& strippedStackTrace,
                                   std::string& stackTrace, int errorNum, std::string& file, int* line, int mode,
                                   int instanceID);
typedef void (*LogToConsoleCallback)(const std::string& message, int errorNum, const char* file, int line, int mode,
                                     int instanceID, int identifier);
typedef void (*IntCallback)(int value);
// A callback that is not thread-safe only sees entries of the main thread.
// Returns once no thread is still inside the callback it replaced; calls of
// the new one are not waited for. Called from the main thread or from inside
// the callback itself.
void RegisterLogCallback(LogCallback callback, bool threadSafe);
void RegisterLogPreprocessor(PreprocessCallback callback);
void RegisterLogToConsole(LogToConsoleCallback callback);
void RegisterRemoveImportErrorFromConsole(IntCallback callback);
void RegisterShowErrorWithMode(IntCallback callback);
// The profiler's bracket around every entry ("LogStringToConsole"): the
// profiler sits above the log channel and installs it when it starts. The
// record must outlive its use; null removes it.
struct LogProfilerHooks
{
    void (*beginSample)();
    void (*endSample)();
};
void RegisterLogProfilerHooks(const LogProfilerHooks* hooks);
void RemoveErrorWithIdentifierFromConsole(int identifier);
void ShowErrorWithMode(int mode);

extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char* function, int line);

bool IsDebuggerPresent();
void DumpCallstackConsole(const char* prefix, const char* file, int line);

// The variable's value; empty when unset.
std::string GetStringFromEnv(const char* name);
std::string GetCustomLogFile();  // "TOVIX_LOG_FILE"
std::string GetCleanedLogFile(); // "TOVIX_CLEANED_LOG_FILE"

#define ErrorString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeError)
#define WarningString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeWarning)
#define LogString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeLog)
#define AssertString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeAssert)
#define ErrorStringObject(msg, instanceID) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define FatalErrorString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeFatal | kLogModeError | kLogModeFatalCheck)

// A failed check is logged as an assertion and the program carries on.
#define AssertMsg(cond, msg) do { if (!(cond)) AssertString(msg); } while (0)
#define Assert(cond) AssertMsg((cond), "Assertion failed on expression: '" #cond "'")
