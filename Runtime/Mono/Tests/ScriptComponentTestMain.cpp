/*
 * Hosts the script component tests: main starts the managed runtime and a player scene, loads the
 * test scripts' assembly and binds the scripts' `Calls` methods to native functions before gtest
 * runs. A script calling one of those methods lands here with its wrapper, which is turned into
 * the component or its instance ID. What scripts report goes into one process-wide record, which
 * tests read back per component. The helpers that make scripts look classes up in the image main
 * stores, so they work only once the assembly is loaded.
 */
#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <map>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/ScriptObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
MonoImage* gTestScripts = nullptr;

DazuRavodorud* MainBehaviourOf(MonoObject* wrapper)
{
    return static_cast<DazuRavodorud*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
}

void RecordICall(MonoObject* self, MonoString* what)
{
    // Recording "Start" from the component with ID 12 appends "12 Start"; ScriptCallsOf relies on
    // that single space after the ID.
    ScriptCalls().push_back(std::to_string(Scripting::GetInstanceIDFromScriptingWrapper(self)) + " " +
                            scripting_cpp_string_for(what));
}

void DestroyGameObjectICall(MonoObject* self)
{
    // A wrapper without a native object gives null, and the call then does nothing.
    if (DazuRavodorud* behaviour = MainBehaviourOf(self))
        Scripting::DestroyObjectFromScripting(PPtr<Object>(behaviour->GetGameObjectPtr()), 0.0f);
}

void DestroyGameObjectImmediateICall(MonoObject* self)
{
    if (DazuRavodorud* behaviour = MainBehaviourOf(self))
        DestroyObjectHighLevel(behaviour->GetGameObjectPtr());
}

void ActICall(MonoObject* self)
{
    const int id = Scripting::GetInstanceIDFromScriptingWrapper(self);
    // A component with no action set leaves no trace: the return comes before "act" is recorded.
    auto action = ScriptActions().find(id);
    if (action == ScriptActions().end())
        return;
    // Taken out first: the action may destroy the caller.
    const std::function<void()> run = std::move(action->second);
    // Erased before the run, so the action can set a new one for the same ID, or change the map
    // otherwise, without disturbing this call.
    ScriptActions().erase(action);
    ScriptCalls().push_back(std::to_string(id) + " act");
    run();
}
} // namespace

std::map<int, std::function<void()>>& ScriptActions()
{
    static std::map<int, std::function<void()>> actions;
    return actions;
}

MonoClass* GetTestScriptClass(const char* name)
{
    return scripting_class_from_name(gTestScripts, "ScriptComponentTests", name);
}

std::vector<std::string>& ScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::vector<std::string> ScriptCallsOf(const DazuRavodorud& behaviour)
{
    return ScriptCallsOf(behaviour.GetInstanceID());
}

std::vector<std::string> ScriptCallsOf(int instanceID)
{
    // The space belongs to the prefix: without it, ID 12 would also match the calls of 123.
    const std::string prefix = std::to_string(instanceID) + " ";
    std::vector<std::string> own;
    for (const std::string& call : ScriptCalls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            own.push_back(call.substr(prefix.size()));
    return own;
}

MonoScript& ScriptFor(const char* className)
{
    static std::map<std::string, MonoScript*> scripts;
    // A reference into the map: a missing name gets a null slot, which the creation below fills,
    // so later calls for the name return the same script.
    MonoScript*& script = scripts[className];
    if (script == nullptr)
        script = CreateMonoScriptFromScriptingType(GetTestScriptClass(className));
    return *script;
}

DazuRavodorud& AddScript(Tovix::GameObject& go, const char* className, bool enabled)
{
    MonoScript* script = &ScriptFor(className);
    DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    // Order matters: enabled state and script are set first, then the component joins the game
    // object, and it is awoken last, when complete.
    behaviour->Reset();
    behaviour->SetEnabled(enabled);
    behaviour->SetScript(PPtr<MonoScript>(script));
    Tovix::GameObject::AddComponentInternal(go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return *behaviour;
}

DazuRavodorud& NewScriptObject(const char* className)
{
    DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(&ScriptFor(className)));
    ResetAndApplyDefaultReferencesOnNewDazuRavodorud(*behaviour);
    return *behaviour;
}

int main(int argc, char** argv)
{
    // gtest takes its own flags out of argc and argv, so the managed runtime is started with what
    // remains.
    testing::InitGoogleTest(&argc, argv);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    StartPlayerSceneForTests();
    SetIsWorldPlaying(true);
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "ScriptComponentTests.dll");
    if (manager == nullptr)
        return 1;
    gTestScripts = manager->GetImage(2);
    // Bound before any test runs, since Mono must find the native function when a script first
    // calls the method. The name has the form Namespace.Class::Method.
    mono_add_internal_call("ScriptComponentTests.Calls::Record", reinterpret_cast<const void*>(RecordICall));
    mono_add_internal_call("ScriptComponentTests.Calls::DestroyGameObject",
                           reinterpret_cast<const void*>(DestroyGameObjectICall));
    mono_add_internal_call("ScriptComponentTests.Calls::DestroyGameObjectImmediate",
                           reinterpret_cast<const void*>(DestroyGameObjectImmediateICall));
    mono_add_internal_call("ScriptComponentTests.Calls::Act", reinterpret_cast<const void*>(ActICall));

    // Kept in a variable so that the manager and the runtime are shut down before the process
    // reports the outcome.
    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    CleanupMono();
    return result;
}
