// A process that starts and stops the managed runtime the way the player
// does, for the start-up variants (each needs a fresh process). Arguments:
// [--debugging <local id>] [--load <assembly>]
// [--reload <data folder> <comma-separated assembly names>] [--script-before-reload];
// prints what it did.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// Stays 0 unless --debugging is given; main stores the id here before the runtime starts and
// AllowDebugging hands it on.
uint32_t gLocalGuid = 0;
bool gScriptBeforeReload = false;

// Installed only for --debugging, and then agrees without looking at the name or the flag it gets.
bool AllowDebugging(const std::string&, bool, uint32_t& localGuid)
{
    localGuid = gLocalGuid;
    return true;
}

// Empty names are kept, since a position in the list is an assembly's index: "A.dll,,B.dll" gives
// three names, and an empty list gives one empty name.
std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    // With <= a trailing comma still yields a last empty name: for "A," start becomes 2, equal to
    // the size, and one more pass runs.
    while (start <= list.size())
    {
        // The min turns "not found" into the list's end, so start then lands past the size and the
        // loop ends.
        const size_t comma = std::min(list.find(',', start), list.size());
        names.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// The script manager's whole load in the data folder, as the player's start-up runs it.
void Reload(const char* dataFolder, const char* names)
{
    StartObjectModelForTests();
    File::SetCurrentDirectory(dataFolder);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames() = SplitNames(names);
    // A script asset that outlives the reload is reported at its end.
    if (gScriptBeforeReload)
        Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault);
    // Taken before the reload and printed as one digit per assembly, index 0 first.
    const dynamic_bitset mask = manager->GetAvailableDllAssemblyMask();
    std::string bits;
    for (size_t i = 0; i < mask.size(); ++i)
        bits += mask.test(i) ? '1' : '0';
    printf("mask %s\n", bits.c_str());
    printf("reload result %d\n", manager->ReloadAssembly());
    for (size_t i = 0; i < manager->GetAssemblyNames().size(); ++i)
        printf("image %zu: %s\n", i, manager->GetImage(int(i)) != nullptr ? "loaded" : "none");
    printf("class table: %s\n", manager->GetClassIDToMonoClass().empty() ? "empty" : "filled");
    // Output to a pipe is buffered; flushing here keeps these lines even if the cleanup below
    // crashes.
    fflush(stdout);
    manager->MainThreadCleanup();
    DestroyAllObjectsForTests();
}
} // namespace

int main(int argc, char** argv)
{
    const char* load = nullptr;
    const char* reloadFolder = nullptr;
    const char* reloadNames = nullptr;
    // This flag takes no value and may be the last argument, which the loop below does not reach.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--script-before-reload") == 0)
            gScriptBeforeReload = true;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--debugging") == 0)
        {
            gLocalGuid = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
            SetPlayerConnectionInitialize(AllowDebugging);
        }
        if (std::strcmp(argv[i], "--load") == 0)
            load = argv[i + 1];
        // Needs two values; with fewer the option is ignored and no reload runs.
        if (std::strcmp(argv[i], "--reload") == 0 && i + 2 < argc)
        {
            reloadFolder = argv[i + 1];
            reloadNames = argv[i + 2];
        }
    }
    const std::vector<std::string> paths{reloadFolder != nullptr ? std::string(reloadFolder) + "/Managed"
                                                                 : std::string(TOVIX_TEST_ENGINE_MANAGED_DIR)};
    RegisterAvailableModules();
    // Both registrations and the debugging hook come before the runtime's start, which is what
    // uses them.
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoFromMain(paths, "", argc, const_cast<const char**>(argv), false))
    {
        printf("start failed\n");
        return 2;
    }
    // Listening for a debugger is not having one.
    printf("debugger attached: %s\n", scripting_is_debugger_attached() ? "yes" : "no");
    if (load != nullptr)
        printf("loaded %s: %s\n", load, mono_domain_assembly_open(mono_domain_get(), load) != nullptr ? "yes" : "no");
    // The reload needs the running runtime, so it comes before CleanupMono.
    if (reloadFolder != nullptr)
        Reload(reloadFolder, reloadNames);
    printf("started\n");
    // Lets "started" reach the parent before anything the shutdown writes to the unbuffered
    // stderr, which shares the pipe.
    fflush(stdout);
    CleanupMono();
    printf("stopped\n");
    return 0;
}
