#include "Runtime/Scripting/ScriptingGCUnsafeRegion.h"

#include "Runtime/Scripting/Scripting_Mono.h"

// Exported by the runtime library without a public header.
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);

ScriptingGCUnsafeRegion::ScriptingGCUnsafeRegion()
    : m_Cookie(nullptr), m_StackData(nullptr), m_Entered(IsCurrentThreadAttachedToScripting())
{
    if (m_Entered)
        m_Cookie = mono_threads_enter_gc_unsafe_region(&m_StackData);
}

ScriptingGCUnsafeRegion::~ScriptingGCUnsafeRegion()
{
    if (m_Entered)
        mono_threads_exit_gc_unsafe_region(m_Cookie, &m_StackData);
}
