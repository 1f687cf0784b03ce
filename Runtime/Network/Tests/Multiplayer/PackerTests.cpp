/*
 * Checks what BitstreamPacker puts on the wire and what it gives back, in plain mode and in delta
 * mode. Serialize both writes and reads, so the round trips make the same calls in the same order
 * on a writer and then on a reader over one stream. In delta mode the packer also takes the bytes
 * of a previous state and builds the next one; a value equal to its previous one costs a single
 * bit. The expected sizes are exact bit counts, so a change to the wire format shows up here.
 */
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/Transport/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One exchange: write in delta mode against a previous state, read it back.
struct Exchange
{
    RakNet::BitStream wire;
    std::vector<char> sent;
    std::vector<char> received;
};
} // namespace

TEST(BitstreamPacker, PlainModeRoundTripsEveryType)
{
    RakNet::BitStream wire;
    NetworkViewID id;
    id.SetAllocatedID(77);
    float f = -2.5f;
    bool b = true;
    uint32_t u = 0xDEADBEEF;
    int16_t s = -3;
    uint8_t c = 200;
    Vector3f v(1, 2, 3);
    Quaternionf q(0.1f, 0.2f, 0.3f, 0.9f);
    std::string text = "hello";
    char raw[3] = {'a', 'b', 'c'};
    {
        // Nothing in the calls names a value, so the reader below must repeat these types in
        // exactly this order.
        BitstreamPacker writer(wire, false);
        writer.Serialize(id);
        writer.Serialize(f, 0.1f);
        writer.Serialize(b);
        writer.Serialize(u);
        writer.Serialize(s);
        writer.Serialize(c);
        writer.Serialize(v, 0.1f);
        writer.Serialize(q, 0.1f);
        writer.Serialize(text);
        writer.Serialize(raw, 3);
        // Plain mode has no previous state to compare with, and the writer reports a change.
        EXPECT_TRUE(writer.HasChanged());
    }
    NetworkViewID id2;
    float f2 = 0;
    bool b2 = false;
    uint32_t u2 = 0;
    int16_t s2 = 0;
    uint8_t c2 = 0;
    Vector3f v2;
    Quaternionf q2;
    std::string text2;
    char raw2[3] = {};
    BitstreamPacker reader(wire, true);
    reader.Serialize(id2);
    reader.Serialize(f2, 0.1f);
    reader.Serialize(b2);
    reader.Serialize(u2);
    reader.Serialize(s2);
    reader.Serialize(c2);
    reader.Serialize(v2, 0.1f);
    reader.Serialize(q2, 0.1f);
    reader.Serialize(text2);
    reader.Serialize(raw2, 3);
    EXPECT_TRUE(reader.NoErrors());
    EXPECT_EQ(id, id2);
    // Exact equality despite the tolerance of 0.1: the tolerance does not round the value that
    // travels.
    EXPECT_EQ(f, f2);
    EXPECT_EQ(b, b2);
    EXPECT_EQ(u, u2);
    EXPECT_EQ(s, s2);
    EXPECT_EQ(c, c2);
    EXPECT_TRUE(v == v2);
    EXPECT_TRUE(q == q2);
    EXPECT_EQ(text, text2);
    EXPECT_EQ(0, std::memcmp(raw, raw2, 3));
    // Starts at 5 so that an untouched variable can be told from one set to zero: a failed plain
    // read must leave it alone and clear NoErrors.
    uint32_t past = 5;
    reader.Serialize(past);
    EXPECT_FALSE(reader.NoErrors()) << "reading past the end";
    EXPECT_EQ(5u, past);
}

