// The coroutines of a script component: starting them from a method name or
// an enumerator, the managed Coroutine objects that scripts hold, stopping.
#include <cstring>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Misc/MiscCore/AsyncOperation.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null while no script manager exists, so the callers below test the result before they read a
// class from it.
const CommonScriptingClasses* Common()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The stop methods ask this before they cancel delayed calls; without the manager they skip the
// cancelling and still detach the coroutines.
bool HasDelayedCallManager()
{
    return GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr;
}

// A component without a game object counts as inactive, so neither way of starting a coroutine
// goes on for it.
bool IsGameObjectActive(const DazuRavodorud& behaviour)
{
    Tovix::GameObject* go = behaviour.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

// A managed Coroutine object whose first field points to the native one; the
// native object then waits for its finaliser.
MonoObject* WrapForScript(Coroutine* coroutine)
{
    const CommonScriptingClasses* common = Common();
    // Every null is turned away before the managed object is made, so a coroutine that ended in
    // its first step gives the script null and not an empty wrapper.
    if (coroutine == nullptr || common == nullptr || common->coroutine == nullptr)
        return nullptr;
    MonoObject* object = scripting_object_new(common->coroutine);
    if (object == nullptr)
        return nullptr;
    // Set only once the managed object exists: marked earlier, a failed allocation would leave the
    // native object waiting for a finaliser that never runs.
    coroutine->m_HeldByScript = true;
    // Copies the pointer itself, not the coroutine: the source is the address of the local
    // variable, the target the first byte after the object header.
    std::memcpy(reinterpret_cast<char*>(object) + scripting_object_header_size(), &coroutine, sizeof(coroutine));
    return object;
}
} // namespace

// Both ways of starting end here: a named method arrives through HandleCoroutineReturnValue with
// its method, a bare enumerator through StartCoroutineManaged2 with a null one. The first step
// runs before this returns. The result is null if the enumerator cannot be used or if nothing
// holds the coroutine after that step.
Coroutine* DazuRavodorud::CreateCoroutine(MonoObject* enumerator, ScriptingMethodMono startMethod)
{
    const CommonScriptingClasses* common = Common();
    ScriptingMethodMono moveNext, current;
    if (enumerator != nullptr && common != nullptr)
    {
        // The interface methods are resolved to the implementations of this enumerator's own
        // class. A null enumerator or missing common classes leave both methods null, which the
        // test below reports as a failed start.
        if (!common->iEnumeratorMoveNext.IsNull())
            moveNext = scripting_object_get_virtual_method(enumerator, common->iEnumeratorMoveNext);
        if (!common->iEnumeratorCurrent.IsNull())
            current = scripting_object_get_virtual_method(enumerator, common->iEnumeratorCurrent);
    }
    if (moveNext.IsNull() || current.IsNull())
    {
        const std::string message = startMethod.IsNull()
                                        ? std::string("Coroutine couldn't be started!")
                                        : "Coroutine '" + std::string(scripting_method_get_name(startMethod)) +
                                              "' couldn't be started!";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        return nullptr;
    }

    Coroutine* coroutine = TOVIX_NEW(Coroutine, kMemMono)();
    // The handle keeps the enumerator alive for the collector; the plain pointer next to it would
    // not.
    coroutine->m_EnumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->m_Enumerator = enumerator;
    coroutine->m_StartMethod = startMethod;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_Owner = this;
    // This one reference belongs to the function itself and is given back by CleanupCoroutine
    // below. It keeps the object valid across Run(), even when the coroutine ends in its first
    // step.
    coroutine->m_RefCount = 1;
    m_CoroutineList.push_back(coroutine->m_CoroutineListNode);

    coroutine->Run();
    // Read before the clean-up, which may free the object. A count of 1 means that only this
    // function held it, so the pointer must not be handed out; a count of 2 means that something
    // else took a reference during Run(), and the pointer stays valid.
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count > 1 ? coroutine : nullptr;
}

