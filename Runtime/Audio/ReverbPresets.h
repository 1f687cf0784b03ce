#pragma once
// The 27 reverb environments the reverb filter and the reverb zones share,
// indexed 0 to 26. Any other number (27 is the stored default, "user")
// selects no row: the component's own values apply.

#include "External/FMOD/FMODTypes.h"

constexpr int kReverbPresetCount = 27;
extern const FMOD_REVERB_PROPERTIES kReverbPresets[kReverbPresetCount];

// The row, or null outside 0 to 26.
const FMOD_REVERB_PROPERTIES* FindReverbPreset(int preset);
