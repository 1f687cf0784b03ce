// The loading thread runs managed code through the attach table while it
// lives, and gives its entry back when it stops.
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"

namespace
{
// Builds a script object on the loading thread and reads what its constructor set.
class ConstructOnLoadingThread : public PreloadManagerOperation
{
public:
    void Perform() override
    {
        attached = IsCurrentThreadAttachedToScripting();
        if (attached)
        {
            MonoClass* counter = GetTestClass("Counter");
            MonoObject* object = scripting_object_new(counter);
            MonoException* exception = nullptr;
            mono_runtime_object_init_exception(object, &exception);
            mono_field_get_value(object, mono_class_get_field_from_name(counter, "value"), &value);
        }
        Complete();
    }
    std::string GetDebugName() override { return "construct a script object"; }

    bool attached = false;
    int value = 0;
};

// True when four other threads can take the table's four entries at once.
bool AllFourEntriesFree()
{
    MonoDomain* domain = scripting_domain_get();
    std::atomic<int> attached{0};
    std::atomic<int> tried{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&] {
            const Thread::ThreadID id = AttachScriptingThread(domain);
            if (id != 0)
                ++attached;
            ++tried;
            // Hold the entry until every holder has tried.
            while (!release.load())
                std::this_thread::yield();
            if (id != 0)
                DetachScriptingThread(id);
        });
    while (tried.load() < 4)
        std::this_thread::yield();
    const bool allFree = attached.load() == 4;
    release = true;
    for (std::thread& holder : holders)
        holder.join();
    return allFree;
}

TEST(ScriptingThreads, TheLoadingThreadRunsManagedCodeAndDetachesWhenItStops)
{
    PreloadManager manager;
    ConstructOnLoadingThread* operation = new ConstructOnLoadingThread();
    manager.AddToQueue(operation);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->attached);
    EXPECT_EQ(7, operation->value);
    // The idle loading thread still holds its entry; stopping it frees it.
    EXPECT_FALSE(AllFourEntriesFree());
    manager.Stop();
    EXPECT_TRUE(AllFourEntriesFree());
    operation->Release();
}
} // namespace
