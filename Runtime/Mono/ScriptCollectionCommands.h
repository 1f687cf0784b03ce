#pragma once
// Array and List<T> fields: stored as an element count and the elements. The
// elements travel through a temporary engine-side buffer that the visitor
// transfers as one array; a list is found through its backing array and its
// count, and a read that changes the count gives the field a new array.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/ScriptFieldCommandSupport.h"
#include "Runtime/Mono/ScriptFieldTreeNodes.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"

namespace ScriptFields
{
// The managed array behind an array or list field, and where it goes back.
class LinearCollectionField
{
public:
    LinearCollectionField(const SerializationCommandArguments& arguments, const RuntimeSerializationCommandInfo& run)
        : m_Info(arguments.info), m_Holder(run.target), m_FieldAddress(FieldAddress(arguments, run))
    {
        if (IsList())
        {
            // A null list field gets a new list, stored only by SetArray.
            m_List = *reinterpret_cast<MonoObject**>(m_FieldAddress);
            if (m_List == nullptr)
                m_List = NewConstructedObject(m_Info.fieldClass);
        }
    }

    ArrayInfo GetArray() const
    {
        MonoArray* array = *reinterpret_cast<MonoArray**>(ArrayAddress());
        if (array == nullptr)
            return {};
        const int count = IsList() ? *reinterpret_cast<int32_t*>(ListBytes() + m_Info.listSizeOffset)
                                   : int(scripting_array_length(array));
        return {array, count};
    }

    void SetArray(const ArrayInfo& info) const
    {
        if (!IsList())
        {
            StoreReference(m_Holder, m_FieldAddress, reinterpret_cast<MonoObject*>(info.array));
            return;
        }
        scripting_object_set_field_reference(m_List, ArrayAddress(), reinterpret_cast<MonoObject*>(info.array));
        *reinterpret_cast<int32_t*>(ListBytes() + m_Info.listSizeOffset) = info.count;
        StoreReference(m_Holder, m_FieldAddress, m_List);
    }

private:
    bool IsList() const { return m_Info.listItemsOffset >= 0; }
    char* ListBytes() const { return reinterpret_cast<char*>(m_List); }
    void* ArrayAddress() const { return IsList() ? ListBytes() + m_Info.listItemsOffset : m_FieldAddress; }

    const StaticTransferFieldInfo& m_Info;
    GeneralMonoObject m_Holder;
    char* m_FieldAddress;
    MonoObject* m_List = nullptr;
};

// A new array when the count differs from the current one; else the current.
inline void EnsureArrayOfCount(ArrayInfo& array, int count, MonoClass* elementClass, int elementSize)
{
    if (array.count == count && array.array != nullptr)
        return;
    array.array = scripting_array_new(elementClass, elementSize, uintptr_t(count));
    array.count = count;
}

// Numbers and engine value types: the managed elements are the engine values.
template<class Value>
struct PrimitiveElements
{
    typedef Value Native;
    static constexpr bool kPadAfter = sizeof(Value) < 4;
    // Stored exactly as laid out in memory (not so the row-ordered matrix).
    static constexpr bool kStoredAsInMemory =
        SerializeTraits<Value>::kIsBasicType || SerializeTraits<Value>::kAllowTransferOptimization;

    static void SetupForWriting(std::vector<Value>& buffer, const ArrayInfo& array)
    {
        buffer.resize(size_t(std::max(array.count, 0)));
        if (!buffer.empty())
            std::memcpy(buffer.data(), scripting_array_element_ptr(array.array, 0, sizeof(Value)), buffer.size() * sizeof(Value));
    }
    static void ProcessAfterReading(std::vector<Value>& buffer, ArrayInfo& array, const StaticTransferFieldInfo& info, int)
    {
        EnsureArrayOfCount(array, int(buffer.size()), info.elementClass, sizeof(Value));
        if (!buffer.empty())
            std::memcpy(scripting_array_element_ptr(array.array, 0, sizeof(Value)), buffer.data(), buffer.size() * sizeof(Value));
    }
};

struct StringElements
{
    typedef std::string Native;
    static constexpr bool kPadAfter = false;