// A float counts as unchanged only when it differs from the previous one by strictly less than
// maxDelta. With 1.0 before, 1.5 differs by 0.5, above 0.1, and is sent; 1.000005 differs by about
// 0.000005, below 0.00001, and is not.
TEST(BitstreamPacker, FloatToleranceIsStrict)
{
    struct Case
    {
        float previous;
        float value;
        float maxDelta;
        bool changed;
        // What the next state must hold after the write: the new value if it was sent, otherwise
        // the previous one.
        float stored;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, true, 1.0f},          // equal, but 0 is not above 0
        {1.0f, 1.000005f, 0.00001f, false, 1.0f}, // the previous value stays
        {1.0f, 1.5f, 0.1f, true, 1.5f},
        {1.0f, 1.0f, 0.00001f, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<char> previous(4);
        std::memcpy(previous.data(), &c.previous, 4);
        RakNet::BitStream wire;
        std::vector<char> next;
        BitstreamPacker writer(wire, &next, previous.data(), int(previous.size()), false);
        float value = c.value;
        writer.Serialize(value, c.maxDelta);
        EXPECT_EQ(c.changed, writer.HasChanged()) << c.value;
        // One bit says whether the value changed, and a changed float adds its 32 bits: 33 or 1.
        EXPECT_EQ(c.changed ? 33u : 1u, wire.GetNumberOfBitsUsed()) << c.value;
        float stored = 0;
        ASSERT_EQ(4u, next.size());
        std::memcpy(&stored, next.data(), 4);
        // Keeping the old value matches what the receiver has. Were the unsent value stored
        // instead, slow drift would never add up to a change and the two sides would move apart.
        EXPECT_EQ(c.stored, stored) << c.value;
    }
}

TEST(BitstreamPacker, DeltaExchangeAgainstAShortPreviousStateReadsZeros)
{
    // A first exchange: nothing before, so every non-zero value goes out.
    RakNet::BitStream wire;
    std::vector<char> sent;
    uint32_t zero = 0, seven = 7;
    float small = 0.000001f;
    {
        BitstreamPacker writer(wire, &sent, nullptr, 0, false);
        writer.Serialize(zero);
        writer.Serialize(seven);
        writer.Serialize(small, 0.00001f);
    }
    // With no previous state, values are compared with zero: the zero takes 1 bit, the seven 1 +
    // 32, and the small float 1, as 0.000001 is under its tolerance. That makes 35.
    EXPECT_EQ(1u + 33u + 1u, wire.GetNumberOfBitsUsed());
    // Unsent values take their place in the state too: three values of 4 bytes.
    EXPECT_EQ(12u, sent.size());
    std::vector<char> received;
    // Starting values of 99 prove that the reader writes the zeros rather than leaving the
    // variables alone.
    uint32_t a = 99, b = 99;
    float c = 99;
    BitstreamPacker reader(wire, &received, nullptr, 0, true);
    reader.Serialize(a);
    reader.Serialize(b);
    reader.Serialize(c, 0.00001f);
    EXPECT_TRUE(reader.NoErrors());
    EXPECT_EQ(0u, a);
    EXPECT_EQ(7u, b);
    // The reader gets 0, not 0.000001, and the writer kept 0 as well, which is why the states
    // below are equal.
    EXPECT_EQ(0.0f, c);
    EXPECT_EQ(sent, received) << "both sides keep the same state";
}

TEST(BitstreamPacker, UnchangedValuesCostOneBitEach)
{
    // The first writer only serves to build this state; its stream is thrown away.
    std::vector<char> state;
    {
        RakNet::BitStream wire;
        BitstreamPacker writer(wire, &state, nullptr, 0, false);
        uint32_t u = 5;
        std::string text = "name";
        Vector3f v(1, 2, 3);
        NetworkViewID id;
        id.SetSceneID(3);
        writer.Serialize(text);
        writer.Serialize(u);
        writer.Serialize(v, 0.001f);
        writer.Serialize(id);
    }
    RakNet::BitStream wire;
    std::vector<char> next;
    // The state is matched by position, so the calls must follow the order in which it was built.
    BitstreamPacker writer(wire, &next, state.data(), int(state.size()), false);
    uint32_t u = 5;
    std::string text = "name";
    Vector3f v(1, 2, 3);
    NetworkViewID id;
    id.SetSceneID(3);
    writer.Serialize(text);
    writer.Serialize(u);
    writer.Serialize(v, 0.001f);
    writer.Serialize(id);
    EXPECT_FALSE(writer.HasChanged());
    EXPECT_EQ(6u, wire.GetNumberOfBitsUsed()) << "one bit per value: string, int, three floats, view ID";
    EXPECT_EQ(state, next);
}

