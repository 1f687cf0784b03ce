#pragma once
// Named typed value sets. A constant lists, per value, its key (the CRC-32 of
// its name or binding), a further identifier, its type and its index in the
// part of its type; a value array holds the values in six typed parts, and a
// mask one flag byte per value. All arrays passed to one operation are made
// from the same constant, so their parts line up.
#include <cstdint>
#include "Runtime/kinemar/KinemarTransfer.h"
#include "Runtime/kinemar/math/float4.h"
#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"

namespace kinemar
{
enum ValueType
{
    kValueFloat = 1,
    kValueInt = 3,
    kValueBool = 4,
    kValuePosition = 6,
    kValueQuaternion = 7,
    kValueScale = 8,
    kValueTrigger = 9, // lives in the bool part, counted with the bools
    kValueUnset = 10
};

struct ValueConstant
{
    KINEMAR_DECLARE_TRANSFER(ValueConstant)

    std::uint32_t m_ID = 0;
    std::uint32_t m_TypeID = 0;
    std::uint32_t m_Type = kValueUnset;
    std::uint32_t m_Index = 0;
};
static_assert(sizeof(ValueConstant) == 16 && alignof(ValueConstant) == 4, "the blob layout of a value");

struct ValueArrayConstant
{
    KINEMAR_DECLARE_TRANSFER(ValueArrayConstant)

    std::uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};
static_assert(sizeof(ValueArrayConstant) == 12 && alignof(ValueArrayConstant) == 4,
              "the blob layout of a value layout");

struct ValueArray
{
    KINEMAR_DECLARE_TRANSFER(ValueArray)

    std::uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    std::uint32_t m_IntCount = 0;
    OffsetPtr<std::int32_t> m_IntValues;
    std::uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    std::uint32_t m_PositionCount = 0;
    OffsetPtr<math::float4> m_PositionValues;
    std::uint32_t m_QuaternionCount = 0;
    OffsetPtr<math::float4> m_QuaternionValues;
    std::uint32_t m_ScaleCount = 0;
    OffsetPtr<math::float4> m_ScaleValues;
};
static_assert(sizeof(ValueArray) == 72 && alignof(ValueArray) == 4, "the blob layout of a value array");

// One flag byte per value (non-zero: selected). The bool part stays empty in
// a mask made from a constant; no mask operation touches it.
struct ValueArrayMask
{
    KINEMAR_DECLARE_TRANSFER(ValueArrayMask)