    static void SetupForWriting(std::vector<std::string>& buffer, const ArrayInfo& array)
    {
        buffer.assign(size_t(std::max(array.count, 0)), std::string());
        for (size_t i = 0; i < buffer.size(); ++i)
            if (MonoString* element = Scripting::GetScriptingArrayStringElementNoRefImpl(array.array, int(i)))
                buffer[i] = scripting_cpp_string_for(element);
    }
    static void ProcessAfterReading(std::vector<std::string>& buffer, ArrayInfo& array, const StaticTransferFieldInfo& info,
                                    int)
    {
        EnsureArrayOfCount(array, int(buffer.size()), info.elementClass, sizeof(MonoString*));
        for (size_t i = 0; i < buffer.size(); ++i)
            Scripting::SetScriptingArrayStringElementImpl(
                array.array, int(i), scripting_string_new(buffer[i]));
    }
};

struct EngineObjectElements
{
    typedef PPtr<Object> Native;
    static constexpr bool kPadAfter = false;

    static void SetupForWriting(std::vector<PPtr<Object>>& buffer, const ArrayInfo& array)
    {
        buffer.assign(size_t(std::max(array.count, 0)), PPtr<Object>());
        for (size_t i = 0; i < buffer.size(); ++i)
            if (MonoObject* wrapper = Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, int(i)))
                buffer[i].SetInstanceID(Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    }
    static void ProcessAfterReading(std::vector<PPtr<Object>>& buffer, ArrayInfo& array,
                                    const StaticTransferFieldInfo& info, int flags)
    {
        EnsureArrayOfCount(array, int(buffer.size()), info.elementClass, sizeof(MonoObject*));
        for (size_t i = 0; i < buffer.size(); ++i)
        {
            const int instanceID = buffer[i].GetInstanceID();
            if (HoldsLiveWrapperOf(Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, int(i)), instanceID, flags))
                continue;
            Scripting::SetScriptingArrayObjectElementImpl(
                array.array, int(i), TransferPPtrToMonoObject(instanceID, info.elementClass, nullptr, TransferInstructionFlags(flags)));
        }
    }
};

// The element command of a collection whose elements have a converter.
template<class T, class Elements>
void TransferFieldArray(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    ArrayInfo& array = *run.array;
    if constexpr (std::is_same_v<T, StreamedBinaryRead<false>> && requires { Elements::kStoredAsInMemory; })
    {
        if constexpr (Elements::kStoredAsInMemory)
        {
            // Native order: the stored elements go straight into the managed array.
            typedef typename Elements::Native Value;
            int32_t count = 0;
            transfer.Transfer(count, "size");
            if (!transfer.CheckArrayCount(count, sizeof(Value)))
                count = 0;
            EnsureArrayOfCount(array, count, arguments.info.elementClass, sizeof(Value));
            if (count > 0)
                transfer.ReadDirect(scripting_array_element_ptr(array.array, 0, sizeof(Value)), int(count * sizeof(Value)));
            if constexpr (Elements::kPadAfter)
                transfer.Align();
            return;
        }
    }
    if constexpr (kTypeTree<T> && requires { Elements::kStoredAsInMemory; })
    {
        DescribeValueCollection<typename Elements::Native>(transfer, arguments.info.fieldName, arguments.info.metaFlags);
        if constexpr (Elements::kPadAfter)
            transfer.Align();
        return;
    }
    std::vector<typename Elements::Native> buffer;
    if constexpr (!kReadsValues<T>)
        Elements::SetupForWriting(buffer, array);
    const bool found = TransferFound(transfer, buffer, arguments.info.fieldName,
                                     SerializeTraits<decltype(buffer)>::GetTypeString(&buffer), arguments.info.metaFlags);
    if constexpr (Elements::kPadAfter)
        transfer.Align();
    if (!found)
        return;
    // A remap puts every element back into the same array, remapped or not.
    if constexpr (kReadsValues<T> || kRemap<T>)
        Elements::ProcessAfterReading(buffer, array, arguments.info, transfer.GetFlags());
}

