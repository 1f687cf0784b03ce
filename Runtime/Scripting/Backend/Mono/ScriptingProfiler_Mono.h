#pragma once
// The engine's one profiler of the managed runtime: the frame profiler's
// collection, allocation and (for deep profiling) method hooks. Install the
// profiler and its hooks before the runtime creates its root domain: the
// runtime takes allocation and call instrumentation only then. The event
// mask switches installed hooks on and off at any time.

#include <cstdint>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

typedef struct _MonoProfiler MonoProfiler;

// Event bits of the mask.
enum ScriptingProfilerEvents
{
    kScriptingProfileNone = 0,
    kScriptingProfileAllocations = 1 << 7,
    kScriptingProfileGC = 1 << 8,
    kScriptingProfileEnterLeave = 1 << 12
};

typedef void (*ScriptingProfilerShutdownFunc)(MonoProfiler* profiler);
// A method entered, or left (normally or by an exception).
typedef void (*ScriptingProfilerMethodFunc)(MonoProfiler* profiler, MonoMethod* method);
// A collection event of the runtime (its numbering) for a generation.
typedef void (*ScriptingProfilerGCFunc)(MonoProfiler* profiler, int event, int generation);
typedef void (*ScriptingProfilerGCResizeFunc)(MonoProfiler* profiler, int64_t newSize);
typedef void (*ScriptingProfilerAllocationFunc)(MonoProfiler* profiler, MonoObject* object, MonoClass* klass);

// Creates the profiler with its data (handed to every hook) and the hook run
// when the runtime has shut down. False, with an error, when already installed.
bool scripting_profiler_install(MonoProfiler* profiler, ScriptingProfilerShutdownFunc shutdown);
void scripting_profiler_set_events(int mask);
int scripting_profiler_get_events();
// The hooks below need the profiler installed; null removes one.
void scripting_profiler_install_enter_leave(ScriptingProfilerMethodFunc enter, ScriptingProfilerMethodFunc leave);
void scripting_profiler_install_gc(ScriptingProfilerGCFunc gcEvent, ScriptingProfilerGCResizeFunc heapResize);
// False when the runtime already runs: it reports allocations only when asked before.
bool scripting_profiler_install_allocation(ScriptingProfilerAllocationFunc allocation);
