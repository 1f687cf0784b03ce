/*
 * Checks the profiler hooks and the samples placed around script calls. The collection, allocation
 * and enter/leave hooks are installed as native functions and then gated by an event mask, which
 * the tests switch while counting or listing what gets through; tests that change the mask put the
 * starting value back. The ScriptSamples fixture swaps in sample hooks that write strings to a
 * SampleLog, so names, order and reuse of records can be compared directly. The hooks report
 * through variables at namespace scope.
 */
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/profiler.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingProfiler_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Scripting/Tests/ScriptingTestRuntime.h"
#include "Tests/Support/LogMessageCapture.h"

namespace
{
// Atomic because a hook runs on whichever thread raised the event.
std::atomic<int> gCollectionStarts{0};
std::atomic<int> gTrackedAllocations{0};
MonoClass* gTrackedClass = nullptr;

// One collection raises several events; counting its start alone gives one count per collection.
void CountCollection(MonoProfiler*, int event, int)
{
    if (event == MONO_GC_EVENT_START)
        ++gCollectionStarts;
}

// Other classes are filtered out, which lets the test expect exactly one allocation.
void CountAllocation(MonoProfiler*, MonoObject*, MonoClass* klass)
{
    if (klass == gTrackedClass)
        ++gTrackedAllocations;
}

// The process's runtime was started with the frame profiler's hooks: these
// replace them for the rest of the test process, which records no frames.
TEST(ScriptingProfiler, TheEventMaskSwitchesInstalledHooks)
{
    const int startMask = scripting_profiler_get_events();
    EXPECT_NE(0, startMask & kScriptingProfileGC);
    gTrackedClass = GetTestClass("Counter");
    scripting_profiler_install_gc(CountCollection, nullptr);
    // Too late to switch allocation reports on, but start-up already did.
    EXPECT_FALSE(scripting_profiler_install_allocation(CountAllocation));

    // The rows cover each combination of the two bits, so a bit that also switched the other hook
    // would be noticed.
    struct Case
    {
        int mask;
        bool collections, allocations;
    } cases[] = {
        {kScriptingProfileGC | kScriptingProfileAllocations, true, true},
        {kScriptingProfileGC, true, false},
        {kScriptingProfileAllocations, false, true},
        {kScriptingProfileNone, false, false},
    };
    for (const Case& c : cases)
    {
        // The mask is set before the counters are cleared; the other way round, an event let
        // through by the previous row's mask could be counted for this one.
        scripting_profiler_set_events(c.mask);
        gCollectionStarts = 0;
        gTrackedAllocations = 0;
        scripting_object_new(gTrackedClass);
        mono_gc_collect(0);
        // The runtime may collect on its own as well, so the test asks only whether a collection
        // was seen, whereas the single Counter object gives an exact allocation count.
        EXPECT_EQ(c.collections, gCollectionStarts > 0) << c.mask;
        EXPECT_EQ(c.allocations ? 1 : 0, gTrackedAllocations.load()) << c.mask;
    }
    scripting_profiler_set_events(startMask);
}

// Null means nobody is listening; the hooks test it before anything else.
std::vector<std::string>* gMethodEvents = nullptr;

void RecordEnter(MonoProfiler*, MonoMethod* method)
{
    // Without the class filter, other methods that run while the hooks are active could add
    // entries and break the exact comparison.
    if (gMethodEvents != nullptr && mono_method_get_class(method) == GetTestClass("ProfiledCalls"))
        gMethodEvents->push_back(std::string("enter ") + mono_method_get_name(method));
}

void RecordLeave(MonoProfiler*, MonoMethod* method)
{
    if (gMethodEvents != nullptr && mono_method_get_class(method) == GetTestClass("ProfiledCalls"))
        gMethodEvents->push_back(std::string("leave ") + mono_method_get_name(method));
}

// Methods compiled once the hooks are in report their calls, an exception's
// way out included; with the mask bit clear they report nothing.
TEST(ScriptingProfiler, MethodHooksSeeEnterAndLeave)
{
    std::vector<std::string> events;
    gMethodEvents = &events;
    const int startMask = scripting_profiler_get_events();
    // The hooks must be in place before Outer, Inner and Throws are first run: a method already
    // compiled would not report its calls.
    scripting_profiler_install_enter_leave(RecordEnter, RecordLeave);
    MonoClass* calls = GetTestClass("ProfiledCalls");
    MonoMethod* outer = mono_class_get_method_from_name(calls, "Outer", 0);
    MonoMethod* throws = mono_class_get_method_from_name(calls, "Throws", 0);

    // The bit is added to the starting mask, so the other events stay as they were.
    scripting_profiler_set_events(startMask | kScriptingProfileEnterLeave);
    MonoException* exception = nullptr;
    Scripting::InvokeGuarded(outer, nullptr, nullptr, &exception);
    Scripting::InvokeGuarded(throws, nullptr, nullptr, &exception);
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ((std::vector<std::string>{"enter Outer", "enter Inner", "leave Inner", "leave Outer", "enter Throws",
                                        "leave Throws"}),
              events);

    events.clear();
    // Outer is already compiled with the hooks and they are still installed, so the silence that
    // follows comes from the cleared mask bit alone.
    scripting_profiler_set_events(startMask);
    Scripting::InvokeGuarded(outer, nullptr, nullptr, &exception);
    EXPECT_TRUE(events.empty());
    scripting_profiler_install_enter_leave(nullptr, nullptr);
    // events is a local of this test, so the pointer has to be cleared before the function
    // returns.
    gMethodEvents = nullptr;
}

// The process starts with a profiler installed, so a further install has to return false and log a
// message, even with null arguments.
TEST(ScriptingProfiler, InstallsOnce)
{
    LogMessageCapture capture;
    EXPECT_FALSE(scripting_profiler_install(nullptr, nullptr));
    EXPECT_TRUE(capture.Contains("The scripting profiler is already installed"));
}

// Records what the frame profiler would be asked.
struct SampleLog
{
    bool recording = true;
    std::vector<std::string> recordsMade;
    std::vector<std::string> events;
};
// The sample hooks take no user data, so they reach the running test's log through this pointer.
// They use it without a null check, and it is set only between SetUp and TearDown.
SampleLog* gSamples = nullptr;

bool IsRecording() { return gSamples->recording; }
const void* RecordForName(const char* name)
{
    // Each request is noted, repeated ones too, so a record that wasn't cached would appear twice
    // in recordsMade.
    gSamples->recordsMade.push_back(name);
    return new std::string(name); // leaked with the test: records live for the process
}
const void* Begin(const void* record, MonoObject* target)
{
    gSamples->events.push_back("begin " + *static_cast<const std::string*>(record) + (target ? " with target" : ""));
    return record; // the open sample, as the profiler hands it back
}
void End(const void* sample)
{
    // A null sample gets its own text, so an End without a matching Begin result fails the
    // comparison of events.
    gSamples->events.push_back(sample != nullptr ? "end" : "end of nothing");
}

class ScriptSamples : public testing::Test
{
protected:
    void SetUp() override
    {
        // The log is set before the hooks are installed, and TearDown goes in the reverse order,
        // so no hook can run while gSamples is null.
        gSamples = &m_Log;
        const ScriptingSampleHooks hooks{IsRecording, RecordForName, Begin, End};
        SetScriptingSampleHooks(&hooks);
    }
    void TearDown() override
    {
        SetScriptingSampleHooks(nullptr);
        gSamples = nullptr;
    }
    static ScriptingMethodMono Method(const char* className, const char* name)
    {
        return scripting_class_get_method_from_name(GetTestClass(className), name, -1);
    }
    SampleLog m_Log;
};

TEST_F(ScriptSamples, EachCallIsOneSampleWithOneRecordPerMethodAndClass)
{
    // Two calls of one method must give two begin/end pairs but only one record.
    ScriptingInvocation nothing(Method("Player", "Nothing"));
    nothing.Invoke();
    nothing.Invoke();
    // A throwing call still closes its sample.
    ScriptingInvocation fails(Method("Player", "Fails"));
    fails.logException = false;
    fails.Invoke();
    // A class context names the sample; the target is handed on.
    MonoObject* derived = scripting_object_new(GetTestClass("Derived"));
    ScriptingInvocation virtualCall(Method("Base", "Virtual"));
    virtualCall.object = derived;
    // The name is built from three parts: the context class Derived, the method's own class Base,
    // and the method Virtual as the coroutine step, giving "Derived.Base() [Coroutine: Virtual]".
    virtualCall.classContextForProfiler = GetTestClass("Derived");
    virtualCall.Invoke();

    // A class context marks a coroutine step: the method's class is the inner name.
    EXPECT_EQ((std::vector<std::string>{"Player.Nothing()", "Player.Fails()", "Derived.Base() [Coroutine: Virtual]"}),
              m_Log.recordsMade);
    EXPECT_EQ((std::vector<std::string>{"begin Player.Nothing()", "end", "begin Player.Nothing()", "end",
                                        "begin Player.Fails()", "end",
                                        "begin Derived.Base() [Coroutine: Virtual] with target", "end"}),
              m_Log.events);

    // After the cache is dropped the record is asked for again.
    CleanupMonoMethodSampleCache();
    nothing.Invoke();
    EXPECT_EQ("Player.Nothing()", m_Log.recordsMade.back());
    // Three records from the calls above, plus Player.Nothing() requested a second time, make
    // four.
    EXPECT_EQ(4u, m_Log.recordsMade.size());
}

TEST_F(ScriptSamples, NoSampleWhileNotRecordingOrOffTheMainThread)
{
    m_Log.recording = false;
    ScriptingInvocation nothing(Method("Player", "Nothing"));
    nothing.Invoke();
    // Recording is back on before the thread starts, so being off the main thread is the only
    // reason left for the second call to give no sample.
    m_Log.recording = true;
    std::thread([&] {
        // A native thread has to be attached to the domain before it may run managed code.
        ScriptingScopedThreadAttach attach(scripting_domain_get());
        nothing.Invoke();
    }).join();
    EXPECT_TRUE(m_Log.events.empty());
    // No record may be requested either: a call that isn't sampled must not even build its name.
    EXPECT_TRUE(m_Log.recordsMade.empty());
}
} // namespace

