#pragma once
// Managed wrappers of engine records (curves, gradients, edge offsets, GUI
// styles) keep a pointer to their record in their first field, right after
// the object header. 0 means no record: not created yet, or already freed.

#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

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


// The record of a wrapper that a call works on; a null wrapper or a freed
// record raises NullReferenceException "GetRef" (nothing is alive to unwind).
template<class Record>
Record& NativeRecordOrRaise(MonoObject* wrapper)
{
    Record* record = NativeRecordOf<Record>(wrapper);
    if (record == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *record;
}
