#pragma once
// The scanner's keywords, one hash table per scanner mode. Internal to the
// scanner.

#include "External/tessaline/Library/ShaderScanner.h"

#include <cstdint>

namespace Tessaline
{
struct ScannerKeyword
{
    const char* word;
    int16_t token;
    int16_t value;
    int8_t nextMode;     // a ShaderScannerMode, or -1 to leave the mode unchanged
    bool takesAlpha;     // a combiner source that has a two-word "... alpha" form
};

enum
{
    kLongestShaderKeyword = 24 // longer words are never keywords
};

enum : uint32_t
{
    kKeywordHashSeed = 2166136261u
};

// The keyword of the mode for a word already lowered to ASCII lower case, or
// null. hash is HashKeywordChar folded over the lowered word from kKeywordHashSeed.
const ScannerKeyword* FindScannerKeyword(ShaderScannerMode mode, const char* lowered, int length, uint32_t hash);

inline uint32_t HashKeywordChar(uint32_t hash, unsigned char loweredChar)
{
    return (hash ^ loweredChar) * 16777619u;
}
}
