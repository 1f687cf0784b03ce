#pragma once
// The colour space the engine renders in. Rendering treats exactly
// kLinearColorSpace as linear (sRGB reads and writes, colours linearised first).

enum ColorSpace
{
    kUninitializedColorSpace = -1, // no player settings to ask yet
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// The player settings' validated colour space (gamma when the device lacks sRGB
// textures or frame buffers); kUninitializedColorSpace while there are none.
ColorSpace GetActiveColorSpace();

// The math library sits below the settings: the layer that owns the player
// settings installs this query once they exist (null removes it). The function
// returns the validated colour space, or -1 when no player settings exist.
typedef int (*ActiveColorSpaceQuery)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
