#pragma once
// A ConstantString in stored form: a plain string field. The value read is
// assigned with the given label (the owning object's); a tolerant read that
// finds no such field keeps the current value.

#include "Runtime/Containers/ConstantString.h"
#include <string>

template<class TransferFunction>
void TransferConstantString(ConstantString& value, const char* name, int metaFlags, const MemLabelId& label,
                            TransferFunction& transfer)
{
    std::string text;
    if (!transfer.IsReading())
        text = value.c_str();
    transfer.Transfer(text, name, metaFlags);
    if (!transfer.IsReading())
        return;
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (!transfer.DidReadLastProperty())
            return;
    value.assign(text.c_str(), label);
}
