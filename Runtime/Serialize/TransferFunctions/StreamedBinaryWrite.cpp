#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypeless(unsigned* byteSize, const char*, int)
{
    TransferBasicData(static_cast<std::int32_t>(*byteSize));
}

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypelessData(unsigned byteSize, const void* data, int)
{
    m_Cache.Write(data, byteSize);
    Align();
}

template class StreamedBinaryWrite<false>;
template class StreamedBinaryWrite<true>;
