/*
 * Turns a script's request to call a method by name into delayed calls of its behaviour, and finds
 * or cancels them again. InvokeDelayed schedules ForwardInvokeDelayed with the copied name as user
 * data, and ForwardInvokeDelayedCleanup frees that copy. Cancelling and asking look for the same
 * callback, which sets these calls apart from the behaviour's coroutine continuations, and
 * ShouldCancelInvoke narrows the search to one name.
 */
#include "Runtime/Mono/DelayedInvocation.h"

#include <mono/metadata/object.h>
#include <cstring>
#include <string>
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// Both the fixed steps and the after-update passes: whichever comes first once due.
const int kInvokeModes = kRunFixedFrameRate | kRunDynamicFrameRate;
const float kMinimumRepeatRate = 0.00001f;
} // namespace

// The rate test is written as a negated comparison so that NaN is refused too. A rate of 0 passes
// as a single call, 0.5 repeats, and -1 or exactly 0.00001 raise.
void InvokeDelayed(DazuRavodorud& behaviour, ICallString& methodName, float delay, float repeatRate)
{
    // Checked before the name is copied: the raise leaves this function at once.
    if (repeatRate != 0.0f && !(repeatRate > kMinimumRepeatRate))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    if (methodName.IsNull())
        return;
    char* name = mono_string_to_utf8(methodName.GetScriptingString());
    if (name == nullptr)
        return;
    // From here the delayed call owns the name; this function must not free it.
    CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(&behaviour), delay, name, repeatRate,
                &ForwardInvokeDelayedCleanup, kInvokeModes);
}

void ForwardInvokeDelayed(Object* object, void* name)
{
    DazuRavodorud* behaviour = static_cast<DazuRavodorud*>(object);
    // A behaviour may have lost its managed instance between the request and the call; the call
    // then does nothing.
    if (behaviour != nullptr && name != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(name));
}

void ForwardInvokeDelayedCleanup(void* name)
{
    // The name came from mono_string_to_utf8, so it has to go back through the runtime's own free.
    mono_free(name);
}

bool ShouldCancelInvoke(void* name, void* cancelName)
{
    return name != nullptr && cancelName != nullptr &&
           std::strcmp(static_cast<const char*>(name), static_cast<const char*>(cancelName)) == 0;
}

void CancelInvoke(DazuRavodorud& behaviour, ICallString& methodName)
{
    if (methodName.IsNull())
        return;
    // The local string only has to outlive the search, as it is the name compared with and is
    // never stored.
    const std::string name = methodName.AsUTF8();
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke,
                                              const_cast<char*>(name.c_str()));
}

void CancelInvoke(DazuRavodorud& behaviour)
{
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(DazuRavodorud& behaviour, ICallString& methodName)
{
    if (methodName.IsNull())
        return false;
    const std::string name = methodName.AsUTF8();
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed,
                                                  &ShouldCancelInvoke, const_cast<char*>(name.c_str()));
}

bool IsInvoking(DazuRavodorud& behaviour)
{
    return GetDelayedCallManager().HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}
