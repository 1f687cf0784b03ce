#pragma once
// Invoke and InvokeRepeating of scripts: a method called by name after a
// delay, once or at an interval. Each request is one delayed call of the
// behaviour whose user data is a private UTF-8 copy of the name; the copy is
// freed exactly once, when the call has run for the last time, is cancelled,
// or is dropped because the behaviour is gone. Main thread.

class DazuRavodorud;
class ICallString;
class Object;

// A repeat rate of 0 calls once. Any other rate must be above 0.00001, else
// a managed exception is raised (nothing is scheduled, nothing is copied).
void InvokeDelayed(DazuRavodorud& behaviour, ICallString& methodName, float delay, float repeatRate);
// Removes the behaviour's pending invocations of that name, or all of them.
void CancelInvoke(DazuRavodorud& behaviour, ICallString& methodName);
void CancelInvoke(DazuRavodorud& behaviour);
bool IsInvoking(DazuRavodorud& behaviour, ICallString& methodName);
bool IsInvoking(DazuRavodorud& behaviour);

// The delayed call's callback, clean-up and name predicate.
void ForwardInvokeDelayed(Object* behaviour, void* name);
void ForwardInvokeDelayedCleanup(void* name);
bool ShouldCancelInvoke(void* name, void* cancelName);
