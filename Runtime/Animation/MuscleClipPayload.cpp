#include "Runtime/Animation/MuscleClipPayload.h"

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

size_t MuscleClipReservation(std::uint32_t muscleClipSize, size_t bytesLeft)
{
    if (muscleClipSize <= bytesLeft)
        return muscleClipSize;
    WarningString(("The stored muscle clip claims " + std::to_string(muscleClipSize) + " bytes but only " +
                   std::to_string(bytesLeft) + " remain in the object; nothing is reserved for it")
                      .c_str());
    return 0;
}

void CheckLoadedMuscleClip(kinemar::animation::ClipMuscleConstant& constant)
{
    const int cleared = kinemar::animation::ClampClipMuscleIndices(constant);
    if (cleared != 0)
        WarningString(("The muscle clip names " + std::to_string(cleared) +
                       " curves outside its clip; they are not animated")
                          .c_str());
}

template void TransferMuscleClipPayload(StreamedBinaryRead<false>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(StreamedBinaryRead<true>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(SafeBinaryRead&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(StreamedBinaryWrite<false>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(ProxyTransfer&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
