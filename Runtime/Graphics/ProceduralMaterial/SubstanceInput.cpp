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

namespace
{
// Toward zero, beyond the int32 range its nearest end; NaN gives ifNaN.
int32_t SaturateSubstanceValue(float value, int32_t ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// A component that is NaN or infinite: with a range, the end it points at
// (NaN the minimum); without one, or with unusable ends, the fallback.
float FiniteSubstanceComponent(float x, bool ranged, float minimum, float maximum, float fallback)
{
    if (std::isfinite(x))
        return x;
    if (ranged)
    {
        const float end = x > 0.0f ? maximum : minimum;
        if (std::isfinite(end))
            return end;
    }
    return std::isfinite(fallback) ? fallback : 0.0f;
}
} // namespace

void RepairStoredSubstanceValue(SubstanceInput& input)
{
    const bool ranged = (input.flags & kSubstanceInputHasRange) != 0;
    for (int i = 0; i < SubstanceInputComponentCount(input.internalType); ++i)
        input.value.scalar[i] = FiniteSubstanceComponent(input.value.scalar[i], ranged, input.minimum, input.maximum, 0.0f);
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
        // A non-finite component comes into range (NaN the minimum), or
        // without a range keeps the input's current value.
        x = FiniteSubstanceComponent(x, ranged, input.minimum, input.maximum, input.value.scalar[i]);
        if (integer)
        {
            // Saturated, value and bounds alike: a maximum of 3e9 truncated
            // to INT32_MIN turned every value into it.
            int32_t v = SaturateSubstanceValue(x + 0.5f, 0);
            if (ranged)
            {
                const int32_t low = SaturateSubstanceValue(input.minimum, INT32_MIN), high = SaturateSubstanceValue(input.maximum, INT32_MAX);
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
