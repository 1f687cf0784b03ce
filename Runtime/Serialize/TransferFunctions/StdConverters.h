#pragma once
// The standard conversions between basic types for the tolerant reader:
// integers narrow or widen in two's complement (no clamping), integers become
// bool when not 0, bool becomes the stored byte, int becomes the nearest
// float, float and double convert to each other.

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <type_traits>

// Registers the standard pairs (75); a later registration of a pair replaces it.
void InitializeStdConverters();
// Empties the whole converter table, also converters other code registered.
void CleanupStdConverters();

template<class From, class To>
bool StdTemplateConversionFunction(void* data, SafeBinaryRead& transfer)
{
    // A stored bool is read as its byte, so any byte value converts as stored.
    typedef std::conditional_t<std::is_same_v<From, bool>, unsigned char, From> StoredType;
    const TypeTree& stored = transfer.GetActiveOldTypeTree();
    SafeBinaryRead temporary;
    temporary.Init(transfer);
    StoredType value{};
    temporary.TransferWithTypeString(value, stored.m_Name.c_str(), stored.m_Type.c_str());
    temporary.GetCachedReader().End();
    To& out = *static_cast<To*>(data);
    if constexpr (std::is_same_v<To, bool>)
        out = value != 0;
    else
        out = static_cast<To>(value);
    return true;
}
