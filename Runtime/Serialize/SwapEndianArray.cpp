/*
 * Reverses the bytes of 2-, 4- or 8-byte values in place, in stages of falling width.
 * SwapEndianBlock picks the instantiation for the value size; Swap then runs 32-byte shuffles
 * where the processor has AVX2, 16-byte steps after that, and a scalar loop for the tail. The
 * stages hand on a byte offset, so one starts where the one before stopped. 32 and 16 are
 * multiples of the value sizes, so no value is split between stages.
 */
#include "Runtime/Serialize/SwapEndianArray.h"

#include "Runtime/Serialize/SwapEndianBytes.h"

#include <cstdint>
#include <immintrin.h>

namespace
{
// The byte order within each 16-byte lane that reverses values of kSize bytes.
template<std::size_t kSize>
__m128i ReverseOrder()
{
    // For kSize 4, i = 5 gives 4 + (3 - 1) = 6, so the order begins 3 2 1 0 7 6 5 4. The aligned
    // load below needs the alignas.
    alignas(16) std::uint8_t order[16];
    for (std::size_t i = 0; i < 16; ++i)
        order[i] = std::uint8_t(i - i % kSize + (kSize - 1 - i % kSize));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(order));
}

// One byte shuffle per 32 bytes where the processor has it; returns the bytes done.
template<std::size_t kSize>
[[gnu::target("avx2")]] std::size_t SwapAvx2(char* bytes, std::size_t byteCount)
{
    // The 256-bit shuffle picks bytes within its own 128-bit lane, so both lanes get the same
    // order.
    const __m256i shuffle = _mm256_broadcastsi128_si256(ReverseOrder<kSize>());
    const std::size_t blocks = byteCount / 32;
    for (std::size_t i = 0; i < blocks; ++i)
    {
        __m256i* at = reinterpret_cast<__m256i*>(bytes + 32 * i);
        _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), shuffle));
    }
    return blocks * 32;
}

bool HasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

template<class Word>
void SwapScalar(char* bytes, std::size_t from, std::size_t byteCount)
{
    for (std::size_t at = from; at + sizeof(Word) <= byteCount; at += sizeof(Word))
    {
        Word value;
        std::memcpy(&value, bytes + at, sizeof(Word));
        SwapEndianBytes(value);
        std::memcpy(bytes + at, &value, sizeof(Word));
    }
}

template<std::size_t kSize, class Word>
void Swap(char* bytes, std::size_t byteCount)
{
    // 60 bytes of 4-byte values with AVX2: 32 here, 16 in the loop, the last 12 as three scalar
    // values.
    std::size_t done = HasAvx2() ? SwapAvx2<kSize>(bytes, byteCount) : 0;
    for (; done + 16 <= byteCount; done += 16)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
        // The two bytes of every 16-bit word exchanged, then the words of each value reversed.
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        // 0xB1 swaps neighbouring words and 0x1B reverses the four words of a half; 2-byte values
        // are already done.
        if constexpr (kSize == 4)
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1);
        else if constexpr (kSize == 8)
            v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + done), v);
    }
    SwapScalar<Word>(bytes, done, byteCount);
}
} // namespace

void SwapEndianBlock(void* values, std::size_t count, std::size_t valueSize)
{
    char* bytes = static_cast<char*>(values);
    switch (valueSize)
    {
    case 2: Swap<2, std::uint16_t>(bytes, count * 2); break;
    case 4: Swap<4, std::uint32_t>(bytes, count * 4); break;
    case 8: Swap<8, std::uint64_t>(bytes, count * 8); break;
    default: break;
    }
}
