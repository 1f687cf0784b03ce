/*
 * Keeps the meta flags as a stack: a push adds bits to those already in force, a pop restores
 * them, and the bottom entry stays.
 */
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

ReferenceRemapFunction::~ReferenceRemapFunction() = default;

RemapPPtrTransfer::RemapPPtrTransfer(int flags, bool readPPtrs)
    : m_ReadPPtrs(readPPtrs)
{
    m_Flags = flags;
    m_MetaFlags.reserve(4);
    m_MetaFlags.push_back(0);
}

void RemapPPtrTransfer::PushMetaFlag(int flags)
{
    m_MetaFlags.push_back(m_MetaFlags.back() | flags);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
}
