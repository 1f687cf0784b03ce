#pragma once
// The flex-generated reference scanner of the shader scanner benchmark.

#include <cstddef>

struct FlexReferenceState
{
    int depth = 0;
    int line = 1;
    float number = 0;
};

// Scans the text to its end; the number of tokens.
int FlexScanAll(const char* text, size_t length, FlexReferenceState& state);
