#pragma once
// A blocking wait on a thread attached to the managed runtime. Debian's Mono
// stops the world cooperatively: a collection waits until every attached
// thread reaches a safe point, and a thread parked in native code never does
// unless it said so first. Wrap every wait of an attached thread that may
// outlast a collection on another thread (semaphores, locks, joins) in one of
// these; on a thread that is not attached it does nothing. Never call managed
// code or touch managed objects inside the region.

class ScriptingGCSafeRegion
{
public:
    ScriptingGCSafeRegion();
    ~ScriptingGCSafeRegion();
    ScriptingGCSafeRegion(const ScriptingGCSafeRegion&) = delete;
    ScriptingGCSafeRegion& operator=(const ScriptingGCSafeRegion&) = delete;

private:
    void* m_Cookie;
    void* m_StackData;
    bool m_Entered;
};