// The element target of a collection of plain objects: a value-type element
// in place; a null class slot gets a new object.
inline GeneralMonoObject ElementTarget(ArrayInfo& array, int index, MonoClass* elementClass, int elementSize,
                                       bool isValueType)
{
    if (isValueType)
        return {false, static_cast<char*>(scripting_array_element_ptr(array.array, index, elementSize)), elementClass};
    MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(array.array, index);
    if (element == nullptr)
    {
        element = NewConstructedObject(elementClass);
        Scripting::SetScriptingArrayObjectElementImpl(array.array, index, element);
    }
    return {true, reinterpret_cast<char*>(element), elementClass};
}

// The element command of a collection of plain objects: the element queue
// follows it and runs once per element.
template<class T>
void TransferManagedObjectElements(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    const StaticTransferFieldInfo& info = arguments.info;
    const SerializationCommand* elements = TakeNestedCommands(arguments, run);
    ArrayInfo& array = *run.array;
    MonoClass* elementClass = info.elementClass;
    const bool isValueType = scripting_class_is_valuetype(elementClass);
    // The bytes an element takes in an array of the element class itself.
    const int elementSize = isValueType ? scripting_class_array_element_size(elementClass) : int(sizeof(MonoObject*));
    if constexpr (kTypeTree<T>)
    {
        // One run of the element queue, without data, describes the elements.
        transfer.BeginTransfer(info.fieldName, info.typeName.c_str(), nullptr, info.metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        RunCommands(elements, info.nestedCommandCount, GeneralMonoObject{isValueType ? false : true, nullptr, elementClass},
                    run.transfer);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else if constexpr (kSafeRead<T>)
    {
        // The reader checks the stored count and finds each element by index.
        if (transfer.BeginTransfer(info.fieldName, info.typeName.c_str(), nullptr, true) == 0)
            return;
        int32_t count = std::max(array.count, 0);
        if (transfer.BeginArrayTransfer("Array", "Array", count))
        {
            EnsureArrayOfCount(array, count, elementClass, elementSize);
            for (int i = 0; i < count; ++i)
            {
                if (transfer.BeginTransfer("data", info.typeName.c_str(), nullptr, true) == 0)
                    continue;
                RunCommands(elements, info.nestedCommandCount,
                            ElementTarget(array, i, elementClass, elementSize, isValueType), run.transfer);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    else
    {
        int32_t count = std::max(array.count, 0);
        if constexpr (kStreamedRead<T> || kWrite<T>)
            transfer.Transfer(count, "size");
        if constexpr (kStreamedRead<T>)
        {
            if (!transfer.CheckArrayCount(count, 1))
                count = 0;
            EnsureArrayOfCount(array, count, elementClass, elementSize);
        }
        if (count > 0 && array.array == nullptr)
            return;
        if constexpr (kRemap<T>)
            transfer.PushMetaFlag(info.metaFlags);
        for (int i = 0; i < count && !StoredDataLost<T>(run.transfer); ++i)
            RunCommands<T>(elements, info.nestedCommandCount, ElementTarget(array, i, elementClass, elementSize, isValueType),
                           run.transfer);
        if constexpr (kRemap<T>)
            transfer.PopMetaFlag();
    }
}

// The command of an array or list field: finds the managed array, runs the
// element command on it and stores back what a read produced.
template<class T>
void TransferLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    ArrayInfo array;
    if (run.target.data == nullptr)
    {
        RuntimeSerializationCommandInfo elementRun{run.target, run.iterator, run.transfer, &array};
        arguments.info.elementCommand(arguments, elementRun);
        return;
    }
    LinearCollectionField collection(arguments, run);
    array = collection.GetArray();
    if constexpr (kWrite<T> || kRemap<T>)
    {
        // A missing array goes as empty; only a remap writing back stores it.
        if (array.count < 0)
            array = {scripting_array_new(arguments.info.elementClass, sizeof(void*), 0), 0};
    }
    RuntimeSerializationCommandInfo elementRun{run.target, run.iterator, run.transfer, &array};
    arguments.info.elementCommand(arguments, elementRun);
    if constexpr (kReadsValues<T>)
    {
        if (array.count != -1)
            collection.SetArray(array);
    }
    else if constexpr (kRemap<T>)
    {
        if (array.count != -1 && static_cast<T*>(run.transfer)->IsWritingBack())
            collection.SetArray(array);
    }
}
} // namespace ScriptFields
