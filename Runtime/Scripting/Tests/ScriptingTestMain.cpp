// Starts the managed runtime once for the whole test process (it cannot be
// started a second time) and loads the engine assembly and the tests'
// scripts through the script manager, from the test data folder.
#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
MonoImage* gTestScripts = nullptr;

// Internal calls of the test scripts: each raises into its caller.
void RaiseArgumentICall(MonoString* message)
{
    // No C++ object may live across the raise: copy into stack memory first.
    char text[8192];
    const int length = mono_string_length(message);
    const uint16_t* units = scripting_string_chars(message);
    int i = 0;
    for (; i < length && i < int(sizeof(text)) - 1; ++i)
        text[i] = char(units[i]);
    text[i] = '\0';
    Scripting::RaiseArgumentException("%s", text);
}

void RaiseEngineICall(MonoString*)
{
    Scripting::RaiseMonoException("engine says %d", 7);
}

void LogFromEngineICall()
{
    DebugStringToFile("from a script", 0, "Engine.cpp", 10, kLogModeLog);
}

} // namespace

MonoImage* GetTestScriptsImage()
{
    return gTestScripts;
}

MonoClass* GetTestClass(const char* name)
{
    return scripting_class_from_name(gTestScripts, "ScriptingTests", name);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    StartObjectModelForTests();
    Tovix::GameObject::InitializeMessageHandlers();
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "ScriptingTests.dll");
    if (manager == nullptr)
        return 1;
    gTestScripts = manager->GetImage(2);
    mono_add_internal_call("ScriptingTests.Calls::RaiseArgument", reinterpret_cast<const void*>(RaiseArgumentICall));
    mono_add_internal_call("ScriptingTests.Calls::RaiseEngine", reinterpret_cast<const void*>(RaiseEngineICall));
    mono_add_internal_call("ScriptingTests.Calls::LogFromEngine", reinterpret_cast<const void*>(LogFromEngineICall));

    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    DestroyAllObjectsForTests();
    CleanupMono();
    return result;
}
