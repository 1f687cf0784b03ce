#pragma once
// A 32-bit mask stored as "BitField" version 2, one field "m_Bits"; layer
// masks use it. Version 1 had one layer fewer in its built-in half: a mask
// with bit 5 set then meant every layer above 15 as well.

#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    BitField() = default;
    explicit BitField(uint32_t bits) : m_Bits(bits) {}

    static const char* GetTypeString() { return "BitField"; }
    enum { kTransferVersion = 2 };
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Hidden, and shown to tools as a mask of named bits.
        const int kBitsMetaFlags = 0x400001;
        transfer.SetVersion(kTransferVersion);
        transfer.Transfer(m_Bits, "m_Bits", kBitsMetaFlags);
        if (transfer.IsOldVersion(1) && (m_Bits & (1u << 5)) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};
