#include "Runtime/Mono/Coroutine.h"

#include <mono/metadata/object.h>
#include <cstring>
#include <mutex>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Resume after the script Update pass of a later frame.
const int kNextFrameModes = kRunDynamicFrameRate | kWaitForNextFrame;

// Releases that the finaliser thread handed over; the main thread runs them.
std::mutex gReleaseQueueMutex;
std::vector<Coroutine*>* gReleaseQueue = nullptr;
int gLiveCoroutines = 0;

const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

bool IsOfClass(MonoClass* klass, MonoClass* expected)
{
    return expected != nullptr && (klass == expected || scripting_class_is_subclass_of(klass, expected));
}

// The first field of a managed object: the float of WaitForSeconds, the
// native pointer of Coroutine and AsyncOperation.
template<class T>
T ReadFirstField(MonoObject* object)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + scripting_object_header_size(), sizeof(T));
    return value;
}

void LogWithOwner(const char* message, int mode, const DazuRavodorud* owner)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, mode, owner != nullptr ? owner->GetInstanceID() : 0);
}

// The exception of a step, logged with the owner's instance ID.
void LogStepException(const Coroutine& coroutine, MonoException* exception)
{
    Scripting::LogException(exception, coroutine.m_Owner != nullptr ? coroutine.m_Owner->GetInstanceID() : 0);
}

// Profiler samples of the steps carry the owner's class.
MonoClass* ProfilerClass(const Coroutine& coroutine)
{
    return coroutine.m_Owner != nullptr ? coroutine.m_Owner->GetClass() : nullptr;
}

typedef MonoBoolean (*MoveNextThunk)(MonoObject* self, MonoException** exception);
typedef MonoObject* (*CurrentThunk)(MonoObject* self, MonoException** exception);
} // namespace

Coroutine::Coroutine()
    : m_CoroutineListNode(this)
    , m_Enumerator(nullptr)
    , m_EnumeratorHandle(0)
    , m_Owner(nullptr)
    , m_RefCount(0)
    , m_HeldByScript(false)
    , m_Finished(false)
    , m_Waiter(nullptr)
    , m_BlockedBy(nullptr)
    , m_PendingOperation(nullptr)
    , m_MoveNextThunk(nullptr)
    , m_CurrentThunk(nullptr)
{
    ++gLiveCoroutines;
}

Coroutine::~Coroutine()
{
    RemoveFromList();
    --gLiveCoroutines;
}

int Coroutine::GetLiveCount()
{
    return gLiveCoroutines;
}

namespace
{
// A thunk takes `this` as a reference: an enumerator that is a boxed value
// type goes through the runtime's invoke, which unboxes it.
void* ThunkFor(ScriptingMethodMono method)
{
    if (method.IsNull() || scripting_class_is_valuetype(scripting_method_get_class(method)))
        return nullptr;
    return mono_method_get_unmanaged_thunk(method.monoMethod);
}
} // namespace

void Coroutine::SetMoveNextMethod(ScriptingMethodMono method)
{
    m_MoveNextMethod = method;
    m_MoveNextThunk = ThunkFor(method);
}

void Coroutine::SetCurrentMethod(ScriptingMethodMono method)
{
    m_CurrentMethod = method;
    m_CurrentThunk = ThunkFor(method);
}

bool Coroutine::InvokeMoveNext(MonoException** exception)
{
    *exception = nullptr;
    bool more = false;
    const void* sample = mono_profiler_begin(m_MoveNextMethod.monoMethod, ProfilerClass(*this), nullptr);
    if (m_MoveNextThunk != nullptr)
        more = reinterpret_cast<MoveNextThunk>(m_MoveNextThunk)(m_Enumerator, exception) != 0;
    else
    {
        MonoObject* thrown = nullptr;
        MonoObject* result = mono_runtime_invoke(m_MoveNextMethod.monoMethod, m_Enumerator, nullptr, &thrown);
        *exception = reinterpret_cast<MonoException*>(thrown);
        more = thrown == nullptr && result != nullptr && *static_cast<const MonoBoolean*>(mono_object_unbox(result));
    }
    mono_profiler_end(sample);
    if (*exception != nullptr)
    {
        LogStepException(*this, *exception);
        return false;
    }
    return more;
}

