#pragma once
// Arrays handed to and read from the texture scripts, and the textures the
// scripts make.

#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

template<class T>
MonoArray* ManagedArray(MonoClass* elementClass, const std::vector<T>& values)
{
    MonoArray* array = scripting_array_new(elementClass, sizeof(T), values.size());
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
    return array;
}

inline MonoArray* ManagedBytes(const std::vector<uint8_t>& bytes)
{
    return ManagedArray(GetScriptingManager().GetCommonClasses().byte, bytes);
}

// The elements of a managed array of value types; empty for null.
template<class T>
std::vector<T> ArrayElements(MonoObject* array)
{
    MonoArray* managed = reinterpret_cast<MonoArray*>(array);
    const size_t length = scripting_array_length_safe(managed);
    std::vector<T> out(length);
    if (length != 0)
        std::memcpy(out.data(), scripting_array_element_ptr(managed, 0, sizeof(T)), length * sizeof(T));
    return out;
}

// The object of a probe's "id <instance ID>" outcome, null for any other.
template<class T>
T* MadeObject(const std::string& outcome)
{
    if (outcome.rfind("id ", 0) != 0)
        return nullptr;
    return dynamic_cast<T*>(Object::IDToPointer(std::stoi(outcome.substr(3))));
}

template<class T>
int LiveObjectCount()
{
    std::vector<Object*> found;
    return Object::FindObjectsOfType(T::GetClassIDStatic(), &found, false);
}
