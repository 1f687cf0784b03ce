/*
 * Checks how a gradient stores its keys and how it blends them. Keys enter through the setters or
 * through Transfer with a reading visitor; both routes must end with two to eight keys per list,
 * sorted by 16-bit time. Colour and alpha have separate times and counts but share the same 8-bit
 * key entries, so several tests change one and check the other. Evaluation is compared with a
 * floating point reference and with exact values, and the merged table is compared with Evaluate.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>
#include <map>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
typedef GradientNEW::ColorKey ColorKey;
typedef GradientNEW::AlphaKey AlphaKey;

// Independent evaluation in floating point: linear blend of the neighbouring
// keys, per channel, at the quantised time.
float ReferenceChannel(const std::vector<float>& times, const std::vector<float>& values, float t)
{
    // The two early returns clamp outside the key range and also guarantee that the search below
    // finds a later key before the end of the list.
    if (t <= times.front())
        return values.front();
    if (t >= times.back())
        return values.back();
    size_t i = 0;
    // Stops at the first interval whose end is not before t. Its start is then strictly before t,
    // so the divisor is positive even with equal times: for 0, 100, 100, 200 and t = 150 it picks
    // the last interval, and f is 0.5.
    while (times[i + 1] < t)
        ++i;
    const float f = (t - times[i]) / (times[i + 1] - times[i]);
    return values[i] + (values[i + 1] - values[i]) * f;
}

// A visitor that reads the fields from a table and records what it saw.
struct FieldReader
{
    std::vector<std::string> names;
    uint8_t numAlphaKeys = 0;
    bool aligned = false;
    bool IsReading() const { return true; }
    // Catches the fields without an overload of their own, such as the colours, and leaves their
    // values alone. Colours set on the gradient before Transfer therefore survive the read.
    template<class T> void Transfer(T&, const char* name, int metaFlags)
    {
        EXPECT_EQ(1, metaFlags) << name;
        names.push_back(name);
    }
    void Transfer(uint8_t& value, const char* name, int)
    {
        names.push_back(name);
        // The alpha count is overwritten on each read, while the colour count is replaced only
        // when the test asks for it.
        if (std::string(name) == "m_NumAlphaKeys")
            value = numAlphaKeys;
        if (std::string(name) == "m_NumColorKeys" && numColorKeys >= 0)
            value = uint8_t(numColorKeys);
    }
    void Transfer(uint16_t& value, const char* name, int metaFlags)
    {
        EXPECT_EQ(1, metaFlags) << name;
        names.push_back(name);
        // A time missing from the table keeps the value the gradient already had.
        std::map<std::string, uint16_t>::const_iterator stored = times.find(name);
        if (stored != times.end())
            value = stored->second;
    }
    int numColorKeys = -1; // left as it is when negative
    std::map<std::string, uint16_t> times;
    void Align() { aligned = true; }
};
}

TEST(Gradient, DefaultIsOpaqueWhite)
{
    GradientNEW g;
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(65535, g.GetColorTime(1));
    EXPECT_EQ(65535, g.GetAlphaTime(1));
    // Index 2 lies past the two keys in use but inside the storage, where the time is still zero.
    EXPECT_EQ(0, g.GetColorTime(2));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), g.Evaluate(0.3f));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), g.GetKey(5));
}

TEST(Gradient, SettingKeys)
{
    GradientNEW g;
    std::vector<ColorKey> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(ColorKey(ColorRGBAf(i / 10.0f, 0, 0), i / 10.0f));
    // Keys past the eighth are dropped, so the last one kept is the one with red 0.7.
    g.SetColorKeys(ten.data(), 10);
    EXPECT_EQ(8, g.GetNumColorKeys());
    EXPECT_EQ(uint8_t(0.7f * 255 + 0.5f), g.GetKey(7).r);

    // Channels and times are clamped to 0..1 and then rounded: 0.5 * 255 + 0.5 gives 128, and 0.5
    // * 65535 + 0.5 gives 32768.
    const ColorKey clamped[] = {ColorKey(ColorRGBAf(1.2f, -0.5f, 0.5f, 0.0f), 0.5f), ColorKey(ColorRGBAf(0, 0, 0), 2.0f)};
    g.SetColorKeys(clamped, 2);
    EXPECT_EQ(255, g.GetKey(0).r);
    EXPECT_EQ(0, g.GetKey(0).g);
    EXPECT_EQ(128, g.GetKey(0).b);
    EXPECT_EQ(32768, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));

    // Sorted by time; equal times keep their given order.
    const ColorKey unsorted[] = {ColorKey(ColorRGBAf(0.8f, 0, 0), 0.8f), ColorKey(ColorRGBAf(0.2f, 0, 0), 0.2f),
                                 ColorKey(ColorRGBAf(0.5f, 0, 0), 0.5f), ColorKey(ColorRGBAf(0.6f, 0, 0), 0.5f)};
    g.SetColorKeys(unsorted, 4);
    // The keys with red 0.5 and 0.6 share a time, so 128 before 153 shows that the sort is stable.
    const uint8_t expectedRed[] = {51, 128, 153, 204};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedRed[i], g.GetKey(i).r) << i;
}

TEST(Gradient, TooFewKeysAreRaisedToTwo)
{
    GradientNEW g;
    const ColorKey one[] = {ColorKey(ColorRGBAf(0, 0.5f, 1), 0.3f)};
    // A single key is spread over the whole range: its colour fills both entries, and its own time
    // of 0.3 gives way to 0 and 65535.
    g.SetColorKeys(one, 1);
    EXPECT_EQ(2, g.GetNumColorKeys());
    EXPECT_EQ(g.GetKey(0).g, g.GetKey(1).g);
    EXPECT_EQ(0, g.GetColorTime(0));
    EXPECT_EQ(65535, g.GetColorTime(1));

    g.GetKey(0).r = 17;
    g.SetColorKeys(nullptr, 0); // key 0 keeps its colour
    EXPECT_EQ(17, g.GetKey(1).r);

    const AlphaKey alpha[] = {AlphaKey(0.25f, 0.9f)};
    // Writes only the alpha of the shared entries: 0.25 * 255 + 0.5 is cut to 64, and the red
    // value set above must stay.
    g.SetAlphaKeys(alpha, 1);
    EXPECT_EQ(64, g.GetKey(0).a);
    EXPECT_EQ(64, g.GetKey(1).a);
    EXPECT_EQ(17, g.GetKey(1).r); // colour untouched
}

TEST(Gradient, EvaluateMatchesLinearBlend)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 50; ++n)
    {
        // The remainder and the quotient of n by 7 step through all 49 pairs of key counts from 2
        // to 8; the fiftieth round repeats the first pair.
        const int numColor = 2 + n % 7;
        const int numAlpha = 2 + (n / 7) % 7;
        std::vector<ColorKey> colorKeys;
        std::vector<AlphaKey> alphaKeys;
        for (int i = 0; i < numColor; ++i)
            colorKeys.push_back(ColorKey(ColorRGBAf(unit(engine), unit(engine), unit(engine)), unit(engine)));
        for (int i = 0; i < numAlpha; ++i)
            alphaKeys.push_back(AlphaKey(unit(engine), unit(engine)));
        GradientNEW g;
        g.SetKeys(colorKeys.data(), numColor, alphaKeys.data(), numAlpha);

        // Reference tables from the stored (quantised, sorted) keys.
        std::vector<float> ct, at, r, gg, b, a;
        for (int i = 0; i < g.GetNumColorKeys(); ++i)
        {
            ct.push_back(g.GetColorTime(i));
            r.push_back(g.GetKey(i).r);
            gg.push_back(g.GetKey(i).g);
            b.push_back(g.GetKey(i).b);
        }
        for (int i = 0; i < g.GetNumAlphaKeys(); ++i)
        {
            at.push_back(g.GetAlphaTime(i));
            a.push_back(g.GetKey(i).a);
        }
        for (int s = 0; s <= 100; ++s)
        {
            const float t = s / 100.0f;
            // Rounds t to the 16-bit grid of the stored times, so that only the error of the blend
            // itself is measured.
            const float t16 = std::floor(t * 65535.0f + 0.5f);
            const ColorRGBA32 c = g.Evaluate(t);
            // 8-bit weights: within two steps of the exact blend.
            EXPECT_NEAR(ReferenceChannel(ct, r, t16), c.r, 2.0f) << n << " t " << t;
            EXPECT_NEAR(ReferenceChannel(ct, gg, t16), c.g, 2.0f) << n << " t " << t;
            EXPECT_NEAR(ReferenceChannel(ct, b, t16), c.b, 2.0f) << n << " t " << t;
            EXPECT_NEAR(ReferenceChannel(at, a, t16), c.a, 2.0f) << n << " t " << t;
        }
        // Key times give the keys exactly.
        EXPECT_EQ(g.GetKey(0).r, g.Evaluate(g.GetColorTime(0) / 65535.0f).r);
        // A time past the end is clamped to the last colour key.
        EXPECT_EQ(g.GetKey(g.GetNumColorKeys() - 1).b, g.Evaluate(1.5f).b);
    }
}

TEST(Gradient, EvaluateExactValues)
{
    GradientNEW g;
    const ColorKey colors[] = {ColorKey(ColorRGBAf(0, 0, 0), 0), ColorKey(ColorRGBAf(1, 1, 1), 1)};
    // Alpha runs against the colour, so rising and falling blends are both covered.
    const AlphaKey alphas[] = {AlphaKey(1, 0), AlphaKey(0, 1)};
    g.SetKeys(colors, 2, alphas, 2);
    // f = ((32768 << 16) / 65535) >> 8 = 128: 0 + (255 * 128 >> 8) = 127 and
    // 255 + (-255 * 128 >> 8) = 127 (the shift rounds down).
    EXPECT_EQ(ColorRGBA32(127, 127, 127, 127), g.Evaluate(0.5f));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), g.Evaluate(-1.0f));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), g.Evaluate(1.0f));

    // Fewer than two colour keys: opaque white; fewer than two alpha keys: the
    // blended colour keeps its own alpha.
    g.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), g.Evaluate(0.5f));
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), g.GetConstantColor());
}

TEST(Gradient, OptimizedTable)
{
    GradientNEW g;
    const ColorKey colors[] = {ColorKey(ColorRGBAf(1, 0, 0), 0), ColorKey(ColorRGBAf(0, 0, 1), 1)};
    const AlphaKey alphas[] = {AlphaKey(1, 0), AlphaKey(0.5f, 0.5f), AlphaKey(0, 1)};
    // The colour times 0 and 65535 coincide with two of the three alpha times, so the merged table
    // has three entries, not five.
    g.SetKeys(colors, 2, alphas, 3);
    OptimizedGradient table;
    g.InitializeOptimized(table);
    ASSERT_EQ(3u, table.keyCount);
    EXPECT_EQ(0u, table.times[0]);
    EXPECT_EQ(32768u, table.times[1]);
    EXPECT_EQ(65535u, table.times[2]);
    // The steps are 32768 and 32767 units long and give the same table value. Entry 0 has no step
    // before it and is not checked.
    EXPECT_EQ(513u, table.rcpTimes[1]);
    EXPECT_EQ(513u, table.rcpTimes[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.Evaluate(table.times[i] / 65535.0f), table.colors[i]);

    // Many duplicates collapse to one entry each.
    const AlphaKey same[] = {AlphaKey(1, 0), AlphaKey(1, 0), AlphaKey(1, 1), AlphaKey(1, 1), AlphaKey(1, 0)};
    // The five alpha keys use only the times 0 and 1, which are also the times of the two colour
    // keys.
    g.SetAlphaKeys(same, 5);
    g.InitializeOptimized(table);
    ASSERT_EQ(2u, table.keyCount);
    EXPECT_EQ(0u, table.times[0]);
    EXPECT_EQ(65535u, table.times[1]);
}

TEST(Gradient, StoredFormReadValidates)
{
    GradientNEW g;
    FieldReader reader;
    reader.numAlphaKeys = 0;
    // The reader does not touch colours, so this alpha is what the repair of the zero count must
    // copy to key 1.
    g.GetKey(0).a = 99;
    g.Transfer(reader);
    // Eight colours, eight colour times, eight alpha times and two counts make 26; the indices
    // below pin their order.
    ASSERT_EQ(26u, reader.names.size());
    EXPECT_EQ("key0", reader.names[0]);
    EXPECT_EQ("key7", reader.names[7]);
    EXPECT_EQ("ctime0", reader.names[8]);
    EXPECT_EQ("atime7", reader.names[23]);
    EXPECT_EQ("m_NumColorKeys", reader.names[24]);
    EXPECT_EQ("m_NumAlphaKeys", reader.names[25]);
    EXPECT_TRUE(reader.aligned);
    EXPECT_EQ(2, g.GetNumAlphaKeys());
    EXPECT_EQ(99, g.GetKey(1).a);
    EXPECT_EQ(0, g.GetAlphaTime(0));
    EXPECT_EQ(65535, g.GetAlphaTime(1));

    // A count beyond the storage is cut to eight, so evaluation stays inside it.
    reader.numAlphaKeys = 200;
    g.Transfer(reader);
    EXPECT_EQ(8, g.GetNumAlphaKeys());
    g.Evaluate(0.7f);

    // Keys stored out of time order evaluate as the setters would sort them.
    GradientNEW unsorted;
    FieldReader keys;
    keys.numColorKeys = 3;
    keys.numAlphaKeys = 2;
    // Sorted, the colours run blue, red, green, and the alphas run 255 at time 0, then 0 at 60000.
    // The lists sort independently, so an alpha can part from the colour it was stored with.
    keys.times = {{"ctime0", 40000}, {"ctime1", 50000}, {"ctime2", 10000}, {"atime0", 60000}, {"atime1", 0}};
    unsorted.GetKey(0) = ColorRGBA32(255, 0, 0, 0);
    unsorted.GetKey(1) = ColorRGBA32(0, 255, 0, 255);
    unsorted.GetKey(2) = ColorRGBA32(0, 0, 255, 0);
    unsorted.Transfer(keys);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), unsorted.Evaluate(0.0f));
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 0), unsorted.Evaluate(1.0f));
    // 45000 is halfway between red at 40000 and green at 50000. Without the sort, blue could enter
    // the blend.
    const ColorRGBA32 between = unsorted.Evaluate(45000.0f / 65535.0f);
    EXPECT_EQ(0, between.b) << "between the red and the green key";
    EXPECT_NEAR(128, int(between.r), 1);
    EXPECT_NEAR(127, int(between.g), 1);
    // Reading reorders the stored keys themselves, not just the result of Evaluate.
    EXPECT_EQ(10000, unsorted.GetColorTime(0));
    EXPECT_EQ(0, unsorted.GetAlphaTime(0));
}

TEST(Gradient, ColorWordLayout)
{
    const ColorRGBA32 c(1, 2, 3, 4);
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(0x04030201u, c.GetUInt32());
    EXPECT_EQ(c, ColorRGBA32(0x04030201u));
    EXPECT_EQ(4u, sizeof(ColorRGBA32));
}
