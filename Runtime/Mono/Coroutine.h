#pragma once
// A coroutine: a managed enumerator that its script component steps once per
// resume. After each step the value of `Current` decides when the next one
// comes: next frame, after seconds of game time, at the next fixed step, at
// the end of the frame, when another coroutine finishes or when an
// asynchronous operation completes. Every resume waits in the delayed-call
// manager (or in the operation) and holds one reference.
//
// Lifetime: a plain count of holders (the creation, a step in progress, each
// pending resume, a wait for another coroutine). The last holder frees the
// native object, unless a managed Coroutine object refers to it; then the
// managed finaliser frees it, whichever comes last. Main thread only, except
// QueueReleaseFromFinalizer, which any thread may call.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AsyncOperation;
class DazuRavodorud;
class Object;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Also take the methods' native entry thunks, when the runtime gives them.
    void SetMoveNextMethod(ScriptingMethodMono method);
    void SetCurrentMethod(ScriptingMethodMono method);

    // One step: MoveNext, then the next resume chosen from Current.
    void Run();
    // True when MoveNext returned true without an exception (which is logged).
    bool InvokeMoveNext(MonoException** exception);
    // Reads Current and schedules the next resume. True when the coroutine
    // continues at once (it yielded a coroutine that already finished).
    bool ProcessCoroutineCurrent();
    bool HandleIEnumerableCurrentReturnValue(MonoObject* value);

    // The resume callback of delayed calls and downloads (user data: the coroutine).
    static void ContinueCoroutine(Object* object, void* userData);
    // The resume an asynchronous operation calls: the coroutine stops waiting
    // on it first (the operation runs that wait's cleanup itself).
    static void ContinueFromOperation(Object* object, void* userData);
    // Drops one reference; the clean-up of every resume.
    static void CleanupCoroutine(void* userData);
    // The managed Coroutine object was finalised. Main thread.
    static void CleanupCoroutineGC(void* userData);
    // The finaliser thread's entry: the release waits for the main thread.
    static void QueueReleaseFromFinalizer(Coroutine* coroutine);
    // Runs the queued releases. Main thread: once a frame and at shutdown.
    static void ReleaseQueuedCoroutines();

    // Predicates of cancelling pending resumes (coroutine, given value).
    static bool CompareCoroutineMethodName(void* coroutine, void* name);
    static bool CompareCoroutineEnumerator(void* coroutine, void* enumerator);
    static bool CompareCoroutineDirect(void* coroutine, void* other);

    // Native coroutines alive: all of them are made and freed on the main thread.
    static int GetLiveCount();

    bool IsInList() const { return m_CoroutineListNode.IsInList(); }
    void RemoveFromList() { m_CoroutineListNode.RemoveFromList(); }

    ListNode<Coroutine> m_CoroutineListNode;
    MonoObject* m_Enumerator;
    ScriptingGCHandle m_EnumeratorHandle;
    ScriptingMethodMono m_StartMethod;
    ScriptingMethodMono m_MoveNextMethod;
    ScriptingMethodMono m_CurrentMethod;
    DazuRavodorud* m_Owner;
    int m_RefCount;
    bool m_HeldByScript;
    bool m_Finished;
    Coroutine* m_Waiter;
    Coroutine* m_BlockedBy;
    AsyncOperation* m_PendingOperation;

private:
    // Native entries of the two methods: no boxed result, no per-call
    // look-up of the invoke wrapper. Null: through the runtime's invoke.
    void* m_MoveNextThunk;
    void* m_CurrentThunk;

    // A resume through the delayed-call manager, holding one reference.
    void ScheduleResume(float delay, int mode);
    // Forgets the operation waited on: it will not resume this coroutine.
    void DropPendingOperation();
};
