#pragma once
// Transfer helpers of the particle settings.

// True for the visitor that only remaps object references: particle settings
// hold none, so their transfers do nothing for it.
template<class TransferFunction>
constexpr bool IsReferenceRemapTransfer()
{
    if constexpr (requires { TransferFunction::IsRemapPPtrTransfer(); })
        return TransferFunction::IsRemapPPtrTransfer();
    else
        return false;
}
