/*
 * Implements the shared part of the bindings: turning failed preconditions into managed
 * exceptions, resolving instance IDs to native objects, and moving references between native lists
 * and managed arrays. Exceptions leave by unwinding, so their text is first built in fixed stack
 * buffers. Array filling resolves its IDs through the same lookup that wrapper arguments fall back
 * to, which may load a stored object and so belongs on the main thread.
 */
#include "Runtime/Export/BindingSupport/BindingFrame.h"

#include <atomic>
#include <cstdio>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Longer text is cut to 1023 bytes plus the terminating zero, since snprintf stops at the size
// given.
const size_t kMessageBufferSize = 1024;
}

void FormatNotOnMainThreadMessage(const char* memberName, char* buffer, size_t size)
{
    snprintf(buffer, size,
             "%s can only be called from the main thread.\n"
             "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
             "Don't use this function in the constructor or field initializers, instead move initialization code to "
             "the Awake or Start function.",
             memberName);
}

void RaiseNotOnMainThread(const char* memberName, const char* file, int line)
{
    char message[kMessageBufferSize];
    FormatNotOnMainThreadMessage(memberName, message, sizeof(message));
    DebugStringToFile(message, 0, file, line, kLogModeError);
    // The finished message goes through "%s", so a percent sign inside it is not read as a format.
    Scripting::RaiseArgumentException("%s", message);
}

Object* scripting_detail::ResolveInstanceIDOfClass(int instanceID, int classID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    // Tested after a load too: an ID of another class gives null, which keeps the static_cast in
    // ResolveWrapper valid.
    if (object == nullptr || !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

void scripting_detail::RaiseGetRefNull()
{
    Scripting::RaiseNullException("GetRef");
}

void* ExchangeScriptingIntPtrField(MonoObject* object, void* value)
{
    if (object == nullptr)
        return nullptr;
    void** field = reinterpret_cast<void**>(reinterpret_cast<char*>(object) + scripting_detail::kFirstFieldOffset);
    return std::atomic_ref<void*>(*field).exchange(value);
}

void Scripting::RaiseNullObject(MonoObject* wrapper)
{
    RaiseNullExceptionObject(wrapper);
}

void Scripting::RaiseMonoExceptionWithText(const char* format, ICallString text)
{
    char buffer[kMessageBufferSize] = "";
    // The block destroys utf8 before the raise below; a null string leaves the buffer empty.
    if (!text.IsNull())
    {
        const std::string utf8 = text.AsUTF8();
        snprintf(buffer, sizeof(buffer), "%s", utf8.c_str());
    }
    RaiseMonoException(format, buffer);
}

// With length 5, startIndex 1 and 2 references, slots 1 and 2 are filled, 3 and 4 are nulled and 0
// is left alone. With 6 references only four fit, yet 6 is returned.
int FillScriptingArrayFromTovixObjects(MonoArray* array, const std::vector<PPtr<Object>>& objects, int startIndex)
{
    const int count = int(objects.size());
    if (array == nullptr || startIndex < 0)
        return count;
    const uintptr_t length = scripting_array_length_safe(array);
    uintptr_t index = uintptr_t(startIndex);
    for (int i = 0; i < count && index < length; ++i, ++index)
    {
        const int instanceID = objects[size_t(i)].GetInstanceID();
        MonoObject* wrapper = nullptr;
        if (instanceID != 0)
            wrapper = Scripting::ScriptingWrapperFor(scripting_detail::ResolveInstanceIDOfClass(instanceID, 0));
        Scripting::SetScriptingArrayObjectElementImpl(array, int(index), wrapper);
    }
    for (; index < length; ++index)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(index), nullptr);
    return count;
}

uintptr_t scripting_detail::ClassArrayLength(MonoArray* array)
{
    return scripting_array_length_safe(array);
}

MonoObject* scripting_detail::ClassArrayElement(MonoArray* array, uintptr_t index)
{
    return Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(index));
}

const void* scripting_detail::ManagedInstanceFields(MonoObject* instance)
{
    return reinterpret_cast<const char*>(instance) + scripting_object_header_size();
}

void RaiseNullElement(int index)
{
    Scripting::RaiseNullException("Element %d is null", index);
}
