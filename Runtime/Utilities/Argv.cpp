#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>

namespace
{
int gArgc = 0;
const char** gArgv = nullptr;
struct KnownArguments
{
    bool batchMode = false;
    bool automated = false;
};
KnownArguments gKnownArgs;

std::vector<std::string>& RelaunchArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

// Index of the first argument matching "-name", or -1.
int FindOption(const std::string& name)
{
    const std::string option = "-" + name;
    for (int i = 0; i < gArgc; ++i)
        if (StrICmp(gArgv[i], option.c_str()) == 0)
            return i;
    return -1;
}
} // namespace

void SetupArgv(int argc, const char** argv)
{
    gArgc = argc;
    gArgv = argv;
    gKnownArgs.batchMode = HasARGV("batchmode");
    gKnownArgs.automated = HasARGV("automated");
}

int GetArgc() { return gArgc; }
const char** GetArgv() { return gArgv; }

bool HasARGV(const std::string& name)
{
    return FindOption(name) >= 0;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    const int index = FindOption(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < gArgc && gArgv[i][0] != '-'; ++i)
        values.emplace_back(gArgv[i]);
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    const int index = FindOption(name);
    if (index < 0 || index + 1 >= gArgc || gArgv[index + 1][0] == '-')
        return std::string();
    return gArgv[index + 1];
}

std::vector<std::string> GetAllArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < gArgc; ++i)
        arguments.emplace_back(gArgv[i]);
    return arguments;
}

bool IsBatchmode() { return gKnownArgs.batchMode; }
void SetIsBatchmode(bool) { gKnownArgs.batchMode = true; }
bool IsHumanControllingUs() { return !gKnownArgs.batchMode && !gKnownArgs.automated; }

void PrintARGV()
{
    for (int i = 0; i < gArgc; ++i)
        printf_console("%s\n", gArgv[i]);
}

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments)
{
    RelaunchArguments() = arguments;
}

std::vector<std::string> GetRelaunchApplicationArguments()
{
    return RelaunchArguments();
}

void CheckBatchModeErrorString(const std::string& error)
{
    if (error.empty())
        return;
    ErrorString(error.c_str());
    if (!IsBatchmode())
        return;
    ResetStdout();
    printf_console("\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
    std::exit(1);
}
