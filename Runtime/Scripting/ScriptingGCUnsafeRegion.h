#pragma once
// Managed (GC-unsafe) mode for native code on an attached thread. Debian's
// Mono leaves its embedder in a GC-safe region once the runtime has started,
// and a few of its public calls take the runtime's own locks without leaving
// that region first: under contention such a call aborts the process. Wrap
// those calls in one of these. Nests with the runtime's own regions; on a
// thread that is not attached it does nothing.

class ScriptingGCUnsafeRegion
{
public:
    ScriptingGCUnsafeRegion();
    ~ScriptingGCUnsafeRegion();
    ScriptingGCUnsafeRegion(const ScriptingGCUnsafeRegion&) = delete;
    ScriptingGCUnsafeRegion& operator=(const ScriptingGCUnsafeRegion&) = delete;

private:
    void* m_Cookie;
    void* m_StackData;
    bool m_Entered;
};
