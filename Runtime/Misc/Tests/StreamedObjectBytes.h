#pragma once
// Round trips of an object through its streamed stored form, for the stored
// form tests: the whole buffer must be read back, then the object repairs
// itself as after loading; and older layouts read by the tolerant reader.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> WriteStreamedObject(Object& from)
{
    std::vector<std::uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    from.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

inline void ReadStreamedObject(Object& into, const std::vector<std::uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    into.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    into.CheckConsistency();
}

// Stored data and its tree, as an older player's file would hold them.
struct StoredObject
{
    TypeTree tree;
    std::vector<std::uint8_t> bytes;
};

// An older layout, written from a record that transfers as it did.
template<class Legacy>
StoredObject Store(Legacy& legacy)
{
    StoredObject stored;
    GenerateTypeTreeOf(legacy, stored.tree, 0);
    MemoryCacheWriter sink(stored.bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    SerializeTraits<Legacy>::Transfer(legacy, writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return stored;
}

// Read by the tolerant reader, field by field against the stored tree.
inline void ReadTolerantly(Object& into, const StoredObject& stored)
{
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Init(stored.tree, 0, stored.bytes.size(), 0).InitRead(source, 0, stored.bytes.size());
    into.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}
