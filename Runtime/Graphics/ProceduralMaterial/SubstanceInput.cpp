#include "Runtime/Graphics/ProceduralMaterial/SubstanceInput.h"

#include <cmath>

namespace
{
const int kComponentCounts[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
} // namespace

int SubstanceInputComponentCount(int internalType)
{
    if (internalType < 0 || internalType > 10)
        return 0;
    return kComponentCounts[internalType] < 0 ? 0 : kComponentCounts[internalType];
}

bool IsIntegerSubstanceInput(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

int32_t TruncateSubstanceValue(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return int32_t(value);
}

void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value)
{
    if (input.type == kSubstancePropertyEnum && !input.enumValues.empty())
    {
        const int32_t chosen = TruncateSubstanceValue(value.scalar[0]);
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == chosen)
                return;
        value.scalar[0] = float(input.enumValues.front().value);
        return;
    }
    const int count = SubstanceInputComponentCount(input.internalType);
    const bool integer = IsIntegerSubstanceInput(input.internalType);
    const bool ranged = (input.flags & kSubstanceInputHasRange) != 0;
    for (int i = 0; i < count; ++i)
    {
        float& x = value.scalar[i];
        if (integer)
        {
            int32_t v = TruncateSubstanceValue(x + 0.5f);
            if (ranged)
            {
                const int32_t low = TruncateSubstanceValue(input.minimum), high = TruncateSubstanceValue(input.maximum);
                v = v < low ? low : (v < high ? v : high);
            }
            x = float(v);
        }
        else if (ranged)
        {
            if (input.minimum > x)
                x = input.minimum;
            else if (input.maximum < x)
                x = input.maximum;
        }
    }
}

SubstanceInput* FindSubstanceInput(std::vector<SubstanceInput>& inputs, const std::string& name)
{
    for (SubstanceInput& input : inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

const SubstanceInput* FindSubstanceInput(const std::vector<SubstanceInput>& inputs, const std::string& name)
{
    return FindSubstanceInput(const_cast<std::vector<SubstanceInput>&>(inputs), name);
}