    std::uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    std::uint32_t m_IntCount = 0;
    OffsetPtr<bool> m_IntValues;
    std::uint32_t m_FloatCount = 0;
    OffsetPtr<bool> m_FloatValues;
    std::uint32_t m_PositionCount = 0;
    OffsetPtr<bool> m_PositionValues;
    std::uint32_t m_QuaternionCount = 0;
    OffsetPtr<bool> m_QuaternionValues;
    std::uint32_t m_ScaleCount = 0;
    OffsetPtr<bool> m_ScaleValues;
};
static_assert(sizeof(ValueArrayMask) == 72 && alignof(ValueArrayMask) == 4, "the blob layout of a value mask");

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

template<class TransferFunction>
void ValueArray::Transfer(TransferFunction& transfer)
{
    KINEMAR_TRANSFER_BLOB_COUNT(m_BoolCount)
    OffsetPtrArrayTransfer<bool> bools{m_BoolValues, m_BoolCount};
    transfer.Transfer(bools, "m_BoolValues");
    transfer.Align();
    KINEMAR_TRANSFER_BLOB_COUNT(m_IntCount)
    OffsetPtrArrayTransfer<std::int32_t> ints{m_IntValues, m_IntCount};
    transfer.Transfer(ints, "m_IntValues");
    KINEMAR_TRANSFER_BLOB_COUNT(m_FloatCount)
    OffsetPtrArrayTransfer<float> floats{m_FloatValues, m_FloatCount};
    transfer.Transfer(floats, "m_FloatValues");
    KINEMAR_TRANSFER_BLOB_COUNT(m_PositionCount)
    OffsetPtrArrayTransfer<math::float4> positions{m_PositionValues, m_PositionCount};
    transfer.Transfer(positions, "m_PositionValues");
    KINEMAR_TRANSFER_BLOB_COUNT(m_QuaternionCount)
    OffsetPtrArrayTransfer<math::float4> quaternions{m_QuaternionValues, m_QuaternionCount};
    transfer.Transfer(quaternions, "m_QuaternionValues");
    KINEMAR_TRANSFER_BLOB_COUNT(m_ScaleCount)
    OffsetPtrArrayTransfer<math::float4> scales{m_ScaleValues, m_ScaleCount};
    transfer.Transfer(scales, "m_ScaleValues");
}

template<class TransferFunction>
void ValueArrayMask::Transfer(TransferFunction& transfer)
{
    OffsetPtr<bool>* parts[6] = {&m_BoolValues,     &m_IntValues,        &m_FloatValues,
                                 &m_PositionValues, &m_QuaternionValues, &m_ScaleValues};
    std::uint32_t* counts[6] = {&m_BoolCount,     &m_IntCount,        &m_FloatCount,
                                &m_PositionCount, &m_QuaternionCount, &m_ScaleCount};
    static const char* const kCountNames[6] = {"m_BoolCount",     "m_IntCount",        "m_FloatCount",
                                               "m_PositionCount", "m_QuaternionCount", "m_ScaleCount"};
    static const char* const kValueNames[6] = {"m_BoolValues",     "m_IntValues",        "m_FloatValues",
                                               "m_PositionValues", "m_QuaternionValues", "m_ScaleValues"};
    for (int part = 0; part < 6; ++part)
    {
        if constexpr (kinemar::IsBlobTransfer<TransferFunction>())
            transfer.Transfer(*counts[part], kCountNames[part]);
        OffsetPtrArrayTransfer<bool> flags{*parts[part], *counts[part]};
        transfer.Transfer(flags, kValueNames[part]);
    }
}

// --- constants ---------------------------------------------------------------
// Entry i takes types[i] and, as its index, the number of earlier entries
// stored in the same part (bools and triggers count together); types that
// have no part keep index 0. Count 0 gives an empty constant.
ValueArrayConstant* CreateValueArrayConstant(const std::uint32_t* types, std::uint32_t count, memory::Allocator& alloc);
// count entries of one type, entry i at index i; the caller fills the keys.
ValueArrayConstant* CreateValueArrayConstant(std::uint32_t type, std::uint32_t count, memory::Allocator& alloc);
bool SetupValueArrayConstant(ValueArrayConstant* constant, std::uint32_t type, std::uint32_t count,
                             memory::Allocator& alloc);
// A byte copy of the first count entries (at most the source's).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, std::uint32_t count,
                                                 memory::Allocator& alloc);
// Frees the entries and the constant; null is ignored.
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc);
// The first entry with that key, -1 when none (or no constant).
std::int32_t FindValueIndex(const ValueArrayConstant* constant, std::uint32_t id);

// --- value arrays and masks ----------------------------------------------------
// Parts sized from the constant's types, set to false, 0, 0, (0,0,0,0),
// identity and (1,1,1,1); an empty part has a null pointer.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArray(ValueArray* values, memory::Allocator& alloc);
// Flags for the int, float, position, quaternion and scale parts, all false.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc);

void SetValueMask(ValueArrayMask* mask, bool flag);
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void InvertValueMask(ValueArrayMask* mask);

// --- operations (they allocate nothing) ---------------------------------------
// Every part, bools included, up to the smaller count.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// Destination entry i takes source entry map[i]; skipped on -1 or when the
// two entries' types differ.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                    const ValueArrayConstant* destinationConstant, ValueArray* destination, const std::int32_t* map);
// Source entry i goes to destination entry map[i], with the same skips.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* destinationConstant, ValueArray* destination,
                           const std::int32_t* map);
// Masked values of the int to scale parts; never bools or triggers.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);

// Weighted blend of the masked values; the defaults take the weight missing to
// 1 when given and the weights sum to less than 1.
void ValueArrayBlend(const ValueArray* defaultValues, ValueArray* output, const ValueArray* const* sources,
                     const float* weights, std::uint32_t sourceCount, const ValueArrayMask* mask);
// One layer into the output: the masked values, additively or by override,
// over the output (or the defaults where still-default is set, which is then
// cleared).
void ValueArrayAdd(const ValueArray* defaultValues, const ValueArray* layerValues, const ValueArrayMask* layerMask,
                   float weight, bool additive, ValueArray* output, ValueArrayMask* stillDefault);
// values := values minus reference (masked).
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);
// Spreads stop - start over a loop by the factor (masked).
void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float factor,
                    const ValueArrayMask* mask);
} // namespace kinemar
