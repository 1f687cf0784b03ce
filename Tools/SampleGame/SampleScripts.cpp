#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The managed runtime cannot start twice in one process: the first collection
// starts it and loads the assemblies, later ones of the same assemblies reuse
// that (a test program writes a game for each of its tests), and the
// process's end stops it.
MonoManager* gLoader = nullptr;
std::string gLoadedAssemblies;

std::string AssemblyBytes(const std::string& dataFolder)
{
    std::string all;
    for (const char* name : {kEngineAssemblyName, kCSharpAssemblyName})
    {
        std::string bytes;
        ReadStringFromFile(&bytes, AppendPathName(AppendPathName(dataFolder, "Managed"), name));
        all += std::to_string(bytes.size()) + ":" + bytes;
    }
    return all;
}

bool LoadAssemblies(const std::string& dataFolder)
{
    RegisterAvailableModules();
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoFromMain({AppendPathName(dataFolder, "Managed")}, "", 0, nullptr, false))
        return false;
    std::atexit(&StopSampleScripts);
    // The script manager loads from "Managed" below the current folder.
    const std::string previousFolder = File::GetCurrentDirectory();
    File::SetCurrentDirectory(dataFolder);
    gLoader = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    gLoader->GetAssemblyNames() = {kEngineAssemblyName, "", kCSharpAssemblyName};
    const int result = gLoader->ReloadAssembly();
    File::SetCurrentDirectory(previousFolder);
    return result == MonoManager::kEverythingLoaded;
}
}

bool CollectSampleScripts(const std::string& dataFolder, ScriptAssemblyContent& content)
{
    const std::string assemblies = AssemblyBytes(dataFolder);
    if (gLoader == nullptr)
    {
        if (IsMonoInitialized())
        {
            std::fprintf(stderr, "The managed runtime was started elsewhere in this process: the scripts are not collected\n");
            return false;
        }
        gLoadedAssemblies = assemblies;
        if (!LoadAssemblies(dataFolder))
            return false;
    }
    else if (assemblies != gLoadedAssemblies)
    {
        std::fprintf(stderr, "The script assemblies in %s/Managed are not the ones this process loaded; the managed "
                             "runtime cannot be started again\n",
                     dataFolder.c_str());
        return false;
    }
    SetManagerPtrInContext(ManagerContext::kMonoManager, gLoader);
    content.assemblyNames = gLoader->GetAssemblyNames();

    const CommonScriptingClasses& common = gLoader->GetCommonClasses();
    std::vector<MonoClass*> classes;
    scripting_image_get_classes(gLoader->GetImage(2), classes);
    // The engine's own script components the levels use.
    if (common.terrain != nullptr)
        classes.push_back(common.terrain);
    for (MonoClass* klass : classes)
    {
        const bool script = scripting_class_is_subclass_of(klass, common.dazuRavodorud) ||
                            scripting_class_is_subclass_of(klass, common.scriptableObject);
        if (!script)
            continue;
        MonoScript* asset =
            static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript), 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        asset->Init(klass);
        asset->Rebuild(klass);
        asset->SetName(scripting_class_get_name(klass));
        content.scripts.push_back(asset);
    }
    return true;
}

void ReleaseSampleScripts(ScriptAssemblyContent& content)
{
    for (MonoScript* script : content.scripts)
        DestroySingleObject(script);
    content.scripts.clear();
    // The data writer's own script manager took the context slot meanwhile;
    // the loader waits, out of it, for the next collection.
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == gLoader)
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
}

void StopSampleScripts()
{
    if (gLoader != nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kMonoManager, gLoader);
        gLoader->MainThreadCleanup();
        DestroySingleObject(gLoader);
        gLoader = nullptr;
    }
    gLoadedAssemblies.clear();
    CleanupMono();
}
