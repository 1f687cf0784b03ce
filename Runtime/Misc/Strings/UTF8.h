#pragma once
// Conversion between UTF-8 byte strings and UTF-16 code-unit strings.
//
// The pointer-pair forms convert as far as they can and leave both pointers
// after the last fully converted character, so a caller can resume or report
// where the text stopped. The convenience forms size their output for the
// worst case and convert leniently.

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"

typedef uint8_t UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

typedef std::vector<UTF16, stl_allocator<UTF16, kMemUTF16StringId>> UTF16Array;

enum ConversionResult
{
    conversionOK = 0,     // all of the source converted
    sourceExhausted = 1,  // the source ends inside a multi-byte sequence
    targetExhausted = 2,  // no room in the target for the next character
    sourceIllegal = 3     // the source holds an illegal sequence
};

// Strict refuses encoded or unpaired surrogates; any other value is lenient
// and writes them as U+FFFD (UTF-8 to UTF-16) or as their own values
// (UTF-16 to UTF-8). Illegal UTF-8 byte sequences are refused in both modes.
enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion
};

// Never reads at or past sourceEnd and never writes at or past targetEnd.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);

// `utf16` must have room for byteCount units. False (and a count of 0) for an
// illegal sequence; a sequence cut off by the end of the input is dropped.
bool ConvertUTF8toUTF16(const char* utf8, int byteCount, UTF16* utf16, int& outUnitCount);
bool ConvertUTF8toUTF16(const std::string& utf8, UTF16Array& utf16);

// `utf8` must have room for 4 * unitCount bytes; it is not terminated.
bool ConvertUTF16toUTF8(const UTF16* utf16, int unitCount, char* utf8, int& outByteCount);
bool ConvertUTF16toUTF8(const UTF16Array& utf16, std::string& utf8);
// A lone surrogate unit is written as its own value.
bool ConvertUTF16toUTF8(UTF16 unit, std::string& utf8);
