#pragma once
// The process's arguments as handed to main, and the questions asked of them.
// Options are written with a leading "-" and matched without regard to ASCII
// case; an option's values are the arguments after it up to the next one that
// begins with "-". The array is not copied: it must outlive its use.

#include <string>
#include <vector>

void SetupArgv(int argc, const char** argv);
inline void SetupArgv(int argc, char** argv) { SetupArgv(argc, const_cast<const char**>(argv)); }
int GetArgc();
const char** GetArgv();

bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
// Empty when the option is absent or has no value.
std::string GetFirstValueForARGV(const std::string& name);
// Every argument but the program path.
std::vector<std::string> GetAllArguments();

bool IsBatchmode();
// Turns batch mode on; the argument is not consulted.
void SetIsBatchmode(bool value);
// False in batch mode and in automated mode.
bool IsHumanControllingUs();
void PrintARGV();

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments);
std::vector<std::string> GetRelaunchApplicationArguments();

// Logs a non-empty text as an error; in batch mode then restores standard
// output, explains and exits the process with status 1.
void CheckBatchModeErrorString(const std::string& error);
