#pragma once
// The transfer declaration of a kinemar record: its stored type name and one
// Transfer template that the serialization visitors and the blob writer walk.
// Neither is included here (the records sit below them); a record's Transfer
// only names its fields, wrapping counted arrays in OffsetPtrArrayTransfer and
// fixed arrays in StaticArrayTransfer (OffsetPtr.h).
#define KINEMAR_DECLARE_TRANSFER(NAME)                                       \
    static const char* GetTypeString() { return #NAME; }                     \
    static constexpr bool kAllowTransferOptimization = false;                \
    static constexpr bool kMightContainPPtr = false;                         \
    template<class TransferFunction>                                         \
    void Transfer(TransferFunction& transfer);

namespace kinemar
{
// Blob visitors (BlobSize, BlobWrite) lay records out as in memory, so they
// also see the count fields that stored streams fold into their "vector".
template<class TransferFunction>
constexpr bool IsBlobTransfer()
{
    if constexpr (requires { TransferFunction::IsBlobTransfer(); })
        return TransferFunction::IsBlobTransfer();
    else
        return false;
}
} // namespace kinemar

// Transfers an array's count field under its own name, for blob visitors only.
#define KINEMAR_TRANSFER_BLOB_COUNT(count)                                   \
    if constexpr (kinemar::IsBlobTransfer<TransferFunction>())               \
        transfer.Transfer(count, #count);
