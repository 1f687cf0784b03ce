// The xorshift generator against a reference computed with Python's integers.

#include "Runtime/Math/Rand.h"
#include "Tests/Support/PythonScript.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <vector>

namespace
{
// For each seed: the four words after seeding, then eight outputs.
const char* const kReferenceScript = R"(
M = 0xFFFFFFFF
for seed in (0, 1, 4919, 0x80000000, 0xFFFFFFFF, 123456789):
    x = seed
    y = (1812433253 * x + 1) & M
    z = (1812433253 * y + 1) & M
    w = (1812433253 * z + 1) & M
    row = [x, y, z, w]
    for _ in range(8):
        t = (x ^ (x << 11)) & M
        x, y, z = y, z, w
        w = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
        row.append(w)
    print(seed, ' '.join(str(v) for v in row))
)";
}

// Compares seeding and output with values worked out in unlimited integers and masked to 32 bits.
// It needs a working python3: without script output the test fails and is not skipped.
TEST(Rand, MatchesTheReferenceSequence)
{
    const Rand zero(0);
    // Checks the seeding without the script. Each word is the previous one times 1812433253 plus
    // 1, so seed 0 gives 1 and then 1812433254 = 0x6C078966.
    EXPECT_EQ(zero.x, 0u);
    EXPECT_EQ(zero.y, 1u);
    EXPECT_EQ(zero.z, 0x6C078966u);
    EXPECT_EQ(zero.w, 0x714ACB3Fu);

    const std::string output = RunPythonScript(kReferenceScript);
    ASSERT_FALSE(output.empty()) << "python3 could not compute the reference";
    std::istringstream lines(output);
    int rows = 0;
    for (std::string line; std::getline(lines, line); ++rows)
    {
        std::istringstream in(line);
        uint32_t seed;
        in >> seed;
        std::vector<uint32_t> expected;
        for (uint32_t v; in >> v;)
            expected.push_back(v);
        // Four state words and eight outputs follow the seed on each line.
        ASSERT_EQ(expected.size(), 12u);
        Rand r(seed);
        EXPECT_EQ(r.GetSeed(), seed);
        // The state has to be compared before the first Get, which moves it on.
        EXPECT_EQ((std::vector<uint32_t>{r.x, r.y, r.z, r.w}), std::vector<uint32_t>(expected.begin(), expected.begin() + 4)) << seed;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(r.Get(), expected[4 + i]) << "seed " << seed << " output " << i;
    }
    // One row per seed in the script, so output cut short does not pass.
    EXPECT_EQ(rows, 6);
}

TEST(Rand, FloatsCoverBothEnds)
{
    // The divisor is 2^23 - 1, not 2^23, so 1 maps to just above 2^-23 and 0x7FFFFF to exactly 1.
    EXPECT_EQ(std::bit_cast<uint32_t>(Rand::GetFloatFromInt(1)), 0x34000001u);
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFFu), 1.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFF800000u), 0.0f); // only the low 23 bits count
    // The byte comes from bits 15 to 22; the 15 bits below have no effect.
    EXPECT_EQ(Rand::GetByteFromInt(0x007F8000u), 255);
    EXPECT_EQ(Rand::GetByteFromInt(0x00007FFFu), 0);

    // Seed 7597963's first output has all 23 low bits set.
    Rand one(7597963);
    EXPECT_EQ(one.GetFloat(), 1.0f);
    // Each check needs a new generator, because the chosen seeds reach the extreme value on their
    // first draw.
    Rand signedOne(7597963);
    EXPECT_EQ(signedOne.GetSignedFloat(), 1.0f);
    // This seed's first draw is 0, which the signed form maps to -1.
    Rand zero(3351175);
    EXPECT_EQ(zero.GetSignedFloat(), -1.0f);
    Rand below(7597963);
    EXPECT_LT(below.GetFloatBelowOne(), 1.0f);

    // RandomInRange gives hi for a draw of 0 and lo for a draw of 1.
    Rand lo(7597963), hi(3351175);
    EXPECT_EQ(lo.RandomInRange(-2.0f, 5.0f), -2.0f);
    EXPECT_EQ(hi.RandomInRange(-2.0f, 5.0f), 5.0f);

    Rand r(99);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

// Per-item values are the first draws of a generator seeded with seed + offset,
// wrapping modulo 2^32.
TEST(Rand, PerItemValuesWrapTheSeed)
{
    const uint32_t seed = 0xFFFFFFF0u;
    const uint32_t offset = 0x96AA4DE3u;
    Rand r(seed + offset);
    // The sum is 0x196AA4DD3, and dropping the carry leaves 0x96AA4DD3.
    EXPECT_EQ(r.GetSeed(), 0x96AA4DD3u);
    const float first = r.GetFloat();
    const float second = r.GetFloat();
    const float third = r.GetFloat();
    EXPECT_EQ(GenerateRandom(seed, offset), first);
    float three[3];
    GenerateRandom3(three, seed, offset);
    EXPECT_EQ(three[0], first);
    EXPECT_EQ(three[1], second);
    EXPECT_EQ(three[2], third);
    // r is already three draws ahead, so the byte is checked against a fresh generator's first
    // draw.
    Rand b(seed + offset);
    EXPECT_EQ(GenerateRandomByte(seed, offset), uint8_t((b.Get() >> 15) & 0xFF));
}