void Coroutine::Run()
{
    // Steps again at once, without recursing, while it yields finished coroutines.
    for (;;)
    {
        ++m_RefCount;
        MonoException* exception = nullptr;
        const bool more = InvokeMoveNext(&exception);
        const int count = m_RefCount;
        CleanupCoroutine(this);
        if (count == 1 || exception != nullptr)
            return;
        if (more)
        {
            if (m_Owner != nullptr && ProcessCoroutineCurrent())
                continue;
            return;
        }
        if (Coroutine* waiter = m_Waiter)
        {
            waiter->m_BlockedBy = nullptr;
            m_Waiter = nullptr;
            if (waiter->m_Owner != nullptr)
                waiter->Run();
            CleanupCoroutine(waiter);
        }
        return;
    }
}

void Coroutine::ScheduleResume(float delay, int mode)
{
    ++m_RefCount;
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(m_Owner), delay, this, 0.0f, &Coroutine::CleanupCoroutine,
                mode);
}

bool Coroutine::ProcessCoroutineCurrent()
{
    MonoException* exception = nullptr;
    MonoObject* current = nullptr;
    const void* sample = mono_profiler_begin(m_CurrentMethod.monoMethod, ProfilerClass(*this), nullptr);
    if (m_CurrentThunk != nullptr)
        current = reinterpret_cast<CurrentThunk>(m_CurrentThunk)(m_Enumerator, &exception);
    else
    {
        MonoObject* thrown = nullptr;
        current = mono_runtime_invoke(m_CurrentMethod.monoMethod, m_Enumerator, nullptr, &thrown);
        exception = reinterpret_cast<MonoException*>(thrown);
    }
    mono_profiler_end(sample);
    if (exception != nullptr)
    {
        LogStepException(*this, exception);
        return false;
    }
    if (current == nullptr)
    {
        ScheduleResume(0.0f, kNextFrameModes);
        return false;
    }
    return HandleIEnumerableCurrentReturnValue(current);
}

bool Coroutine::HandleIEnumerableCurrentReturnValue(MonoObject* value)
{
    const CommonScriptingClasses* common = Common();
    MonoClass* klass = scripting_object_get_class(value);
    if (common == nullptr)
    {
        ScheduleResume(0.0f, kNextFrameModes);
        return false;
    }
    if (IsOfClass(klass, common->waitForSeconds))
    {
        ScheduleResume(ReadFirstField<float>(value), kNextFrameModes);
        return false;
    }
    if (IsOfClass(klass, common->waitForFixedUpdate))
    {
        ScheduleResume(0.0f, kRunFixedFrameRate);
        return false;
    }
    if (IsOfClass(klass, common->waitForEndOfFrame))
    {
        ScheduleResume(-1.0f, kEndOfFrame);
        return false;
    }
    if (IsOfClass(klass, common->coroutine))
    {
        Coroutine* awaited = ReadFirstField<Coroutine*>(value);
        if (awaited != nullptr)
        {
            if (awaited->m_Finished)
                return true;
            if (awaited->m_Waiter != nullptr)
            {
                LogWithOwner("Another coroutine is already waiting for this coroutine!\n"
                             "Currently only one coroutine can wait for another coroutine!",
                             kLogModeLog, m_Owner);
                return false;
            }
            ++m_RefCount;
            awaited->m_Waiter = this;
            m_BlockedBy = awaited;
            return false;
        }
    }
    // A download resumes in the first after-update pass that finds it done.
    if (common->www != nullptr && IsOfClass(klass, common->www))
    {
        if (WWW* download = ReadFirstField<WWW*>(value))
        {
            ++m_RefCount;
            download->CallWhenDone(&Coroutine::ContinueCoroutine, m_Owner, this, &Coroutine::CleanupCoroutine);
        }
        return false;
    }
    if (IsOfClass(klass, common->asyncOperation))
    {
        if (AsyncOperation* operation = ReadFirstField<AsyncOperation*>(value))
        {
            if (operation->IsDone())
            {
                ScheduleResume(0.0f, kNextFrameModes);
                return false;
            }
            if (!operation->HasCoroutineCallback())
            {
                // An operation that resumed this coroutine before is done with it.
                DropPendingOperation();
                ++m_RefCount;
                operation->SetCoroutineCallback(&Coroutine::ContinueFromOperation, m_Owner, this,
                                                &Coroutine::CleanupCoroutine);
                operation->Retain();
                m_PendingOperation = operation;
                return false;
            }
            LogWithOwner("This asynchronous operation is already being yielded from another coroutine. An "
                         "asynchronous operation can only be yielded once.",
                         kLogModeError, m_Owner);
            ScheduleResume(0.0f, kNextFrameModes);
            return false;
        }
    }
    ScheduleResume(0.0f, kNextFrameModes);
    return false;
}

