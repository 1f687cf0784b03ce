#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <cstdio>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
MonoManager* gLoader = nullptr;
}

bool CollectSampleScripts(const std::string& dataFolder, ScriptAssemblyContent& content)
{
    RegisterAvailableModules();
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoFromMain({AppendPathName(dataFolder, "Managed")}, "", 0, nullptr, false))
        return false;
    // The script manager loads from "Managed" below the current folder.
    const std::string previousFolder = File::GetCurrentDirectory();
    File::SetCurrentDirectory(dataFolder);
    gLoader = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager), 0, kMemBaseObject, kCreateObjectDefault));
    content.assemblyNames = {kEngineAssemblyName, "", kCSharpAssemblyName};
    gLoader->GetAssemblyNames() = content.assemblyNames;
    const int result = gLoader->ReloadAssembly();
    File::SetCurrentDirectory(previousFolder);
    if (result != MonoManager::kEverythingLoaded)
        return false;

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
    if (gLoader != nullptr)
    {
        // The data writer's own script manager took the context slot meanwhile.
        SetManagerPtrInContext(ManagerContext::kMonoManager, gLoader);
        gLoader->MainThreadCleanup();
        DestroySingleObject(gLoader);
        gLoader = nullptr;
    }
    CleanupMono();
}
