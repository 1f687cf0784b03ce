#pragma once
// SpookyHash V2: a fast non-cryptographic hash with a 128-bit result and two
// 64-bit seeds, exactly as published (little-endian input words), one-shot
// or incremental. Messages under 192 bytes take the short path.

#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    // hash1 and hash2 carry the seeds in and the two halves of the result out.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    void Init(uint64_t seed1, uint64_t seed2);
    void Update(const void* message, size_t length);
    void Final(uint64_t* hash1, uint64_t* hash2);

    static void Mix(const uint64_t* data, uint64_t* s);

private:
    static constexpr size_t kNumVars = 12;
    static constexpr size_t kBlockSize = kNumVars * 8; // 96
    static constexpr size_t kBufSize = 2 * kBlockSize; // 192: the short-message limit

    uint64_t m_Data[2 * kNumVars];
    uint64_t m_State[kNumVars];
    size_t m_Length;
    uint8_t m_Remainder;
};
