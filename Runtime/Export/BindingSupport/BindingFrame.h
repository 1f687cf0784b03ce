#pragma once
// What every internal call shares: the main-thread rule, the null-object
// raise and the raises that carry a script's text.
//
// A raise unwinds straight into the script and skips C++ destructors: a
// binding converts its strings and drops its locks in an inner scope, and
// raises only once nothing it owns is alive. The helpers here keep their own
// text on the stack for that reason.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/BindingSupport/ScriptingObjectOfType.h"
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

namespace scripting_detail
{
uintptr_t ClassArrayLength(MonoArray* array);
MonoObject* ClassArrayElement(MonoArray* array, uintptr_t index);
// Where a managed class instance's fields start.
const void* ManagedInstanceFields(MonoObject* instance);
} // namespace scripting_detail

// Reads an array of managed class instances (null reads as empty): for each
// element its fields are copied into a ManagedT of the same layout and
// converted into out[i]. Returns -1, or the index of the first null element,
// with out left empty: the caller raises RaiseNullElement with it once what
// it owns is gone, since a raise skips destructors.
template<class NativeT, class ManagedT, class VectorT>
int ScriptingClassArrayToVector(MonoArray* array, VectorT& out, void (*convert)(const ManagedT& from, NativeT& to))
{
    static_assert(std::is_trivially_copyable_v<ManagedT>, "copied from managed memory");
    const uintptr_t length = scripting_detail::ClassArrayLength(array);
    out.clear();
    out.resize(length);
    for (uintptr_t i = 0; i < length; ++i)
    {
        MonoObject* element = scripting_detail::ClassArrayElement(array, i);
        if (element == nullptr)
        {
            out.clear();
            return int(i);
        }
        ManagedT fields;
        std::memcpy(&fields, scripting_detail::ManagedInstanceFields(element), sizeof(fields));
        convert(fields, out[i]);
    }
    return -1;
}
// NullReferenceException "Element <index> is null".
[[noreturn]] void RaiseNullElement(int index);
