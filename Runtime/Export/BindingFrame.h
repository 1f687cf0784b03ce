#pragma once
// What every internal call shares: the main-thread rule, the null-object
// raise and the raises that carry a script's text.
//
// A raise unwinds straight into the script and skips C++ destructors: a
// binding converts its strings and drops its locks in an inner scope, and
// raises only once nothing it owns is alive. The helpers here keep their own
// text on the stack for that reason.

#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/ScriptingObjectOfType.h"
#include "Runtime/Threads/Thread.h"

class Object;

// A managed bool as the runtime passes it: one byte, true when not zero.
typedef unsigned char ScriptingBool;

// Logs "<member> can only be called from the main thread. ..." as an error
// at the binding's file and line, then raises ArgumentException with it.
[[noreturn]] void RaiseNotOnMainThread(const char* memberName, const char* file, int line);
// The text of that message, for tests and the raise.
void FormatNotOnMainThreadMessage(const char* memberName, char* buffer, size_t size);

// First statement of every binding that touches engine state.
#define TOVIX_BINDING_MAIN_THREAD(memberName)                     \
    do                                                            \
    {                                                             \
        if (!Thread::CurrentThreadIsMainThread())                 \
            RaiseNotOnMainThread(memberName, __FILE__, __LINE__); \
    } while (0)

namespace Scripting
{
// NullReferenceException for the object a call works on.
[[noreturn]] void RaiseNullObject(MonoObject* wrapper);
// TovixException with the format filled by the string's UTF-8 text (one %s).
[[noreturn]] void RaiseMonoExceptionWithText(const char* format, ICallString text);
} // namespace Scripting

// Resolves, or raises NullReferenceException when the object is gone.
template<class T>
T& GetRefOrRaise(ReadOnlyScriptingObjectOfType<T> object)
{
    T* pointer = object.GetPtr();
    if (pointer == nullptr)
        Scripting::RaiseNullObject(object.GetScriptingObject());
    return *pointer;
}

// Swaps the native pointer a managed object keeps in its first field and
// returns the one it held, atomically: a dispose on one thread and the
// finaliser on another free the record once. Null object: returns null.
void* ExchangeScriptingIntPtrField(MonoObject* object, void* value);

// Stores the wrappers of the references from startIndex on, then nulls the
// array's tail; never writes past the array's length. Returns the number of
// references given.
int FillScriptingArrayFromTovixObjects(MonoArray* array, const std::vector<PPtr<Object>>& objects, int startIndex);
