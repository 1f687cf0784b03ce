#include "Runtime/Scripting/Backend/Mono/ScriptingProfiler_Mono.h"

#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Written at start-up on the main thread, read by the runtime's threads.
struct ProfilerHooks
{
    MonoProfilerHandle handle = nullptr;
    MonoProfiler* data = nullptr;
    ScriptingProfilerShutdownFunc shutdown = nullptr;
    ScriptingProfilerMethodFunc enter = nullptr;
    ScriptingProfilerMethodFunc leave = nullptr;
    ScriptingProfilerGCFunc gcEvent = nullptr;
    ScriptingProfilerGCResizeFunc heapResize = nullptr;
    ScriptingProfilerAllocationFunc allocation = nullptr;
    int mask = kScriptingProfileNone;
};
ProfilerHooks gHooks;

bool Enabled(int event) { return (gHooks.mask & event) != 0; }

void OnShutdown(MonoProfiler*)
{
    if (gHooks.shutdown != nullptr)
        gHooks.shutdown(gHooks.data);
}

void OnEnter(MonoProfiler*, MonoMethod* method, MonoProfilerCallContext*)
{
    if (Enabled(kScriptingProfileEnterLeave) && gHooks.enter != nullptr)
        gHooks.enter(gHooks.data, method);
}

void OnLeave(MonoProfiler*, MonoMethod* method, MonoProfilerCallContext*)
{
    if (Enabled(kScriptingProfileEnterLeave) && gHooks.leave != nullptr)
        gHooks.leave(gHooks.data, method);
}

void OnExceptionLeave(MonoProfiler*, MonoMethod* method, MonoObject*)
{
    if (Enabled(kScriptingProfileEnterLeave) && gHooks.leave != nullptr)
        gHooks.leave(gHooks.data, method);
}

MonoProfilerCallInstrumentationFlags InstrumentCalls(MonoProfiler*, MonoMethod*)
{
    return MonoProfilerCallInstrumentationFlags(MONO_PROFILER_CALL_INSTRUMENTATION_ENTER |
                                                MONO_PROFILER_CALL_INSTRUMENTATION_LEAVE |
                                                MONO_PROFILER_CALL_INSTRUMENTATION_EXCEPTION_LEAVE);
}

void OnGCEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t generation, mono_bool)
{
    if (Enabled(kScriptingProfileGC) && gHooks.gcEvent != nullptr)
        gHooks.gcEvent(gHooks.data, int(event), int(generation));
}

void OnGCResize(MonoProfiler*, uintptr_t size)
{
    if (Enabled(kScriptingProfileGC) && gHooks.heapResize != nullptr)
        gHooks.heapResize(gHooks.data, int64_t(size));
}

void OnAllocation(MonoProfiler*, MonoObject* object)
{
    if (Enabled(kScriptingProfileAllocations) && gHooks.allocation != nullptr)
        gHooks.allocation(gHooks.data, object, mono_object_get_class(object));
}

bool Installed(const char* what)
{
    if (gHooks.handle != nullptr)
        return true;
    ErrorString((std::string("The scripting profiler is not installed: ") + what + " ignored").c_str());
    return false;
}
} // namespace

bool scripting_profiler_install(MonoProfiler* profiler, ScriptingProfilerShutdownFunc shutdown)
{
    if (gHooks.handle != nullptr)
    {
        ErrorString("The scripting profiler is already installed");
        return false;
    }
    gHooks.handle = mono_profiler_create(profiler);
    gHooks.data = profiler;
    gHooks.shutdown = shutdown;
    mono_profiler_set_runtime_shutdown_end_callback(gHooks.handle, OnShutdown);
    return true;
}

void scripting_profiler_set_events(int mask)
{
    gHooks.mask = mask;
}

int scripting_profiler_get_events()
{
    return gHooks.mask;
}

void scripting_profiler_install_enter_leave(ScriptingProfilerMethodFunc enter, ScriptingProfilerMethodFunc leave)
{
    if (!Installed("method hooks"))
        return;
    gHooks.enter = enter;
    gHooks.leave = leave;
    // Every method compiled from now on calls the hooks; the mask decides.
    const bool any = enter != nullptr || leave != nullptr;
    mono_profiler_set_call_instrumentation_filter_callback(gHooks.handle, any ? InstrumentCalls : nullptr);
    mono_profiler_set_method_enter_callback(gHooks.handle, any ? OnEnter : nullptr);
    mono_profiler_set_method_leave_callback(gHooks.handle, any ? OnLeave : nullptr);
    mono_profiler_set_method_exception_leave_callback(gHooks.handle, any ? OnExceptionLeave : nullptr);
}

void scripting_profiler_install_gc(ScriptingProfilerGCFunc gcEvent, ScriptingProfilerGCResizeFunc heapResize)
{
    if (!Installed("collection hooks"))
        return;
    gHooks.gcEvent = gcEvent;
    gHooks.heapResize = heapResize;
    mono_profiler_set_gc_event_callback(gHooks.handle, gcEvent != nullptr ? OnGCEvent : nullptr);
    mono_profiler_set_gc_resize_callback(gHooks.handle, heapResize != nullptr ? OnGCResize : nullptr);
}

bool scripting_profiler_install_allocation(ScriptingProfilerAllocationFunc allocation)
{
    if (!Installed("allocation hook"))
        return false;
    gHooks.allocation = allocation;
    mono_profiler_set_gc_allocation_callback(gHooks.handle, allocation != nullptr ? OnAllocation : nullptr);
    return allocation == nullptr || mono_profiler_enable_allocations();
}
