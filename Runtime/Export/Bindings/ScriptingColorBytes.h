#pragma once
// A script's float colour packed into bytes the way text colours are stored:
// each channel clamped below at 0 (NaN counts as 0), above 1 taken as 255,
// else scaled by 255 and rounded half up.

#include "Runtime/Math/Color.h"

#include <cstdint>

inline uint8_t ScriptingColorChannelByte(float channel)
{
    if (!(channel > 0.0f))
        return 0;
    if (channel > 1.0f)
        return 255;
    return uint8_t(unsigned(channel * 255.0f + 0.5f) & 0xffu);
}

inline ColorRGBA32 ScriptingColorToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ScriptingColorChannelByte(color.r), ScriptingColorChannelByte(color.g), ScriptingColorChannelByte(color.b),
                       ScriptingColorChannelByte(color.a));
}

inline ColorRGBAf ScriptingColorFromBytes(ColorRGBA32 color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
