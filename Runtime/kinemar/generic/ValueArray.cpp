/*
 * Builds and frees value constants, value arrays and masks, and copies values and flags between
 * them. PartOf decides which typed part a value lives in; the index given to an entry, the size of
 * a part and the address found for an entry all follow from it. CountParts turns a constant into
 * part sizes, so arrays and masks created from one constant line up index by index. Copies that
 * take a map go through the constants entry by entry, while whole-part and masked copies work on
 * part indices alone. Created records belong to the caller until passed to the matching Destroy
 * function.
 */
#include "Runtime/kinemar/generic/ValueArray.h"

#include <cstring>
#include "Runtime/kinemar/math/quaternion.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace
{
// kPartNone equals kPartCount, so count arrays have kPartCount + 1 slots: a type without a part is
// counted in the last slot and needs no bounds check.
enum Part
{
    kPartBool,
    kPartInt,
    kPartFloat,
    kPartPosition,
    kPartQuaternion,
    kPartScale,
    kPartCount,
    kPartNone = kPartCount
};

// Several callers depend on this one mapping: the constant's indices, the part sizes and
// ValueSlot's addresses. A type moved to another part here moves in all three, but constants that
// already hold indices from the old mapping would then point at the wrong elements.
Part PartOf(std::uint32_t type)
{
    switch (type)
    {
        case kValueBool:
        case kValueTrigger: return kPartBool;
        case kValueInt: return kPartInt;
        case kValueFloat: return kPartFloat;
        case kValuePosition: return kPartPosition;
        case kValueQuaternion: return kPartQuaternion;
        case kValueScale: return kPartScale;
        // kValueUnset and unknown numbers end here, so such entries take up no storage.
        default: return kPartNone;
    }
}

void CountParts(const ValueArrayConstant* constant, std::uint32_t counts[kPartCount + 1])
{
    // The counts are cleared before the null test, so a null constant yields zeros and the
    // creators below then make an empty record.
    for (int part = 0; part <= kPartCount; ++part)
        counts[part] = 0;
    if (constant == nullptr)
        return;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    // Types float, bool, trigger and unset give bool 2, float 1 and none 1.
    for (std::uint32_t i = 0; i < constant->m_Count; ++i)
        ++counts[PartOf(entries[i].m_Type)];
}

// A part of count elements set to value.
template<class T>
bool AllocatePart(OffsetPtr<T>& pointer, std::uint32_t& countField, std::uint32_t count, const T& value,
                  memory::Allocator& alloc)
{
    if (!memory::AllocateLinkedArray(pointer, countField, count, alloc))
        return false;
    // This fill gives each element its neutral start value; for masks, T is bool and the value
    // false.
    for (std::uint32_t i = 0; i < count; ++i)
        pointer[i] = value;
    return true;
}

// Frees the six parts of a value array or a mask, then the record.
template<class Record>
void DestroyParts(Record* record, memory::Allocator& alloc)
{
    if (record == nullptr)
        return;
    // The parts go before the record because their pointers are stored inside it. The creators
    // also come here with a half-built record, whose later parts are still as constructed.
    alloc.Deallocate(record->m_BoolValues.Get());
    alloc.Deallocate(record->m_IntValues.Get());
    alloc.Deallocate(record->m_FloatValues.Get());
    alloc.Deallocate(record->m_PositionValues.Get());
    alloc.Deallocate(record->m_QuaternionValues.Get());
    alloc.Deallocate(record->m_ScaleValues.Get());
    alloc.Deallocate(record);
}

// Calls f with the flags and count of each part except the bools. An empty part has a null pointer
// and count 0, so f may touch flags only within the count.
template<class F>
void ForEachMaskPart(ValueArrayMask* mask, F&& f)
{
    f(mask->m_IntValues.Get(), mask->m_IntCount);
    f(mask->m_FloatValues.Get(), mask->m_FloatCount);
    f(mask->m_PositionValues.Get(), mask->m_PositionCount);
    f(mask->m_QuaternionValues.Get(), mask->m_QuaternionCount);
    f(mask->m_ScaleValues.Get(), mask->m_ScaleCount);
}

// Calls f on flags with the same part and index in both masks. f gets the destination flag by
// reference so that it can write it.
template<class F>
void ForEachMaskPartPair(ValueArrayMask* destination, const ValueArrayMask* source, F&& f)
{
    auto pair = [&](OffsetPtr<bool>& d, std::uint32_t dCount, const OffsetPtr<bool>& s, std::uint32_t sCount) {
        // With 5 destination flags and 3 source flags, flags 0 to 2 are combined and flags 3 and 4
        // keep their values.
        const std::uint32_t n = dCount < sCount ? dCount : sCount;
        bool* dv = d.Get();
        const bool* sv = s.Get();
        for (std::uint32_t i = 0; i < n; ++i)
            f(dv[i], sv[i]);
    };
    pair(destination->m_IntValues, destination->m_IntCount, source->m_IntValues, source->m_IntCount);
    pair(destination->m_FloatValues, destination->m_FloatCount, source->m_FloatValues, source->m_FloatCount);
    pair(destination->m_PositionValues, destination->m_PositionCount, source->m_PositionValues,
         source->m_PositionCount);
    pair(destination->m_QuaternionValues, destination->m_QuaternionCount, source->m_QuaternionValues,
         source->m_QuaternionCount);
    pair(destination->m_ScaleValues, destination->m_ScaleCount, source->m_ScaleValues, source->m_ScaleCount);
}

// The address of an entry's value in its part, null when its type has no part
// or its index lies outside the part.
void* ValueSlot(const ValueArray* values, const ValueConstant& entry, size_t* size)
{
    // The index counts within the part, not within the constant's entries, so it is tested against
    // that part's count before an address is formed.
    const std::uint32_t i = entry.m_Index;
    switch (PartOf(entry.m_Type))
    {
        case kPartBool:
            *size = sizeof(bool);
            return i < values->m_BoolCount ? &values->m_BoolValues[i] : nullptr;
        case kPartInt:
            *size = sizeof(std::int32_t);
            return i < values->m_IntCount ? &values->m_IntValues[i] : nullptr;
        case kPartFloat:
            *size = sizeof(float);
            return i < values->m_FloatCount ? &values->m_FloatValues[i] : nullptr;
        case kPartPosition:
            *size = sizeof(math::float4);
            return i < values->m_PositionCount ? &values->m_PositionValues[i] : nullptr;
        case kPartQuaternion:
            *size = sizeof(math::float4);
            return i < values->m_QuaternionCount ? &values->m_QuaternionValues[i] : nullptr;
        case kPartScale:
            *size = sizeof(math::float4);
            return i < values->m_ScaleCount ? &values->m_ScaleValues[i] : nullptr;
        // size is left unwritten on this path, which is why CopyEntry starts both sizes at 0.
        default: return nullptr;
    }
}

// Copies the value of source entry j into destination entry i when both exist
// and agree in type.
void CopyEntry(const ValueArrayConstant* sourceConstant, const ValueArray* source, std::uint32_t j,
               const ValueArrayConstant* destinationConstant, ValueArray* destination, std::uint32_t i)
{
    // Map entries past the end of either constant are dropped here, so the mapped copies need to
    // test only for negative numbers.
    if (j >= sourceConstant->m_Count || i >= destinationConstant->m_Count)
        return;
    const ValueConstant& from = sourceConstant->m_ValueArray[j];
    const ValueConstant& to = destinationConstant->m_ValueArray[i];
    // Equal types also mean equal element sizes, so toSize serves for both sides below. A bool and
    // a trigger count as different here, although they share a part.
    if (from.m_Type != to.m_Type)
        return;
    size_t fromSize = 0, toSize = 0;
    const void* s = ValueSlot(source, from, &fromSize);
    void* d = ValueSlot(destination, to, &toSize);
    if (s != nullptr && d != nullptr)
        std::memcpy(d, s, toSize);
}
} // namespace

