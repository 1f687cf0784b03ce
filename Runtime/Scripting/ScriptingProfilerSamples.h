#pragma once
// Profiler samples around the engine's calls of managed methods, one sample
// record per method. This layer sits below the frame profiler: the profiler's
// side fills the hooks at start-up; without them the samples cost one branch.
// Samples are taken on the main thread only.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#include <string>

struct ScriptingSampleHooks
{
    // True while the calling thread records samples.
    bool (*isRecording)() = nullptr;
    // A new script-method record named so, asked once per method and class
    // context; the main thread's recorder keeps it as long as it lives.
    const void* (*recordForName)(const char* name) = nullptr;
    // Opens a sample of the record (the target, a managed object, may be
    // null) and returns it; in deep-script profiling nothing is opened and
    // the innermost open sample comes back. Null: nothing to close.
    const void* (*begin)(const void* record, MonoObject* target) = nullptr;
    // Closes the samples the script left open inside the given one, then the
    // given one itself (not in deep-script profiling).
    void (*end)(const void* sample) = nullptr;
};
// Null removes the hooks. Main thread, before managed calls are made.
void SetScriptingSampleHooks(const ScriptingSampleHooks* hooks);

// Opens a sample named "Class.Method()" when the main thread records; with a
// class context (a coroutine step: the class of the script running it) the
// name is "Context.Inner() [Coroutine: Method]", Inner being the declaring
// class's name, or for a generated "<Inner>..." class the text inside the
// angle brackets. Returns the open sample, or null when nothing was opened.
// Close a non-null result with mono_profiler_end.
inline const void* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object);
inline void mono_profiler_end(const void* sample);

// Forgets the per-method records (before the script assemblies reload, when
// the methods they were made for go away).
void CleanupMonoMethodSampleCache();

// The sample name of a method of the class declaringName (see mono_profiler_begin).
std::string MakeScriptSampleName(const char* declaringName, const char* methodName, const char* classContextName);

namespace scripting_samples_detail
{
// Every engine call of a script method asks: the test is inline.
extern bool (*g_IsRecording)();
const void* BeginSlow(MonoMethod* method, MonoClass* classContext, MonoObject* object);
void EndSlow(const void* sample);
} // namespace scripting_samples_detail

inline const void* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object)
{
    using namespace scripting_samples_detail;
    if (g_IsRecording == nullptr || !g_IsRecording())
        return nullptr;
    return BeginSlow(method, classContext, object);
}

inline void mono_profiler_end(const void* sample)
{
    if (sample != nullptr)
        scripting_samples_detail::EndSlow(sample);
}
