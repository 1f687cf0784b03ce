#pragma once
// Fields of the managed wrappers of engine records (AnimationCurve,
// Gradient, RectOffset, GUIStyle) are stored in the record's own form: a
// stand-alone record is transferred and then copied into or out of the
// record the wrapper points at. A wrapper without a record is never
// dereferenced: it writes the default record, and a read consumes the stored
// value and drops it with an error, so the stream stays in step.

#include <string>
#include <vector>
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/NativeClassWrappers.h"
#include "Runtime/Mono/ScriptCollectionCommands.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodFiltering.h"
#include "Runtime/Utilities/LogAssert.h"

namespace ScriptFields
{
template<class Record> struct NativeClassName;
template<> struct NativeClassName<AnimationCurveTpl<float>> { static const char* Get() { return "AnimationCurve"; } };
template<> struct NativeClassName<GradientNEW> { static const char* Get() { return "GradientNEW"; } };
template<> struct NativeClassName<RectOffset> { static const char* Get() { return "RectOffset"; } };
template<> struct NativeClassName<GUIStyle> { static const char* Get() { return "GUIStyle"; } };

// Styles finish their own set-up once their values are in.
template<class Record>
void AfterRecordRead(MonoObject* wrapper)
{
    if constexpr (std::is_same_v<Record, GUIStyle>)
    {
        // Looked up in the class and its bases.
        ScriptingMethodMono method = Scripting::GetMethodWithSearchOptions(
            scripting_object_get_class(wrapper), "InternalOnAfterDeserialize", ScriptingMethodFiltering::kInstanceOnly);
        if (method.IsNull())
            return;
        ScriptingInvocationNoArgs invocation(method);
        invocation.object = wrapper;
        invocation.Invoke();
    }
}

// A script's curve field is a bare curve: its read repairs the keys, as
// the clip and the particle curves repair theirs.
template<class Record>
void RepairReadRecord(Record& record)
{
    if constexpr (std::is_same_v<Record, AnimationCurveTpl<float>>)
        record.RepairStoredKeys();
}

template<class Record>
void CopyOutOfWrapper(MonoObject* wrapper, Record& record)
{
    if (const Record* held = NativeRecordOf<Record>(wrapper))
        record = *held;
}

// False, with the error, when the wrapper has no record to take the value.
template<class Record>
bool CopyIntoWrapper(MonoObject* wrapper, const Record& record, const char* fieldName)
{
    Record* held = NativeRecordOf<Record>(wrapper);
    if (held == nullptr)
    {
        ErrorString((std::string("The ") + scripting_class_get_name(scripting_object_get_class(wrapper)) +
                     " of field '" + fieldName + "' has no engine object: its stored value is dropped")
                        .c_str());
        return false;
    }
    *held = record;
    return true;
}

template<class T, class Record>
void TransferSimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    const StaticTransferFieldInfo& info = arguments.info;
    void* address = run.target.data != nullptr ? FieldAddress(arguments, run) : nullptr;
    MonoObject* wrapper = address != nullptr ? *reinterpret_cast<MonoObject**>(address) : nullptr;
    Record record;
    // A remap assigns the style back whether or not it wrote references.
    constexpr bool storeBack = kReadsValues<T> || kRemap<T>;
    if constexpr (kWrite<T>)
    {
        // A null field writes a default wrapper's values and stays null.
        if (wrapper == nullptr)
            wrapper = NewConstructedObject(info.fieldClass);
    }
    if constexpr (!kReadsValues<T>)
        CopyOutOfWrapper(wrapper, record);
    if (!TransferFound(transfer, record, info.fieldName, NativeClassName<Record>::Get(), info.metaFlags))
        return;
    if constexpr (kReadsValues<T>)
        RepairReadRecord(record);
    if (!storeBack || address == nullptr)
        return;
    if (wrapper == nullptr)
    {
        wrapper = NewConstructedObject(info.fieldClass);
        StoreReference(run.target, address, wrapper);
    }
    if (CopyIntoWrapper(wrapper, record, info.fieldName))
        AfterRecordRead<Record>(wrapper);
}

// Elements of collections of wrappers: null elements write the default
// record; a read reuses each element's wrapper or makes one.
template<class Record>
struct NativeClassElements
{
    typedef Record Native;
    static constexpr bool kPadAfter = false;

    static void SetupForWriting(std::vector<Record>& buffer, const ArrayInfo& array)
    {
        buffer.assign(size_t(std::max(array.count, 0)), Record());
        for (size_t i = 0; i < buffer.size(); ++i)
            CopyOutOfWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, int(i)), buffer[i]);
    }
    static void ProcessAfterReading(std::vector<Record>& buffer, ArrayInfo& array, const StaticTransferFieldInfo& info, int)
    {
        EnsureArrayOfCount(array, int(buffer.size()), info.elementClass, sizeof(MonoObject*));
        std::vector<MonoObject*> filled;
        for (size_t i = 0; i < buffer.size(); ++i)
        {
            RepairReadRecord(buffer[i]);
            MonoObject* wrapper = Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, int(i));
            if (wrapper == nullptr)
            {
                wrapper = NewConstructedObject(info.elementClass);
                Scripting::SetScriptingArrayObjectElementImpl(array.array, int(i), wrapper);
            }
            if (CopyIntoWrapper(wrapper, buffer[i], info.fieldName))
                filled.push_back(wrapper);
        }
        for (MonoObject* wrapper : filled)
            AfterRecordRead<Record>(wrapper);
    }
};
} // namespace ScriptFields
