// The block swap against the value-at-a-time swap: whole sixteen-byte blocks
// and the values left after them.
#include "Runtime/Serialize/SwapEndianArray.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
template<class T>
void ExpectSameAsOneByOne()
{
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), 16 / sizeof(T), 16 / sizeof(T) + 1, std::size_t(37)})
    {
        std::vector<T> values(count);
        std::vector<std::uint8_t> bytes(count * sizeof(T));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        if (count == 0)
        {
            // An empty array may have no storage at all: the swap must accept that.
            SwapEndianBytesArray(values.data(), values.size());
            continue;
        }
        std::memcpy(values.data(), bytes.data(), bytes.size());
        std::vector<T> expected = values;
        for (T& value : expected)
            SwapEndianBytes(value);
        SwapEndianBytesArray(values.data(), values.size());
        EXPECT_EQ(0, std::memcmp(expected.data(), values.data(), bytes.size())) << sizeof(T) << "-byte values, count " << count;
    }
}
} // namespace

TEST(SwapEndianBytesArray, MatchesTheSwapOfEachValue)
{
    ExpectSameAsOneByOne<std::uint16_t>();
    ExpectSameAsOneByOne<float>();
    ExpectSameAsOneByOne<double>();
    ExpectSameAsOneByOne<std::uint8_t>();
}
