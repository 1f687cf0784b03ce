#pragma once
// The published MurmurHash3 variants. Non-cryptographic: for hash-table keys
// and change detection only. The 128-bit forms write four 32-bit or two
// 64-bit words to the output.
#include <cstdint>

void MurmurHash3_x86_32(const void* key, int length, uint32_t seed, void* out);
void MurmurHash3_x86_128(const void* key, int length, uint32_t seed, void* out);
void MurmurHash3_x64_128(const void* key, int length, uint32_t seed, void* out);
