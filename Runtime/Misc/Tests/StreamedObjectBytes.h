#pragma once
// Round trips of a manager object through its streamed stored form, for the
// settings tests: the whole buffer must be read back, then the object repairs
// itself as after loading.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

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