TEST(BitstreamPacker, ChangedStringThenIntCompareAgainstTheirOwnBytes)
{
    std::vector<char> state;
    {
        RakNet::BitStream wire;
        BitstreamPacker writer(wire, &state, nullptr, 0, false);
        std::string text = "ab";
        uint32_t u = 9;
        writer.Serialize(text);
        writer.Serialize(u);
    }
    RakNet::BitStream wire;
    std::vector<char> next;
    BitstreamPacker writer(wire, &next, state.data(), int(state.size()), false);
    // Longer than the stored "ab", so the int sits at different offsets in the old and the new
    // state. The packer must step over the old string by its old length; using the new length
    // would compare the int with the wrong bytes.
    std::string text = "longer text";
    uint32_t u = 9;
    writer.Serialize(text);
    // The cost of the string itself is left open; only the single bit that the int adds is
    // checked.
    const unsigned afterString = wire.GetNumberOfBitsUsed();
    writer.Serialize(u);
    EXPECT_EQ(afterString + 1, wire.GetNumberOfBitsUsed()) << "the int is unchanged";
    std::vector<char> received;
    // The reader needs the same previous state as the writer, because an unchanged int is taken
    // from there and not from the wire.
    BitstreamPacker reader(wire, &received, state.data(), int(state.size()), true);
    std::string text2;
    uint32_t u2 = 0;
    reader.Serialize(text2);
    reader.Serialize(u2);
    EXPECT_EQ("longer text", text2);
    EXPECT_EQ(9u, u2);
    EXPECT_EQ(next, received);
}

TEST(BitstreamPacker, DeltaReadsPastTheEndKeepThePreviousValues)
{
    std::vector<char> state(4);
    const uint32_t previous = 41;
    std::memcpy(state.data(), &previous, 4);
    RakNet::BitStream empty;
    std::vector<char> received;
    BitstreamPacker reader(empty, &received, state.data(), int(state.size()), true);
    uint32_t value = 0;
    reader.Serialize(value);
    // The caller's 0 is replaced by the 41 from the state, even though the read failed.
    EXPECT_EQ(41u, value);
    EXPECT_FALSE(reader.NoErrors());
    bool flag = true;
    reader.Serialize(flag);
    EXPECT_TRUE(flag) << "a bool keeps the caller's value";
    std::string text = "x";
    // A new packer, since the error flag of the first is already down and could not show whether a
    // string clears it.
    BitstreamPacker strings(empty, &received, nullptr, 0, true);
    strings.Serialize(text);
    EXPECT_TRUE(strings.NoErrors()) << "strings never clear the flag";
    EXPECT_EQ("", text) << "the previous (empty) string";
}

// A bool is sent as its own bit, without a separate changed bit. Two bools therefore cost 2 bits
// although one changed; with a changed bit in front it would be 1 + 2. The state covers just the
// first bool, and the second counts as changed because it is true.
TEST(BitstreamPacker, BooleansCarryTheValueItself)
{
    std::vector<char> state(1, 0);
    RakNet::BitStream wire;
    std::vector<char> next;
    BitstreamPacker writer(wire, &next, state.data(), 1, false);
    bool same = false;
    writer.Serialize(same);
    EXPECT_FALSE(writer.HasChanged());
    bool flipped = true;
    writer.Serialize(flipped);
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_EQ(2u, wire.GetNumberOfBitsUsed());
}

TEST(BitstreamPacker, ShortStringRoundTripsInPlainMode)
{
    RakNet::BitStream wire;
    std::string text = "hi";
    BitstreamPacker writer(wire, false);
    writer.Serialize(text);
    // Reading starts at the front of the stream just written, because a stream keeps separate read
    // and write positions.
    BitstreamPacker reader(wire, true);
    std::string back;
    reader.Serialize(back);
    EXPECT_EQ("hi", back);
}