ValueArrayConstant* CreateValueArrayConstant(const std::uint32_t* types, std::uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    if (constant == nullptr || !memory::AllocateLinkedArray(constant->m_ValueArray, constant->m_Count, count, alloc))
    {
        alloc.Deallocate(constant);
        return nullptr;
    }
    ValueConstant* entries = constant->m_ValueArray.Get();
    // One running index per part; the extra slot stays unused, since entries without a part take
    // index 0.
    std::uint32_t next[kPartCount + 1] = {};
    for (std::uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = types[i];
        const Part part = PartOf(types[i]);
        // Types float, bool, float, trigger, unset receive indices 0, 0, 1, 1, 0: the trigger
        // follows the bool in their common part.
        entries[i].m_Index = part == kPartNone ? 0 : next[part]++;
    }
    return constant;
}

// Fills a constant that the caller owns. On failure it returns false and leaves freeing the record
// to the caller, as the overload below does.
bool SetupValueArrayConstant(ValueArrayConstant* constant, std::uint32_t type, std::uint32_t count,
                             memory::Allocator& alloc)
{
    if (!memory::AllocateLinkedArray(constant->m_ValueArray, constant->m_Count, count, alloc))
        return false;
    ValueConstant* entries = constant->m_ValueArray.Get();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = type;
        // With a single type, the entry number and the number of earlier entries in the part are
        // the same, so no per-part counters are needed.
        entries[i].m_Index = i;
    }
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(std::uint32_t type, std::uint32_t count, memory::Allocator& alloc)
{
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    // A failed Construct skips this block and reaches the final return, which then hands back
    // null.
    if (constant != nullptr && !SetupValueArrayConstant(constant, type, count, alloc))
    {
        alloc.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, std::uint32_t count,
                                                 memory::Allocator& alloc)
{
    if (source == nullptr)
        return nullptr;
    // Asking for 10 entries of a 4-entry source copies 4. Where each index counts earlier entries
    // of its part, as the type-list creator assigns them, a shortened copy still has indices
    // without gaps.
    if (count > source->m_Count)
        count = source->m_Count;
    ValueArrayConstant* constant = alloc.Construct<ValueArrayConstant>();
    if (constant == nullptr ||
        !memory::CopyLinkedArray(constant->m_ValueArray, constant->m_Count, source->m_ValueArray.Get(), count, alloc))
    {
        alloc.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    // The entries are reached through the constant, so they have to be freed first.
    alloc.Deallocate(constant->m_ValueArray.Get());
    alloc.Deallocate(constant);
}

std::int32_t FindValueIndex(const ValueArrayConstant* constant, std::uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    // A linear search, so its cost grows with the entry count; callers that look up many keys can
    // keep the returned indices. With duplicate keys, the later entries are never found.
    for (std::uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return std::int32_t(i);
    return -1;
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    std::uint32_t counts[kPartCount + 1];
    CountParts(constant, counts);
    ValueArray* values = alloc.Construct<ValueArray>();
    if (values == nullptr)
        return nullptr;
    // The chain stops at the first failed allocation, and the cleanup below then frees what was
    // already made. Identity rotation and scale 1 are the neutral values of their parts, where
    // zeros would not be.
    const bool made =
        AllocatePart(values->m_BoolValues, values->m_BoolCount, counts[kPartBool], false, alloc) &&
        AllocatePart(values->m_IntValues, values->m_IntCount, counts[kPartInt], std::int32_t(0), alloc) &&
        AllocatePart(values->m_FloatValues, values->m_FloatCount, counts[kPartFloat], 0.0f, alloc) &&
        AllocatePart(values->m_PositionValues, values->m_PositionCount, counts[kPartPosition], math::float4(0.0f),
                     alloc) &&
        AllocatePart(values->m_QuaternionValues, values->m_QuaternionCount, counts[kPartQuaternion],
                     math::quatIdentity(), alloc) &&
        AllocatePart(values->m_ScaleValues, values->m_ScaleCount, counts[kPartScale], math::float4(1.0f), alloc);
    if (!made)
    {
        DestroyValueArray(values, alloc);
        return nullptr;
    }
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& alloc)
{
    DestroyParts(values, alloc);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& alloc)
{
    std::uint32_t counts[kPartCount + 1];
    CountParts(constant, counts);
    ValueArrayMask* mask = alloc.Construct<ValueArrayMask>();
    if (mask == nullptr)
        return nullptr;
    // Bools are counted but get no flags, so m_BoolCount stays 0 even when the constant has bools
    // or triggers.
    const bool made = AllocatePart(mask->m_IntValues, mask->m_IntCount, counts[kPartInt], false, alloc) &&
                      AllocatePart(mask->m_FloatValues, mask->m_FloatCount, counts[kPartFloat], false, alloc) &&
                      AllocatePart(mask->m_PositionValues, mask->m_PositionCount, counts[kPartPosition], false,
                                   alloc) &&
                      AllocatePart(mask->m_QuaternionValues, mask->m_QuaternionCount, counts[kPartQuaternion],
                                   false, alloc) &&
                      AllocatePart(mask->m_ScaleValues, mask->m_ScaleCount, counts[kPartScale], false, alloc);
    if (!made)
    {
        // Frees the parts made before the failure along with the mask, so the caller gets either a
        // complete mask or null.
        DestroyValueArrayMask(mask, alloc);
        return nullptr;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& alloc)
{
    DestroyParts(mask, alloc);
}

void SetValueMask(ValueArrayMask* mask, bool flag)
{
    ForEachMaskPart(mask, [flag](bool* flags, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            flags[i] = flag;
    });
}

void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskPartPair(destination, source, [](bool& d, bool s) { d = s; });
}

void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    // Only adds to the selection: a flag already set in the destination stays set whatever the
    // source holds.
    ForEachMaskPartPair(destination, source, [](bool& d, bool s) { d = d || s; });
}

void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    // Only removes from the selection. Flags beyond the source's count are not cleared but keep
    // their values.
    ForEachMaskPartPair(destination, source, [](bool& d, bool s) { d = d && s; });
}

void InvertValueMask(ValueArrayMask* mask)
{
    ForEachMaskPart(mask, [](bool* flags, std::uint32_t count) {
        // Each flag byte exclusive-ored with 1, as bytes.
        unsigned char* bytes = reinterpret_cast<unsigned char*>(flags);
        // This expects flags stored as 0 or 1, the values that creation and SetValueMask write: 1
        // ^ 1 gives 0 and 0 ^ 1 gives 1.
        for (std::uint32_t i = 0; i < count; ++i)
            bytes[i] ^= 1u;
    });
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    auto part = [](const auto& s, std::uint32_t sCount, auto& d, std::uint32_t dCount) {
        const std::uint32_t n = sCount < dCount ? sCount : dCount;
        // Empty parts have null pointers, and memcpy must not be given null even for zero bytes.
        // The two arrays must not share storage.
        if (n != 0)
            std::memcpy(d.Get(), s.Get(), size_t(n) * sizeof(*s.Get()));
    };
    part(source->m_BoolValues, source->m_BoolCount, destination->m_BoolValues, destination->m_BoolCount);
    part(source->m_IntValues, source->m_IntCount, destination->m_IntValues, destination->m_IntCount);
    part(source->m_FloatValues, source->m_FloatCount, destination->m_FloatValues, destination->m_FloatCount);
    part(source->m_PositionValues, source->m_PositionCount, destination->m_PositionValues,
         destination->m_PositionCount);
    part(source->m_QuaternionValues, source->m_QuaternionCount, destination->m_QuaternionValues,
         destination->m_QuaternionCount);
    part(source->m_ScaleValues, source->m_ScaleCount, destination->m_ScaleValues, destination->m_ScaleCount);
}

void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                    const ValueArrayConstant* destinationConstant, ValueArray* destination, const std::int32_t* map)
{
    // map needs one element per destination entry. Several destination entries may name the same
    // source entry, and skipped ones keep their old values.
    for (std::uint32_t i = 0; i < destinationConstant->m_Count; ++i)
        if (map[i] >= 0)
            CopyEntry(sourceConstant, source, std::uint32_t(map[i]), destinationConstant, destination, i);
}

