/*
 * Decides for each script callback whether its thread may run managed code, attaching it first if
 * needed. A lasting attachment lives in thread-local storage and is shared by later scopes on that
 * thread; a per-call one belongs to the scope.
 */
#include "Runtime/Audio/AudioScriptThread.h"

#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"

#include <atomic>

namespace
{
std::atomic<bool> gAttachPerCall{false};

// A kit thread's lasting attachment, undone when the thread ends.
struct KitThreadAttachment
{
    Thread::ThreadID thread = 0;
    MonoDomain* domain = nullptr;
    ~KitThreadAttachment()
    {
        if (thread != 0)
            DetachScriptingThread(thread);
    }
};
thread_local KitThreadAttachment t_Attachment;
} // namespace

void SetAudioScriptThreadAttachPerCall(bool perCall)
{
    gAttachPerCall.store(perCall);
}

AudioScriptThreadScope::AudioScriptThreadScope(MonoDomain* domain)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        m_CanRun = true;
        return;
    }
    if (domain == nullptr)
        return;
    if (gAttachPerCall.load())
    {
        m_PerCall = AttachScriptingThread(domain);
        m_CanRun = m_PerCall != 0;
        return;
    }
    if (t_Attachment.thread != 0 && t_Attachment.domain != domain)
    {
        // The domain was reloaded since: attach to the new one.
        DetachScriptingThread(t_Attachment.thread);
        // Zero makes the next test attach again; if that fails it stays zero, and the next
        // callback retries.
        t_Attachment.thread = 0;
    }
    if (t_Attachment.thread == 0)
    {
        t_Attachment.thread = AttachScriptingThread(domain);
        t_Attachment.domain = domain;
    }
    m_CanRun = t_Attachment.thread != 0;
}

// A lasting attachment is left alone here; KitThreadAttachment undoes it at thread end.
AudioScriptThreadScope::~AudioScriptThreadScope()
{
    if (m_PerCall != 0)
        DetachScriptingThread(m_PerCall);
}