void Coroutine::DropPendingOperation()
{
    AsyncOperation* operation = m_PendingOperation;
    if (operation == nullptr)
        return;
    m_PendingOperation = nullptr;
    operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    operation->Release();
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == static_cast<Object*>(coroutine->m_Owner))
        coroutine->Run();
    else
        ErrorString("Coroutine continue failure");
}

void Coroutine::ContinueFromOperation(Object* object, void* userData)
{
    // Else a stop from inside the resumed step would clean this wait up a
    // second time, and a second operation yielded would drop this one's.
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (AsyncOperation* operation = coroutine->m_PendingOperation)
    {
        coroutine->m_PendingOperation = nullptr;
        operation->Release();
    }
    ContinueCoroutine(object, userData);
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->m_RefCount-- >= 2)
        return;
    coroutine->m_Finished = true;
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        waiter->m_BlockedBy = nullptr;
        coroutine->m_Waiter = nullptr;
        CleanupCoroutine(waiter);
    }
    if (Coroutine* awaited = coroutine->m_BlockedBy)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_BlockedBy = nullptr;
    }
    coroutine->RemoveFromList();
    coroutine->DropPendingOperation();
    if (coroutine->m_EnumeratorHandle != 0)
        scripting_gchandle_free(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    coroutine->m_Enumerator = nullptr;
    if (!coroutine->m_HeldByScript)
        TOVIX_DELETE(coroutine, kMemMono);
}

void Coroutine::CleanupCoroutineGC(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine == nullptr || !coroutine->m_HeldByScript)
        return;
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_HeldByScript = false;
        return;
    }
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->RemoveFromList();
    }
    TOVIX_DELETE(coroutine, kMemMono);
}

void Coroutine::QueueReleaseFromFinalizer(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gReleaseQueueMutex);
    if (gReleaseQueue == nullptr)
        gReleaseQueue = new std::vector<Coroutine*>();
    gReleaseQueue->push_back(coroutine);
}

void Coroutine::ReleaseQueuedCoroutines()
{
    std::vector<Coroutine*> released;
    {
        std::lock_guard<std::mutex> lock(gReleaseQueueMutex);
        if (gReleaseQueue == nullptr || gReleaseQueue->empty())
            return;
        released.swap(*gReleaseQueue);
    }
    for (Coroutine* coroutine : released)
        CleanupCoroutineGC(coroutine);
}

bool Coroutine::CompareCoroutineMethodName(void* coroutine, void* name)
{
    const Coroutine* self = static_cast<const Coroutine*>(coroutine);
    return !self->m_StartMethod.IsNull() && name != nullptr &&
           std::strcmp(scripting_method_get_name(self->m_StartMethod), static_cast<const char*>(name)) == 0;
}

bool Coroutine::CompareCoroutineEnumerator(void* coroutine, void* enumerator)
{
    const Coroutine* self = static_cast<const Coroutine*>(coroutine);
    return self->m_Enumerator != nullptr && enumerator != nullptr &&
           self->m_Enumerator == *static_cast<MonoObject* const*>(enumerator);
}

bool Coroutine::CompareCoroutineDirect(void* coroutine, void* other)
{
    return coroutine == other;
}
