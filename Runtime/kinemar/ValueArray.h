#pragma once
// Named typed value layouts: a constant lists, per value, the CRC-32 of its
// name, the CRC-32 of its component name (transform values), its type and its
// place in the array of its kind.
#include <cstdint>
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"

namespace kinemar
{
enum ValueType
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10
};

struct ValueConstant
{
    KINEMAR_DECLARE_TRANSFER(ValueConstant)

    std::uint32_t m_ID = 0;
    std::uint32_t m_TypeID = 0;
    std::uint32_t m_Type = kLastType;
    std::uint32_t m_Index = 0;
};
static_assert(sizeof(ValueConstant) == 16 && alignof(ValueConstant) == 4, "the blob layout of a value");

struct ValueArrayConstant
{
    KINEMAR_DECLARE_TRANSFER(ValueArrayConstant)

    std::uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};
static_assert(sizeof(ValueArrayConstant) == 12 && alignof(ValueArrayConstant) == 4, "the blob layout of a value layout");

template<class TransferFunction>
void ValueConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_TypeID, "m_TypeID");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Index, "m_Index");
}

template<class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_Count)
    OffsetPtrArrayTransfer<ValueConstant> values{m_ValueArray, m_Count};
    transfer.Transfer(values, "m_ValueArray");
}

// Frees the value list and the constant; null is ignored.
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc);
} // namespace kinemar
