/*
 * Turns settings into bytes in memory and back, so tests can compare, alter or hand-build stored
 * data. Write and Read are a pair whose swap argument must match, and Read takes fields purely by
 * position. SafeRead instead follows a type tree that the caller has generated beforehand.
 */
#pragma once
// Writing and reading particle settings through the engine's own writers and
// readers, for the stored-form tests.

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace particle_test
{
typedef std::vector<std::uint8_t> Bytes;

template<bool kSwap, class T>
Bytes Write(T& value)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<kSwap> writer;
    writer.Init(kSwap ? kSwapEndianess : 0).InitWrite(sink);
    SerializeTraits<T>::Transfer(value, writer);
    // Has to come before the return, so that everything written has reached the byte array.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

template<bool kSwap, class T>
bool Read(const Bytes& bytes, T& value)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(kSwap ? kSwapEndianess : 0);
    cache.InitRead(source, 0, bytes.size());
    SerializeTraits<T>::Transfer(value, reader);
    // Both too few and too many bytes count as failure. The value may be partly filled by then.
    const bool ok = !cache.IsOutOfBounds() && cache.End() == bytes.size();
    return ok;
}

template<class T>
void SafeRead(const Bytes& bytes, const TypeTree& stored, T& value, bool swap)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(stored, 0, bytes.size(), swap ? kSwapEndianess : 0).InitRead(source, 0, bytes.size());
    // The name matches the root node that the generated trees carry.
    reader.Transfer(value, "Base");
    reader.GetCachedReader().End();
}

inline void Append(Bytes& bytes, const void* data, size_t size)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}
// Copies the value in host byte order at its own size, so callers cast to the stored width:
// std::int16_t(2) adds two bytes, a plain 2 four.
template<class T>
void Append(Bytes& bytes, T value)
{
    Append(bytes, &value, sizeof(value));
}

// The type tree as text, one "name Type:type ..." line per node.
inline std::string TreeText(const TypeTree& tree)
{
    std::string text;
    tree.DebugPrint(text);
    return text;
}
} // namespace particle_test
