#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>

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

// Minimal console writer: the full channel (player log, cleaned log, hooks,
// re-entry guard) replaces this.
void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID, int identifier)
{
    if (errorNum != 0)
        std::fprintf(stdout, "%s \n(Error: %li Filename: %s Line: %li)\n\n", message, (long)errorNum, file, (long)line);
    else
        std::fprintf(stdout, "%s \n(Filename: %s Line: %li)\n\n", message, file, (long)line);
    std::fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
