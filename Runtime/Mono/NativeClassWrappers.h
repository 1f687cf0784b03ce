#pragma once
// Managed wrappers of engine records (curves, gradients, edge offsets, GUI
// styles) keep a pointer to their record in their first field, right after
// the object header. 0 means no record: not created yet, or already freed.

#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

template<class Record>
Record*& NativeRecordSlot(MonoObject* wrapper)
{
    return *reinterpret_cast<Record**>(reinterpret_cast<char*>(wrapper) + scripting_object_header_size());
}

template<class Record>
Record* NativeRecordOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? NativeRecordSlot<Record>(wrapper) : nullptr;
}