void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source,
                           const ValueArrayConstant* destinationConstant, ValueArray* destination,
                           const std::int32_t* map)
{
    // Here map needs one element per source entry. If two source entries name the same
    // destination, the later one overwrites the earlier.
    for (std::uint32_t i = 0; i < sourceConstant->m_Count; ++i)
        if (map[i] >= 0)
            CopyEntry(sourceConstant, source, i, destinationConstant, destination, std::uint32_t(map[i]));
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    auto part = [](const auto& s, auto& d, std::uint32_t count, const OffsetPtr<bool>& flags) {
        const bool* f = flags.Get();
        // Only the destination's count limits the loop, so source and mask need at least that many
        // elements in each part. Unselected values stay as they were.
        for (std::uint32_t i = 0; i < count; ++i)
            if (f[i])
                d[i] = s[i];
    };
    part(source->m_IntValues, destination->m_IntValues, destination->m_IntCount, mask->m_IntValues);
    part(source->m_FloatValues, destination->m_FloatValues, destination->m_FloatCount, mask->m_FloatValues);
    part(source->m_PositionValues, destination->m_PositionValues, destination->m_PositionCount,
         mask->m_PositionValues);
    part(source->m_QuaternionValues, destination->m_QuaternionValues, destination->m_QuaternionCount,
         mask->m_QuaternionValues);
    part(source->m_ScaleValues, destination->m_ScaleValues, destination->m_ScaleCount, mask->m_ScaleValues);
}
} // namespace kinemar
