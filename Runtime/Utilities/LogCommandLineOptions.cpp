/*
 * Redirects the log first and then opens the cleaned log, each only when its own option asks for
 * it.
 */
#include "Runtime/Utilities/LogCommandLineOptions.h"

#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

void ApplyLogCommandLineOptions()
{
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    const std::string cleanedLog = GetFirstValueForARGV("cleanedLogFile");
    // Mode "w" empties an existing file; the handle is passed on, not closed here.
    if (!cleanedLog.empty())
    {
        // Without the file no cleaned log is written.
        if (FILE* file = std::fopen(cleanedLog.c_str(), "w"))
            InitializeCleanedLogFile(file);
    }
}
