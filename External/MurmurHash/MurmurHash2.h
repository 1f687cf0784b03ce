#pragma once
// The published MurmurHash2 family. Non-cryptographic: for hash-table keys and
// change detection only, never for anything stored in files. Words are read
// little-endian; the results are those of the published algorithms.
#include <cstdint>

uint32_t MurmurHash2(const void* key, int length, uint32_t seed);
uint32_t MurmurHash2A(const void* key, int length, uint32_t seed);
uint32_t MurmurHashNeutral2(const void* key, int length, uint32_t seed);
uint32_t MurmurHashAligned2(const void* key, int length, uint32_t seed);
uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);
uint64_t MurmurHash64B(const void* key, int length, uint64_t seed);
