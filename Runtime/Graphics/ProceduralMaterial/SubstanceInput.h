#pragma once
// The tweakable inputs of a procedural material: the value record, the items
// of an enumeration and the input itself with its stored form, the lookup by
// name and the range rules every new value passes through.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Texture2D;

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    DECLARE_SERIALIZE(SubstanceValue)
};

struct SubstanceEnumItem
{
    int value = 0;
    std::string text;

    DECLARE_SERIALIZE_NO_PPTR(SubstanceEnumItem)
};

enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputModified = 0x2,
    kSubstanceInputCacheHint = 0x4,
    kSubstanceInputPushPending = 0x8,
    kSubstanceInputHasRange = 0x10
};

// The script-facing property kinds the player itself reads.
enum : int
{
    kSubstancePropertyEnum = 7,
    kSubstancePropertyTexture = 8
};

struct SubstanceInput
{
    std::string name; // unique within a material; lookups are exact
    std::string label;
    std::string group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;        // the kit's input kind
    uint32_t internalIndex = 0;      // index in the linked handle
    uint32_t internalIdentifier = 0; // identifier in the package
    uint32_t linkedIdentifier = 0;   // identifier in the linked graph; not stored
    std::vector<std::string> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputPushPending;
    std::set<uint32_t> alteredTexturesUID; // graph output identifiers this input changes

    DECLARE_SERIALIZE(SubstanceInput)
};

// Numeric components of a kit input kind; 0 for images, the other kinds and
// kinds past the last.
int SubstanceInputComponentCount(int internalType);
bool IsIntegerSubstanceInput(int internalType);

// Brings the value within the input's rules (enumeration items, integer
// rounding, range), in place. A NaN or infinite component takes the end of
// the range it points at (NaN the minimum), or without a range the input's
// current value; integers and their bounds saturate at the int32 range.
void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value);
// The load repair of a stored value: a NaN or infinite component as above,
// 0 without a range.
void RepairStoredSubstanceValue(SubstanceInput& input);

// The first input with exactly that name; null when none.
SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const std::string& name);
const SubstanceInput* FindSubstanceInput(const std::vector<SubstanceInput>& inputs, const std::string& name);

// Toward zero; outside the int32 range or NaN gives INT32_MIN.
int32_t TruncateSubstanceValue(float value);

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    // The stored order ends differently from the members: flags and the set
    // come before the enumeration items.
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // A loaded value is sent at the next generation; cache hints never survive.
    if constexpr (TransferFunction::IsReading())
    {
        flags = (flags & ~uint32_t(kSubstanceInputCacheHint | kSubstanceInputPushPending)) | kSubstanceInputPushPending;
        RepairStoredSubstanceValue(*this);
    }
}