// Starts a coroutine by method name. An inactive game object and an unknown method are each logged
// as an error and give null.
Coroutine* DazuRavodorud::StartCoroutine(const char* name, MonoObject* argument)
{
    if (!IsGameObjectActive(*this))
    {
        const std::string message = std::string("Coroutine '") + name +
                                    "' couldn't be started because the the game object '" + GetName() +
                                    "' is inactive!";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    const ScriptingMethodMono method = FindMethod(name);
    if (method.IsNull())
    {
        const std::string message = std::string("Coroutine '") + name + "' couldn't be started!";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    // Stays null when the invoked method hands back no coroutine, so a plain method can be started
    // by name too: it runs, and the caller gets null.
    Coroutine* coroutine = nullptr;
    InvokeMethodOrCoroutineChecked(method, argument, &coroutine);
    return coroutine;
}

MonoObject* DazuRavodorud::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    return WrapForScript(StartCoroutine(name, argument));
}

// Takes an enumerator the script has already made, so there is no method name to log or to store;
// the null method makes CreateCoroutine use its message without a name.
MonoObject* DazuRavodorud::StartCoroutineManaged2(MonoObject* enumerator)
{
    if (!IsGameObjectActive(*this))
    {
        const std::string message = std::string("Coroutine couldn't be started because the the game object '") +
                                    GetName() + "' is inactive!";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    return WrapForScript(CreateCoroutine(enumerator, ScriptingMethodMono::Null));
}

// Decides by the declared return type of the method, not by the class of the value: a method
// declared to return object starts no coroutine even if it returns an enumerator.
Coroutine* DazuRavodorud::HandleCoroutineReturnValue(ScriptingMethodMono method, MonoObject* value)
{
    const CommonScriptingClasses* common = Common();
    MonoType* returnType = method.IsNull() ? nullptr : scripting_method_get_returntype(method);
    if (value == nullptr || common == nullptr || common->iEnumerator == nullptr || returnType == nullptr ||
        scripting_class_from_type(returnType) != common->iEnumerator)
        return nullptr;
    return CreateCoroutine(value, method);
}

// Takes the coroutine out of its owner's list and ends the one wait it may be in, on another
// coroutine or on an asynchronous operation. Only the reference held by that wait is dropped here;
// delayed calls are cancelled by the callers beforehand. The coroutine may be freed on return, so
// callers must not touch it again.
void DazuRavodorud::DetachCoroutine(Coroutine& coroutine)
{
    coroutine.RemoveFromList();
    coroutine.m_Owner = nullptr;
    if (Coroutine* awaited = coroutine.m_BlockedBy)
    {
        // Both ends of the link are cleared before the reference goes, so the awaited coroutine
        // keeps no pointer to a waiter that may be freed on the next lines.
        awaited->m_Waiter = nullptr;
        coroutine.m_BlockedBy = nullptr;
        Coroutine::CleanupCoroutine(&coroutine);
    }
    else if (AsyncOperation* operation = coroutine.m_PendingOperation)
    {
        // The operation forgets this coroutine first: it must not resume it
        // or drop its reference a second time.
        coroutine.m_PendingOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        Coroutine::CleanupCoroutine(&coroutine);
    }
}

// Cancels the matching delayed continuation first, then detaches the first coroutine of that name
// still in the list. With the order reversed, a pending call could be left pointing to a coroutine
// already freed.
void DazuRavodorud::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                                  &Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
    for (ListNode<Coroutine>* node = m_CoroutineList.front(); node != m_CoroutineList.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineMethodName(coroutine, const_cast<char*>(name)))
        {
            // Returning at once matters: the detach unlinks the node and may free it, so the loop
            // could not step on from it.
            DetachCoroutine(*coroutine);
            return;
        }
    }
}

// Works like StopCoroutine, but matches the enumerator object. The predicate receives the address
// of the local pointer, which is valid because both uses end before this function does.
void DazuRavodorud::StopCoroutineFromEnumeratorManaged(MonoObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                                  &Coroutine::CompareCoroutineEnumerator, &enumerator);
    for (ListNode<Coroutine>* node = m_CoroutineList.front(); node != m_CoroutineList.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineEnumerator(coroutine, &enumerator))
        {
            DetachCoroutine(*coroutine);
            return;
        }
    }
}

// Needs no walk of the list, since the caller already has the native coroutine; only the delayed
// call has to be found by comparing.
void DazuRavodorud::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
                                                  &Coroutine::CompareCoroutineDirect, coroutine);
    DetachCoroutine(*coroutine);
}

void DazuRavodorud::StopAllCoroutines()
{
    if (m_CoroutineList.empty())
        return;
    // With no predicate, the pending continuations of this component are cancelled whatever their
    // coroutine. Invocations by name use another callback and stay scheduled.
    if (HasDelayedCallManager())
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
    // A detach may free other coroutines of the list (the ones waiting for it): always take the front.
    while (!m_CoroutineList.empty())
        DetachCoroutine(*m_CoroutineList.front()->GetData());
}
