#pragma once
// The kit's text for each result: 96 texts, codes 0 to 95.

#include "External/FMOD/FMODTypes.h"

// "Unknown error." for codes outside the table.
const char* FMOD_ErrorString(FMOD_RESULT result);
