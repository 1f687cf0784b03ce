#pragma once
// Serialized state put to work in memory: a value written to a byte vector
// and read back, a copy through the streamed visitors, reference collection,
// and field lookup in a type tree. Values that provide VirtualRedirectTransfer
// (objects) are walked through it, anything else through its Transfer.

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <set>
#include <vector>

template<class T, class TransferFunction>
void TransferRoot(T& data, TransferFunction& transfer)
{
    if constexpr (requires { data.VirtualRedirectTransfer(transfer); })
        data.VirtualRedirectTransfer(transfer);
    else
        SerializeTraits<T>::Transfer(data, transfer);
}

void LogWriteToVectorFailed();
void LogReadFromVectorFailed();

// Empties the vector (freeing its storage) and writes `data` into it in
// stored form, native byte order, for this player.
template<class T>
bool WriteToVector(T& data, std::vector<std::uint8_t>& buffer, int flags)
{
    std::vector<std::uint8_t>().swap(buffer);
    MemoryCacheWriter sink(buffer);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(flags, BuildTargetSelection());
    cache.InitWrite(sink);
    TransferRoot(data, writer);
    const size_t written = cache.GetPosition();
    if (!cache.CompleteWriting() || written != buffer.size())
    {
        LogWriteToVectorFailed();
        return false;
    }
    return true;
}

// Reads `data` from the whole vector. A vector shorter than what the class
// reads logs the corrupted-file message ("MemoryStream") and zero-fills.
template<class T>
bool ReadFromVector(T& data, const std::vector<std::uint8_t>& buffer, int flags)
{
    MemoryCacheReader source(buffer);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(source, 0, buffer.size());
    TransferRoot(data, reader);
    const bool outOfBounds = cache.IsOutOfBounds();
    if (cache.End() > buffer.size() || outOfBounds)
    {
        LogReadFromVectorFailed();
        return false;
    }
    return true;
}

// Copies the stored state of one value into another of the same type, in
// copy mode (kCopySerialized).
template<class T>
bool CopySerializedValue(T& source, T& destination)
{
    std::vector<std::uint8_t> buffer;
    return WriteToVector(source, buffer, kCopySerialized) && ReadFromVector(destination, buffer, kCopySerialized);
}

// Finds objects for reference collection (the object layer implements it).
class PPtrCollectionSource
{
public:
    virtual ~PPtrCollectionSource();
    // Runs `transfer` over the object with this ID, loading it when needed;
    // false when there is no such object.
    virtual bool TransferReferences(int instanceID, RemapPPtrTransfer& transfer) = 0;
};

// Adds the IDs of every object reachable from `instanceID` through strong
// references, its own included. Each object is expanded once (cycles end);
// the walk keeps its own work list, so long chains need no deep recursion.
void CollectPPtrs(int instanceID, std::set<int>& collected, PPtrCollectionSource& source);

// Follows a "."-separated path of field names through children (not into
// arrays by index); null when a component is not found.
const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path);