TEST(ScriptSampleNames, PlainCallsAndCoroutineSteps)
{
    struct Case { const char* declaring; const char* method; const char* context; const char* name; };
    // With a context, the text between the angle brackets becomes the inner name: "<Patrol>d__3"
    // gives "Patrol". A name without brackets, or with an unclosed one, is kept whole, and "<>c"
    // leaves an empty name. Without a context there is no coroutine suffix.
    const Case cases[] = {
        {"Player", "Update", nullptr, "Player.Update()"},
        {"<Patrol>Steps", "MoveNext", "Enemy", "Enemy.Patrol() [Coroutine: MoveNext]"},
        {"<Patrol>d__3", "MoveNext", "Enemy", "Enemy.Patrol() [Coroutine: MoveNext]"},
        {"Patrol", "MoveNext", "Enemy", "Enemy.Patrol() [Coroutine: MoveNext]"},
        {"<Unclosed", "MoveNext", "Enemy", "Enemy.<Unclosed() [Coroutine: MoveNext]"},
        {"<>c", "MoveNext", "Enemy", "Enemy.() [Coroutine: MoveNext]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, MakeScriptSampleName(c.declaring, c.method, c.context)) << c.declaring;
    // Names are cut to 255 characters.
    const std::string longName(400, 'x');
    // Uncut, the name would have 430 characters: 6 for "Enemy.", 400 for the x's and 24 for the
    // coroutine suffix.
    EXPECT_EQ(255u, MakeScriptSampleName(longName.c_str(), "MoveNext", "Enemy").size());
}
