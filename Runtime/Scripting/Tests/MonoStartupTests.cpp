/*
 * Checks how the managed runtime is started: the options chosen for it, its search folders, its
 * symbol file names, its fallback library loader and its backtrace text. Pure helpers are called
 * directly in the test process. A real start and stop runs in the separate host program, whose
 * merged output RunHost returns as one string to search. The folder and loader tests change
 * process-wide settings, so the folder test puts the old search paths back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mono/metadata/assembly.h>
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoPathContainer.h"
#include "Runtime/Scripting/Tests/ChildProcessOutput.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Runs the start-up host with the environment and arguments; its output.
std::string RunHost(const std::string& environment, const std::string& arguments)
{
    // Drops an inherited MONO_ARGUMENTS first, so a developer's own setting cannot change the
    // result; a value in the environment argument is set after that. The shell splits the whole
    // string, so arguments with spaces would need quoting.
    return RunAndCollectOutput("env -u MONO_ARGUMENTS " + environment + " " + TOVIX_TEST_STARTUP_HOST + " " +
                               arguments);
}

TEST(MonoStartup, OptionsFromTheEnvironmentOrTheDebugger)
{
    struct Case { const char* arguments; bool debugging; uint32_t guid; const char* options; };
    // The expected ports are 56000 plus the id modulo 1000: 123456 gives 56456 and 999 gives
    // 56999. Without debugging the id has no effect.
    const Case cases[] = {
        {"--verbose", true, 5, "--verbose"}, // the variable wins over the debugger
        {"", true, 123456, "--debugger-agent=transport=dt_socket,server=y,suspend=n,embedding=1,address=127.0.0.1:56456"},
        {"", true, 999, "--debugger-agent=transport=dt_socket,server=y,suspend=n,embedding=1,address=127.0.0.1:56999"},
        {"", false, 123456, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.options, DecideMonoOptions(c.arguments, c.debugging, c.guid)) << c.arguments << c.guid;
    EXPECT_EQ("A:B", JoinMonoAssembliesPath({"A", "B"}));
    EXPECT_EQ("", JoinMonoAssembliesPath({}));
}

TEST(MonoStartup, DebugSymbolFileNames)
{
    // The mdb suffix is added after .dll, while pdb replaces it.
    EXPECT_EQ("Managed/Foo.dll.mdb", MdbFile("Managed/Foo.dll"));
    EXPECT_EQ("Managed/Foo.pdb", PdbFile("Managed/Foo.dll"));
}

TEST(MonoStartup, HostProcessStartsAndStops)
{
    const std::string plain = RunHost("", "");
    // The folder macro is a string literal, so it joins its neighbours into one expected text.
    EXPECT_NE(std::string::npos, plain.find("Mono path[0] = '" TOVIX_TEST_ENGINE_MANAGED_DIR "'")) << plain;
    // A sanitizer's exit report may come between the two lines (stderr is not buffered).
    const size_t started = plain.find("started\n");
    // Must stop the test on failure, because the position is the starting point of the next
    // search.
    ASSERT_NE(std::string::npos, started) << plain;
    EXPECT_NE(std::string::npos, plain.find("stopped", started)) << plain;
    EXPECT_EQ(std::string::npos, plain.find("Using monoOptions")) << plain;

    // Both sources of options are given; the variable wins, so no agent option may appear.
    const std::string given = RunHost("MONO_ARGUMENTS=--optimize=-inline", "--debugging 5");
    EXPECT_NE(std::string::npos, given.find("Using monoOptions --optimize=-inline\n")) << given;
    EXPECT_EQ(std::string::npos, given.find("debugger-agent")) << given;
    EXPECT_NE(std::string::npos, given.find("started")) << given;

    // The agent listens on the loopback address only.
    const std::string debugging = RunHost("", "--debugging 123457");
    // 123457 modulo 1000 is 457, hence port 56457.
    EXPECT_NE(std::string::npos, debugging.find("address=127.0.0.1:56457")) << debugging;
    EXPECT_NE(std::string::npos, debugging.find("debugger attached: no")) << debugging;
    EXPECT_NE(std::string::npos, plain.find("debugger attached: no")) << plain;
    EXPECT_NE(std::string::npos, debugging.find("started")) << debugging;
}

TEST(MonoStartup, PlatformAssembliesAreThoseOfTheSearchFolders)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/tovix-mono-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string root = folderTemplate;
    const std::string managed = root + "/Managed";
    const std::string other = root + "/Other";
    mkdir(managed.c_str(), 0700);
    mkdir(other.c_str(), 0700);
    ASSERT_EQ(0, symlink(managed.c_str(), (root + "/Link").c_str()));

    // The search paths are shared by the whole process. Between setting and restoring them only
    // EXPECT checks are used, since a failed ASSERT would return before the restore.
    const std::vector<std::string> saved = MonoPathContainer::GetMonoPaths();
    MonoPathContainer::SetMonoPaths({managed});
    // No Game.dll is created in any of these folders: the answer depends on the folder alone.
    EXPECT_TRUE(isPlatformCodeCallback((managed + "/Game.dll").c_str()));
    EXPECT_TRUE(isPlatformCodeCallback((root + "/Link/Game.dll").c_str())) << "same device and inode";
    EXPECT_FALSE(isPlatformCodeCallback((other + "/Game.dll").c_str()));
    EXPECT_FALSE(isPlatformCodeCallback((root + "/Missing/Game.dll").c_str()));
    EXPECT_TRUE(IsPlatformPath(root + "/Link"));
    MonoPathContainer::SetMonoPaths(saved);
    std::system(("rm -rf " + root).c_str());
}

// The runtime's fallback loader opens plain names from the native-library
// folder only: a path out of it is refused before anything is opened.
TEST(MonoStartup, FallbackLoaderRefusesPathsOutOfTheLibraryFolder)
{
    SetNativeLibsDir("/usr/lib/x86_64-linux-gnu");
    char* error = nullptr;
    // The first three names lead to the same libz.so.1 that opens below, so null means a refusal
    // and not a missing file.
    for (const char* name : {"../x86_64-linux-gnu/libz.so.1", "gconv/../libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1", ""})
        EXPECT_EQ(nullptr, mono_fallback_dlopen(name, 0, &error, nullptr)) << name;
    void* handle = mono_fallback_dlopen("libz.so.1", 0, &error, nullptr);
    // The lookup and the close below need a real handle.
    ASSERT_NE(nullptr, handle);
    EXPECT_NE(nullptr, mono_fallback_lookup_symbol(handle, "crc32", &error, nullptr));
    mono_fallback_close(handle, nullptr);
}

TEST(MonoStartup, BacktraceFrameNames)
{
    const std::string inLibrary = DescribeStackFrame(0, reinterpret_cast<void*>(&mono_set_dirs));
    EXPECT_NE(std::string::npos, inLibrary.find(" in mono_set_dirs")) << inLibrary;
    // Position 0 means that the text begins with the frame number and the address.
    EXPECT_EQ(0u, inLibrary.find("#0  0x"));
    // The test executable exports no symbols: its frames have empty names.
    const std::string noSymbols = DescribeStackFrame(2, reinterpret_cast<void*>(&RunHost));
    // " in " is four characters long, so finding it at size minus 4 shows that no name follows it.
    EXPECT_EQ(noSymbols.size() - 4, noSymbols.rfind(" in ")) << noSymbols;
    // An address in the first page, which belongs to no loaded module.
    const std::string outside = DescribeStackFrame(1, reinterpret_cast<void*>(0x10));
    EXPECT_NE(std::string::npos, outside.find("(Unknown)")) << outside;
}
} // namespace
