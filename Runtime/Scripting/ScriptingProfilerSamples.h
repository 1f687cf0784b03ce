#pragma once
// Profiler samples around the engine's calls of managed methods, one sample
// record per method. This layer sits below the frame profiler: the profiler's
// side fills the hooks at start-up; without them the samples cost one branch.
// Samples are taken on the main thread only.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ScriptingSampleHooks
{
    // True while the calling thread records samples.
    bool (*isRecording)() = nullptr;
    // The sample record named so (the profiler keeps it for the process's life).
    const void* (*recordForName)(const char* name) = nullptr;
    // Opens a sample of the record; the target may be null.
    void (*begin)(const void* record, MonoObject* target) = nullptr;
    void (*end)() = nullptr;
};
// Null removes the hooks. Main thread, before managed calls are made.
void SetScriptingSampleHooks(const ScriptingSampleHooks* hooks);

// Opens a sample named "Class.Method()" (the class context's name when given)
// when the main thread records; returns the open sample's record, or null
// when nothing was opened. Close a non-null result with mono_profiler_end.
inline const void* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object);
inline void mono_profiler_end(const void* sample);

// Forgets the per-method records (before the script assemblies reload, when
// the methods they were made for go away).
void CleanupMonoMethodSampleCache();

namespace scripting_samples_detail
{
// Every engine call of a script method asks: the test is inline.
extern bool (*g_IsRecording)();
const void* BeginSlow(MonoMethod* method, MonoClass* classContext, MonoObject* object);
void EndSlow();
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
        scripting_samples_detail::EndSlow();
}
