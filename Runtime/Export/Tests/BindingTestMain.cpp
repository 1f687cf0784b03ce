/*
 * Starts the managed runtime, a player scene and the test script assembly, runs the gtest suite in
 * that one process, and offers the helpers through which tests reach script code. Test arguments
 * go from CallProbe through a guarded invoke into a static managed method, and the boxed result
 * comes back as text or a plain value. Class lookup depends on the script image that main stores,
 * so no helper that needs a class works before that. Log entries gather in file-level variables
 * behind a mutex, shared by successive collectors.
 */
#include <gtest/gtest.h>
#include <mono/metadata/object.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/TestAssemblyLoading.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <mutex>

namespace
{
MonoImage* gTestScripts = nullptr;

std::mutex gLogMutex;
std::string gLogText;
int gLogCount = 0;

void CollectLog(const std::string& condition, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLogText += condition + "\n";
    ++gLogCount;
}
} // namespace

// Text and count are shared, so a new collector wipes what the previous one gathered, and the end
// of one unregisters the callback for any other. Keep one alive at a time.
LogCollector::LogCollector()
{
    gLogText.clear();
    gLogCount = 0;
    RegisterLogCallback(CollectLog, true);
}
LogCollector::~LogCollector() { RegisterLogCallback(nullptr, false); }
const std::string& LogCollector::Text() const { return gLogText; }
int LogCollector::Count() const { return gLogCount; }

MonoClass* GetBindingTestClass(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    // The last dot splits the name: "BindingTests.Probe" gives namespace "BindingTests" and class
    // "Probe". Without a dot the namespace is empty.
    if (dot == nullptr)
        return scripting_class_from_name(gTestScripts, "", name);
    const std::string nameSpace(name, size_t(dot - name));
    return scripting_class_from_name(gTestScripts, nameSpace.c_str(), dot + 1);
}

MonoObject* CallProbe(const char* name, std::vector<void*> arguments)
{
    MonoClass* probe = GetBindingTestClass("BindingTests.Probe");
    // The number of arguments takes part in the lookup, so a wrong count is reported as a missing
    // probe.
    MonoMethod* method = mono_class_get_method_from_name(probe, name, int(arguments.size()));
    if (method == nullptr)
    {
        ADD_FAILURE() << "no probe " << name << " with " << arguments.size() << " arguments";
        return nullptr;
    }
    MonoException* exception = nullptr;
    MonoObject* result = Scripting::InvokeGuarded(method, nullptr, arguments.data(), &exception);
    if (exception != nullptr)
    {
        ADD_FAILURE() << "probe " << name << " threw " << SimpleGetExceptionString(exception);
    }
    return result;
}

std::string CallProbeText(const char* name, std::vector<void*> arguments)
{
    MonoObject* result = CallProbe(name, std::move(arguments));
    return result != nullptr ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(result)) : "<null>";
}

bool CallProbeBool(const char* name, std::vector<void*> arguments)
{
    // The result is unboxed without a null test, so the probe must return a boxed bool.
    return CallProbeValue<bool>(name, std::move(arguments));
}

void* UnboxProbeResult(MonoObject* boxed)
{
    return mono_object_unbox(boxed);
}

MonoObject* WrapperOf(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}

MonoString* ManagedString(const char* text)
{
    return text != nullptr ? scripting_string_new(text) : nullptr;
}

Tovix::GameObject& CreateTestGameObject(const char* name, Transform* parent)
{
    Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    if (parent != nullptr)
        go.GetTransform().SetParent(parent, kLocalPositionStays);
    return go;
}

Transform& TransformOf(Tovix::GameObject& go)
{
    return go.GetTransform();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!StartTestManagedRuntime(TOVIX_TEST_DATA_DIR, argc, argv))
        return 1;
    StartPlayerSceneForTests();
    SetIsWorldPlaying(true);
    RegisterDefaultTagsAndLayerMasks();
    MonoManager* manager = LoadTestScriptAssembly(TOVIX_TEST_DATA_DIR, "BindingTests.dll");
    if (manager == nullptr)
        return 1;
    // Must be stored before the tests run, because GetBindingTestClass looks classes up in this
    // image.
    gTestScripts = manager->GetImage(2);

    const int result = RUN_ALL_TESTS();
    manager->MainThreadCleanup();
    CleanupMono();
    return result;
}
