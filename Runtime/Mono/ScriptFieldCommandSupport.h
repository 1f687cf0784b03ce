#pragma once
// What the field commands share: which kind of visitor runs them, where a
// field lies in its target, reference stores through the write barrier, and
// running a range of commands against one target.

#include <cstring>
#include <type_traits>
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace ScriptFields
{
template<class T>
constexpr bool kStreamedRead = std::is_same_v<T, StreamedBinaryRead<false>> || std::is_same_v<T, StreamedBinaryRead<true>>;
template<class T>
constexpr bool kSafeRead = std::is_same_v<T, SafeBinaryRead>;
template<class T>
constexpr bool kTypeTree = std::is_same_v<T, ProxyTransfer>;
template<class T>
constexpr bool kRemap = std::is_same_v<T, RemapPPtrTransfer>;
template<class T>
constexpr bool kWrite = std::is_same_v<T, StreamedBinaryWrite<false>>;
// Kinds that put stored values into the object.
template<class T>
constexpr bool kReadsValues = kStreamedRead<T> || kSafeRead<T>;

inline char* FieldAddress(const SerializationCommandArguments& arguments, const RuntimeSerializationCommandInfo& run)
{
    return run.target.data + arguments.info.offset - (run.target.isManagedObject ? 0 : scripting_object_header_size());
}

inline void StoreReference(const GeneralMonoObject& target, void* address, MonoObject* value)
{
    if (target.isManagedObject)
        scripting_object_set_field_reference(reinterpret_cast<MonoObject*>(target.data), address, value);
    else
        scripting_generic_store(address, value);
}

// A wrapper's instance ID and native pointer, read in place: the remap of
// every reference field reads both.
inline int WrapperInstanceID(MonoObject* wrapper)
{
    int instanceID;
    std::memcpy(&instanceID, reinterpret_cast<char*>(wrapper) + kScriptingWrapperInstanceIDOffset, sizeof(instanceID));
    return instanceID;
}
inline bool WrapperHasObject(MonoObject* wrapper)
{
    void* pointer;
    std::memcpy(&pointer, reinterpret_cast<char*>(wrapper) + kScriptingWrapperCachedPtrOffset, sizeof(pointer));
    return pointer != nullptr;
}

// True when the held wrapper is already what the ID yields: the linked
// wrapper of a live object (destroying an object clears its wrapper's
// pointer). The field's class admitted it when it was stored. Not on the
// loading thread, where another thread may be destroying the object.
inline bool HoldsLiveWrapperOf(MonoObject* held, int instanceID, int flags)
{
    return held != nullptr && (flags & kThreadedSerialization) == 0 && WrapperInstanceID(held) == instanceID &&
           WrapperHasObject(held);
}

// A new object of the class with its default constructor run; a throwing
// constructor is logged and the object used all the same.
inline MonoObject* NewConstructedObject(MonoClass* klass)
{
    MonoObject* object = scripting_object_new(klass);
    MonoException* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
    return object;
}

// Transfers one value under its name; false when a type-tree guided read
// finds no stored field of that name (the value is then untouched). A field
// stored as another type without a conversion counts as found: the value
// keeps what the caller put in it.
template<class T, class Value>
bool TransferFound(T& transfer, Value& value, const char* name, const char* typeName, int metaFlags)
{
    if constexpr (kSafeRead<T>)
    {
        constexpr bool kTypeChecked = SerializeTraits<Value>::kIsBasicType || std::is_same_v<Value, std::string>;
        ConversionFunction* converter = nullptr;
        const int result = transfer.BeginTransfer(name, typeName, &converter, !kTypeChecked);
        if (result == 0)
            return false;
        if (result > 0)
            SerializeTraits<Value>::Transfer(value, transfer);
        else if (converter != nullptr)
            converter(&value, transfer);
        transfer.EndTransfer();
        return true;
    }
    else
    {
        transfer.TransferWithTypeString(value, name, typeName, metaFlags);
        return true;
    }
}

// True once a streamed read has met data that cannot be this object's (a
// refused count, a read past its end): nothing after it can be located.
template<class T>
bool StoredDataLost(void* transfer)
{
    if constexpr (kStreamedRead<T>)
        return static_cast<T*>(transfer)->GetCachedReader().IsOutOfBounds();
    else
        return false;
}

// Runs `count` commands from `begin` against the target, each free to
// consume the commands after it. T is the visitor's kind.
template<class T = void>
[[gnu::always_inline]] inline void RunCommands(const SerializationCommand* begin, int count, const GeneralMonoObject& target, void* transfer,
                        ArrayInfo* array = nullptr)
{
    CommandIterator iterator{begin, begin + count};
    RuntimeSerializationCommandInfo run{target, &iterator, transfer, array};
    while (iterator.next != iterator.end)
    {
        const SerializationCommand& command = *iterator.next++;
        // Once the stored data is lost, the fields left keep their values, as
        // the type-tree guided read leaves fields it cannot locate; the hooks
        // still run.
        if (command.arguments.method.IsNull() && StoredDataLost<T>(transfer))
        {
            iterator.next += command.arguments.info.nestedCommandCount;
            continue;
        }
        command.function(command.arguments, run);
    }
}

// Moves the caller's iterator past the commands nested in the current one.
inline const SerializationCommand* TakeNestedCommands(const SerializationCommandArguments& arguments,
                                                      RuntimeSerializationCommandInfo& run)
{
    const SerializationCommand* begin = run.iterator->next;
    run.iterator->next = begin + arguments.info.nestedCommandCount;
    return begin;
}
} // namespace ScriptFields
