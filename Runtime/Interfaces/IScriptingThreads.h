#pragma once
// What threads the engine starts ask of the script runtime host so that code
// running on them may call into the managed runtime: the current managed
// domain (taken on the main thread) and attaching the thread to it. The
// defaults answer "no runtime": no domain, nothing to attach. The script host
// installs its own.

struct _MonoDomain;
typedef _MonoDomain* ScriptingDomainPtr;

class IScriptingThreads
{
public:
    virtual ~IScriptingThreads() {}
    // Main thread.
    virtual ScriptingDomainPtr scripting_domain_get() { return nullptr; }
    // On the thread to attach; a null domain attaches nothing.
    virtual void scripting_thread_attach(ScriptingDomainPtr) {}
    // Detaches the calling thread, when it is attached.
    virtual void scripting_thread_detach() {}
};

// Never null: the "no runtime" answers until one is installed. Not owned.
IScriptingThreads& GetScriptingThreads();
void SetScriptingThreads(IScriptingThreads* threads); // null restores the default
