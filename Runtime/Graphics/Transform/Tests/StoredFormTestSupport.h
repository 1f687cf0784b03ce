#pragma once
// Writing, reading and describing objects in their stored forms, for tests.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

inline Bytes WriteStored(Object& obj, int flags = 0)
{
    Bytes bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags).InitWrite(sink);
    obj.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Returns the bytes consumed.
template<bool kSwap>
size_t ReadStored(Object& obj, const Bytes& bytes, int flags = 0)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(flags | (kSwap ? kSwapEndianess : 0)).InitRead(source, 0, bytes.size());
    obj.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

inline void BuildTypeTree(Object& obj, TypeTree& tree, int flags = 0)
{
    tree = TypeTree();
    ProxyTransfer proxy(tree, flags, &obj, 0);
    obj.VirtualRedirectTransfer(proxy);
}

inline void ReadSafe(Object& obj, const TypeTree& storedTree, const Bytes& bytes, int flags = 0)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(storedTree, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    obj.VirtualRedirectTransfer(reader);
}

// One line per node: name, type, byte size, meta flags (hex).
inline std::string DescribeTree(const TypeTree& node, int depth = 0)
{
    char meta[16];
    std::snprintf(meta, sizeof(meta), "%x", unsigned(node.m_MetaFlag));
    std::string text = std::string(size_t(depth) * 2, ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + " " +
                       std::to_string(node.m_ByteSize) + " " + meta + "\n";
    for (const TypeTree& child : node.m_Children)
        text += DescribeTree(child, depth + 1);
    return text;
}

// One to four hostile edits of stored bytes: flipped bits, random bytes,
// sizes and counts that overflow or run past the data, removed bytes and
// truncation.
inline Bytes MutateStoredBytes(const Bytes& seed, std::mt19937& random)
{
    Bytes bytes = seed;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e)
    {
        const size_t at = random() % bytes.size();
        switch (random() % 5)
        {
        case 0: bytes[at] ^= uint8_t(1u << (random() % 8)); break;
        case 1: bytes[at] = uint8_t(random()); break;
        case 2: // a hostile size or count, aligned as the fields are
        {
            const uint32_t values[] = {0xffffffffu, 0x7fffffffu, 0x80000000u, 10000u, 10001u, 6u, 1u, 0u};
            const uint32_t value = values[random() % 8];
            const size_t field = at & ~size_t(3);
            for (int i = 0; i < 4 && field + i < bytes.size(); ++i)
                bytes[field + i] = uint8_t(value >> (8 * i));
            break;
        }
        case 3: bytes.erase(bytes.begin() + at); break;
        default: bytes.resize(at); break; // truncation
        }
    }
    return bytes;
}

// Little-endian and big-endian 32-bit words for golden byte strings.
inline void PutLE(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void PutBE(Bytes& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Records every reference a remapping visit hands over, with its meta flags.
class RecordingRemap : public ReferenceRemapFunction
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID == 0 ? 0 : instanceID - 1000;
    }
    std::vector<std::pair<int, int>> seen;
};
