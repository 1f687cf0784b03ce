/*
 * Holds the streamed reader's count check, typeless data and resource image records. Everything is
 * taken from m_Cache in sequence, so calls must follow the stored order: TransferTypeless reads
 * the count, then TransferTypelessData the bytes.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"


template<bool kSwap>
bool StreamedBinaryRead<kSwap>::CheckArrayCount(std::int32_t count, size_t minElementBytes)
{
    // A negative count turns into a huge one, -1 into 4294967295, so the range reported below
    // cannot fit either.
    const size_t needed = static_cast<size_t>(static_cast<std::uint32_t>(count)) * minElementBytes;
    if (count >= 0 && needed <= m_Cache.GetBytesLeft())
        return true;
    // Logs the corrupted-file message and makes later reads deliver zeros.
    m_Cache.CheckReadRange(m_Cache.GetPosition(), needed);
    return false;
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypeless(unsigned* byteSize, const char*, int)
{
    std::int32_t size = 0;
    TransferBasicData(size);
    *byteSize = CheckArrayCount(size, 1) ? static_cast<unsigned>(size) : 0;
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypelessData(unsigned byteSize, void* data, int)
{
    if (byteSize == 0)
        return;
    if (data == nullptr)
        m_Cache.Skip(byteSize);
    else
        m_Cache.Read(data, byteSize);
    Align();
}

template<bool kSwap>
bool StreamedBinaryRead<kSwap>::ReadStreamingInfo(StreamingInfo* info)
{
    if (m_Cache.GetActiveResourceImage() == nullptr)
        return false;
    std::int32_t size = 0;
    std::int32_t offset = 0;
    TransferBasicData(size);
    TransferBasicData(offset);
    m_Cache.GetStreamingInfo(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size), *info);
    // The image stands in for one array only; once cleared, the next array is read from the
    // object's own bytes.
    m_Cache.ClearActiveResourceImage();
    return true;
}

// The header declares both forms extern, so their shared code is generated here.
template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
