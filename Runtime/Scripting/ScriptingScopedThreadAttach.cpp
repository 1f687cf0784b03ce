#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"

#include <mono/metadata/threads.h>
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct AttachedThread
{
    Thread::ThreadID thread;
    MonoThread* runtimeThread;
    int count;
};

const int kMaxAttachedThreads = 4;
AttachedThread m_AttachedThreads[kMaxAttachedThreads];

Mutex& TableMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}
} // namespace

Thread::ThreadID AttachScriptingThread(MonoDomain* domain)
{
    if (domain == nullptr)
        return 0;
    const Thread::ThreadID self = Thread::GetCurrentThreadID();
    Mutex::AutoLock lock(TableMutex());
    AttachedThread* free = nullptr;
    for (AttachedThread& entry : m_AttachedThreads)
    {
        if (entry.thread != 0 && Thread::EqualsCurrentThreadID(entry.thread))
        {
            ++entry.count;
            return self;
        }
        if (entry.thread == 0 && free == nullptr)
            free = &entry;
    }
    if (free == nullptr)
        return 0;
    free->thread = self;
    free->runtimeThread = mono_thread_attach(domain);
    free->count = 1;
    return self;
}

bool DetachScriptingThread(Thread::ThreadID)
{
    // The argument is the calling thread: the entry is found by it.
    Mutex::AutoLock lock(TableMutex());
    for (AttachedThread& entry : m_AttachedThreads)
    {
        if (entry.thread == 0 || !Thread::EqualsCurrentThreadID(entry.thread))
            continue;
        if (--entry.count == 0)
        {
            mono_thread_detach(entry.runtimeThread);
            ForgetCurrentThreadAttachment();
            entry = AttachedThread();
        }
        return true;
    }
    return false;
}
