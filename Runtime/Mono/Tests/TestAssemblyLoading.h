#pragma once
// Starts the managed runtime over a test data folder's "Managed" folder, and
// loads the engine assembly and one test script assembly through a script
// manager, as the managed test processes do once at start; the manager
// holds them at image 0 and 2. Null, with a message on stderr, when either
// does not load.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"

#include <cstdio>
#include <string>
#include <vector>

// False, with a message on stderr, when the runtime does not start.
inline bool StartTestManagedRuntime(const char* dataFolder, int argc, char** argv)
{
    const std::vector<std::string> paths{std::string(dataFolder) + "/Managed"};
    RegisterAvailableModules();
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (InitializeMonoFromMain(paths, "", argc, const_cast<const char**>(argv), false))
        return true;
    fprintf(stderr, "The managed runtime did not start\n");
    return false;
}

inline MonoManager* LoadTestScriptAssembly(const char* dataFolder, const char* assemblyName)
{
    File::SetCurrentDirectory(dataFolder);
    MonoManager* manager = static_cast<MonoManager*>(
        Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    manager->GetAssemblyNames() = {"TovixEngine.dll", "", assemblyName};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    if (manager->GetImage(0) == nullptr || manager->GetImage(2) == nullptr)
    {
        fprintf(stderr, "The test assemblies did not load\n");
        return nullptr;
    }
    return manager;
}
