#pragma once
// Interned shader property names.
//
// Every property a shader reads (a material colour, a texture slot, a built-in
// such as "_Time") is named by one 32-bit id so that sheets, program parameters
// and materials compare names as integers:
//   -1                      no name
//   0 .. 0x3FFFFFFF         ordinary names, numbered in order of first interning
//   0x40000000 | i          built-in vector i
//   0x80000000 | i          built-in matrix i
//   0xC0000000 | i          built-in texture i
// The top two bits tag the built-in kind; the low 30 bits index its table
// (Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h). Ids live for the
// process; nothing locks, so intern from one thread at a time.

#include <cstdint>

namespace Tessaline
{
enum
{
    kFastPropertyBuiltinVectorMask = 0x40000000,
    kFastPropertyBuiltinMatrixMask = 0x80000000u,
    kFastPropertyBuiltinTexEnvMask = 0xC0000000u,
    kFastPropertyBuiltinKindMask = 0xC0000000u,
    kFastPropertyIndexMask = 0x3FFFFFFF
};

struct FastPropertyName
{
    int index;

    FastPropertyName() : index(-1) {}

    void Init(const char* name);
    // Finds an already interned name by its 28-bit hash; -1 when none matches.
    void InitBy28BitHash(uint32_t hash);
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    // Any of the three built-in kinds.
    bool IsBuiltin() const { return index != -1 && (uint32_t(index) & kFastPropertyBuiltinKindMask) != 0; }
    bool IsBuiltinVector() const { return (uint32_t(index) & kFastPropertyBuiltinKindMask) == kFastPropertyBuiltinVectorMask; }
    bool IsBuiltinMatrix() const { return (uint32_t(index) & kFastPropertyBuiltinKindMask) == kFastPropertyBuiltinMatrixMask; }
    bool IsBuiltinTexEnv() const { return index != -1 && (uint32_t(index) & kFastPropertyBuiltinKindMask) == kFastPropertyBuiltinTexEnvMask; }
    int BuiltinIndex() const { return index & kFastPropertyIndexMask; }
    // False for a built-in id past the end of its kind's table: such an id
    // (made up by a script, never interned) must not index the values.
    bool IsBuiltinInRange() const;

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    bool operator<(const FastPropertyName& o) const { return index < o.index; }
};

// CRC-32 (zlib's) of the text without its terminator, masked to 28 bits.
// Stable across runs: compiled data stores it.
uint32_t GenerateFastPropertyName28BitHash(const char* name);

// The id of a text, interned now. Callers look names up per use rather than
// keeping ids in statics: after a clean-up the same text gets another id.
inline FastPropertyName MakeFastPropertyName(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name;
}

// Frees every interned text and the built-in name look-ups. The counter of
// ordinary ids is not reset.
void CleanupFastPropertyNames();
}
