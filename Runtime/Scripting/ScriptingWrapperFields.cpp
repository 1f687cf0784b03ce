#include "Runtime/Scripting/ScriptingWrapperFields.h"

#include <cstring>

namespace
{
char* FieldAddress(MonoObject* wrapper, int offset)
{
    return reinterpret_cast<char*>(wrapper) + offset;
}
} // namespace

int Scripting::GetInstanceIDFromScriptingWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    int id;
    std::memcpy(&id, FieldAddress(wrapper, kScriptingWrapperInstanceIDOffset), sizeof(id));
    return id;
}

void Scripting::SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID)
{
    if (wrapper != nullptr)
        std::memcpy(FieldAddress(wrapper, kScriptingWrapperInstanceIDOffset), &instanceID, sizeof(instanceID));
}

void* Scripting::GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* pointer;
    std::memcpy(&pointer, FieldAddress(wrapper, kScriptingWrapperCachedPtrOffset), sizeof(pointer));
    return pointer;
}

void Scripting::SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* pointer)
{
    if (wrapper != nullptr)
        std::memcpy(FieldAddress(wrapper, kScriptingWrapperCachedPtrOffset), &pointer, sizeof(pointer));
}
