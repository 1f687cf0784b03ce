#pragma once
// The one log and error channel of the engine. Every error, warning, assertion
// and log line goes through DebugStringToFile; the mode flags classify it.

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

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Log type of a mode word.
LogType LogTypeFromMode(int mode);

#define ErrorString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeError)
#define WarningString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeWarning)
#define LogString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeLog)
#define AssertString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeAssert)
#define ErrorStringObject(msg, instanceID) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeError, (instanceID))
#define FatalErrorString(msg) DebugStringToFile((msg), 0, __FILE__, __LINE__, kLogModeFatal | kLogModeError | kLogModeFatalCheck)

// A failed check is logged as an assertion and the program carries on.
#define AssertMsg(cond, msg) do { if (!(cond)) AssertString(msg); } while (0)
#define Assert(cond) AssertMsg((cond), "Assertion failed on expression: '" #cond "'")
