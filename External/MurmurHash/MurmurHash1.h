#pragma once
// The published MurmurHash1 (32-bit). Non-cryptographic: for hash-table keys
// and change detection only, never for anything stored in files.
#include <cstdint>

uint32_t MurmurHash1(const void* key, int length, uint32_t seed);
uint32_t MurmurHash1Aligned(const void* key, int length, uint32_t seed);
