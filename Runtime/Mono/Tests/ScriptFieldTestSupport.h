#pragma once
// The script field tests' shared steps: an instance's fields written to and
// read from bytes with the streamed visitors, and a field of an instance.

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

typedef std::vector<std::uint8_t> Bytes;

// The instance ID a wrapper stands for, 0 for null.
inline int IDOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

inline Bytes WriteFields(MonoObject* instance, const MonoScriptCache* cache = nullptr)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    TransferScriptingObject(writer, instance, scripting_object_get_class(instance), cache);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// The bytes the read consumed.
template<bool kSwap>
size_t ReadFields(const Bytes& bytes, MonoObject* instance, const MonoScriptCache* cache = nullptr)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(kSwap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
    TransferScriptingObject(reader, instance, scripting_object_get_class(instance), cache);
    return reader.GetCachedReader().End();
}

inline char* FieldOf(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    EXPECT_NE(nullptr, field) << name;
    return reinterpret_cast<char*>(object) + scripting_field_get_offset(field);
}

template<class T>
T& Field(MonoObject* object, const char* name)
{
    return *reinterpret_cast<T*>(FieldOf(object, name));
}
