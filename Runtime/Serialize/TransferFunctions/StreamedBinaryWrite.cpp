#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include "Runtime/Serialize/PPtrTranslation.h"

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferPPtr(int& instanceID)
{
    LocalSerializedObjectIdentifier identifier;
    if (NeedsInstanceIDRemapping())
        TranslateInstanceIDToLocalIdentifier(instanceID, identifier);
    else
        identifier.localSerializedFileIndex = instanceID;
    TransferBasicData(identifier.localSerializedFileIndex);
    TransferBasicData(identifier.localIdentifierInFile);
}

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
