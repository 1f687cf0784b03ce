#pragma once
// Counted attachment of threads the engine does not own (mixer callbacks,
// loading threads, completion handlers) to the managed runtime, through a
// table of 4 entries under one lock. Attach on the thread itself; detach
// only when attach returned non-null.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Thread.h"

// The calling thread's ID, or 0 (and nothing attached) when 4 other threads
// hold the table's entries or the domain is null.
Thread::ThreadID AttachScriptingThread(MonoDomain* domain);
// True when the calling thread had an entry; the runtime thread is detached
// at the count's last detach.
bool DetachScriptingThread(Thread::ThreadID thread);

// Attaches for the scope when a domain is given.
class ScriptingScopedThreadAttach
{
public:
    explicit ScriptingScopedThreadAttach(MonoDomain* domain) : m_Thread(domain != nullptr ? AttachScriptingThread(domain) : 0) {}
    ~ScriptingScopedThreadAttach()
    {
        if (m_Thread != 0)
            DetachScriptingThread(m_Thread);
    }
    bool IsAttached() const { return m_Thread != 0; }
    ScriptingScopedThreadAttach(const ScriptingScopedThreadAttach&) = delete;
    ScriptingScopedThreadAttach& operator=(const ScriptingScopedThreadAttach&) = delete;

private:
    Thread::ThreadID m_Thread;
};
