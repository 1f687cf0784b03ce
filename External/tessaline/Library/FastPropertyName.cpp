/*
 * Maps shader property names to int indices and back. A name found in a builtin table gets its
 * table index combined with bits for its kind; other names take the next number from a counter.
 * One map, created on the first Init and shared by all look-ups, remembers each name until
 * CleanupFastPropertyNames drops it.
 */
#include "External/tessaline/Library/FastPropertyName.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"

#include <zlib.h>

#include <cstring>
#include <map>

namespace Tessaline
{
namespace
{
// Orders keys by text, not by address, so a caller's string finds the map's own copy.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int, CStringLess> FastPropertyMap;

// Made by the first Init, which may run from other files' static initialisers.
FastPropertyMap* gFastPropertyMap = nullptr;
// Cleanup does not reset this, so ordinary names registered afterwards get fresh numbers.
int gFastPropertyFreeIndex = 0;
}

void FastPropertyName::Init(const char* name)
{
    if (gFastPropertyMap == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        gFastPropertyMap = TOVIX_NEW(FastPropertyMap, kMemShader)();
    }

    FastPropertyMap::const_iterator found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
    {
        index = found->second;
        return;
    }

    // The first table that knows the name wins: vector, then matrix, then texture environment.
    int builtin;
    if (IsVectorBuiltinParam(name, &builtin))
        index = int(kFastPropertyBuiltinVectorMask | uint32_t(builtin));
    else if (IsMatrixBuiltinParam(name, &builtin))
        index = int(kFastPropertyBuiltinMatrixMask | uint32_t(builtin));
    else if (IsTexEnvBuiltinParam(name, &builtin))
        index = int(kFastPropertyBuiltinTexEnvMask | uint32_t(builtin));
    else
        index = gFastPropertyFreeIndex++;

    // The map keeps its own copy of the name; CleanupFastPropertyNames frees it.
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(TOVIX_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);
    gFastPropertyMap->insert(std::make_pair(copy, index));
}

// Guards the name tables in GetName; an ordinary index has no table and passes.
bool FastPropertyName::IsBuiltinInRange() const
{
    if (!IsBuiltin())
        return true;
    if (IsBuiltinTexEnv())
        return BuiltinIndex() < kShaderTexEnvCount;
    if (IsBuiltinMatrix())
        return BuiltinIndex() < kShaderMatCount;
    return BuiltinIndex() < kShaderVecCount;
}

const char* FastPropertyName::GetName() const
{
    // -1 has every bit set, so it is caught before its kind bits are read.
    if (index == -1 || !IsBuiltinInRange())
        return "<noninit>";
    const uint32_t kind = uint32_t(index) & kFastPropertyBuiltinKindMask;
    if (kind == kFastPropertyBuiltinTexEnvMask)
        return GetBuiltinTexEnvParamName(BuiltinIndex());
    if (kind == kFastPropertyBuiltinMatrixMask)
        return GetBuiltinMatrixParamName(BuiltinIndex());
    if (kind == kFastPropertyBuiltinVectorMask)
        return GetBuiltinVectorParamName(BuiltinIndex());

    if (gFastPropertyMap != nullptr)
    {
        // The map is sorted by name, so finding an index takes a linear scan. The returned pointer
        // is the map's copy and dies with the cleanup.
        for (FastPropertyMap::const_iterator it = gFastPropertyMap->begin(); it != gFastPropertyMap->end(); ++it)
            if (it->second == index)
                return it->first;
    }
    return "<noninit>";
}

// Finds only names that Init has already registered; with no match the index stays -1.
void FastPropertyName::InitBy28BitHash(uint32_t hash)
{
    index = -1;
    if (gFastPropertyMap == nullptr)
        return;
    // The last match in name order wins.
    for (FastPropertyMap::const_iterator it = gFastPropertyMap->begin(); it != gFastPropertyMap->end(); ++it)
        if (GenerateFastPropertyName28BitHash(it->first) == hash)
            index = it->second;
}

uint32_t GenerateFastPropertyName28BitHash(const char* name)
{
    // Keeps the low 28 bits of the CRC-32: "123456789" gives 0xCBF43926, hence 0x0BF43926.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)));
    return uint32_t(crc) & 0x0FFFFFFFu;
}

void CleanupFastPropertyNames()
{
    if (gFastPropertyMap != nullptr)
    {
        // The keys are freed while the map can still list them. Stepping the iterator compares no
        // keys, so the freed text is not read.
        for (FastPropertyMap::iterator it = gFastPropertyMap->begin(); it != gFastPropertyMap->end(); ++it)
            TOVIX_FREE(kMemShader, const_cast<char*>(it->first));
        TOVIX_DELETE(gFastPropertyMap, kMemShader);
        // Null makes the next Init set up the builtin names and a new map.
        gFastPropertyMap = nullptr;
    }
    CleanupBuiltinShaderParamNames();
}
}
