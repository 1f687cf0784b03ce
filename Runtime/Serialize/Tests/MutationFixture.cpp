/*
 * Defines the stored layout of the two fixture structs, builds a seed buffer from a default
 * sample, and reads such a buffer back through the readers. One Transfer method per struct serves
 * type tree generation, writing and reading, so the order of its calls is the file format. A seed
 * holds a byte-order flag, a tree length, the type tree and the object. The reading side cuts the
 * buffer at the same places, runs a streamed reader that ignores the tree, and then the tolerant
 * reader that is driven by it.
 */
#include "Runtime/Serialize/Tests/MutationFixture.h"

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

template<class TransferFunction>
void MutationInner::Transfer(TransferFunction& transfer)
{
    // The short takes two bytes, so Align has to follow it before the text is transferred. The
    // bool in MutationSample is handled the same way.
    transfer.Transfer(m_Short, "m_Short");
    transfer.Align();
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Floats, "m_Floats");
}

template<class TransferFunction>
void MutationSample::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_Long, "m_Long");
    transfer.Transfer(m_Double, "m_Double");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Ints, "m_Ints");
    transfer.Transfer(m_Words, "m_Words");
    transfer.Transfer(m_Inners, "m_Inners");
    transfer.Transfer(m_Nested, "m_Nested");
    transfer.Transfer(m_Map, "m_Map");
    // When writing, size carries the blob's length out. When reading, TransferTypeless replaces it
    // with the stored length, so the blob must be resized before its bytes are copied into data().
    unsigned size = static_cast<unsigned>(m_Blob.size());
    transfer.TransferTypeless(&size, "m_Blob");
    if (transfer.IsReading())
        m_Blob.resize(size);
    transfer.TransferTypelessData(size, m_Blob.data());
}

namespace
{
// Layout of a seed: byte 0 the byte order (1 swapped), then int32 tree
// length, the tree, the object.
template<bool kSwap>
void ReadStreamed(const std::vector<std::uint8_t>& object)
{
    MemoryCacheReader source(object);
    StreamedBinaryRead<kSwap> reader;
    reader.Init(kSwap ? kSwapEndianess : 0).InitRead(source, 0, object.size());
    MutationSample sample;
    SerializeTraits<MutationSample>::Transfer(sample, reader);
    reader.GetCachedReader().End();
}
} // namespace

std::vector<std::uint8_t> MakeMutationSeed(bool swap)
{
    MutationSample sample;
    TypeTree tree;
    GenerateTypeTreeOf(sample, tree, 0);
    std::vector<std::uint8_t> treeBytes;
    WriteTypeTree(tree, treeBytes, swap);

    std::vector<std::uint8_t> object;
    MemoryCacheWriter sink(object);
    if (swap)
    {
        StreamedBinaryWrite<true> writer;
        writer.Init(kSwapEndianess).InitWrite(sink);
        SerializeTraits<MutationSample>::Transfer(sample, writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    else
    {
        StreamedBinaryWrite<false> writer;
        writer.Init(0).InitWrite(sink);
        SerializeTraits<MutationSample>::Transfer(sample, writer);
        writer.GetCachedWriter().CompleteWriting();
    }

    const std::uint32_t treeSize = static_cast<std::uint32_t>(treeBytes.size());
    // The header is one flag byte and four length bytes. With a tree of 100 bytes and an object of
    // 60, the seed has 165 bytes and the object starts at 105.
    std::vector<std::uint8_t> seed(5 + treeBytes.size() + object.size());
    seed[0] = swap ? 1 : 0;
    // The length is copied in the host's byte order even in a swapped seed, and ReadMutatedInput
    // takes it out the same way.
    std::memcpy(&seed[1], &treeSize, 4);
    std::memcpy(&seed[5], treeBytes.data(), treeBytes.size());
    std::memcpy(&seed[5 + treeBytes.size()], object.data(), object.size());
    return seed;
}

void ReadMutatedInput(const std::uint8_t* data, size_t size)
{
    if (size < 5)
        return;
    // Only the lowest bit counts, so a mutated flag byte still selects one of the two orders.
    const bool swap = (data[0] & 1) != 0;
    std::uint32_t treeSize;
    std::memcpy(&treeSize, data + 1, 4);
    const size_t available = size - 5;
    // A length beyond the buffer is cut to what is there. With 25 bytes and a stored length of
    // 1000, the tree gets 20 bytes and the object is empty.
    if (treeSize > available)
        treeSize = static_cast<std::uint32_t>(available);
    const std::uint8_t* treeStart = data + 5;
    const std::vector<std::uint8_t> object(treeStart + treeSize, data + size);

    // The streamed read comes first because it needs no tree, so it still runs when the tree below
    // is refused.
    if (swap)
        ReadStreamed<true>(object);
    else
        ReadStreamed<false>(object);

    TypeTree stored;
    const std::uint8_t* cursor = treeStart;
    // The tree may use only its own part of the buffer, up to where the object begins. A tree that
    // cannot be read ends the run, as the tolerant reader has nothing to follow.
    if (!ReadTypeTree(stored, cursor, treeStart + treeSize, 9, swap))
        return;
    MemoryCacheReader source(object);
    SafeBinaryRead reader;
    reader.Init(stored, 0, object.size(), swap ? kSwapEndianess : 0).InitRead(source, 0, object.size());
    MutationSample sample;
    reader.Transfer(sample, "Base");
    reader.GetCachedReader().End();
}
