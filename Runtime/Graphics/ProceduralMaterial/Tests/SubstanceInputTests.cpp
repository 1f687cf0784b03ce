// Inputs: the range rules, what a read does to the flags, the stored order
// and the lookup by exact name.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// One row of the clamp table: an input's kind and flags, its enumeration items, and the four
// components before and after the clamp. The range itself is not part of a row, because the test
// gives every input the same 0 to 10; a row only chooses through 0x10 in its flags whether that
// range counts.
struct ClampRow
{
    const char* what;
    int type;
    int internalType;
    uint32_t flags;
    std::vector<int> items;
    float before[4];
    float after[4];
};
} // namespace

TEST(SubstanceInput, ValuesAreBroughtWithinTheInputsRules)
{
    // The integer results match adding a half and cutting toward zero: 2.5 becomes 3, 2.4 becomes
    // 2, and -2.6 becomes -2.1 and then -2. Rounding does not lift a value past the range, so 10.6
    // ends at 10 and not 11. An enumeration is only compared as an integer: 2.9 matches item 2 and
    // stays 2.9, while 3 matches nothing and becomes 1, the first item, although 2 is nearer.
    const ClampRow rows[] = {
        {"enumeration item matched after truncation", 7, 4, 0, {1, 2, 5}, {2.9f, 8, 8, 8}, {2.9f, 8, 8, 8}},
        {"enumeration value not an item", 7, 4, 0, {1, 2, 5}, {3, 0, 0, 0}, {1, 0, 0, 0}},
        {"enumeration with no items is a number", 7, 4, 0, {}, {2.5f, 0, 0, 0}, {3, 0, 0, 0}},
        {"integer without a range rounds half up", 1, 8, 0, {}, {2.5f, 2.4f, 9.9f, 9.9f}, {3, 2, 9.9f, 9.9f}},
        {"negative integer rounds toward zero", 1, 4, 0, {}, {-2.6f, 0, 0, 0}, {-2, 0, 0, 0}},
        {"integer range 0-10", 1, 8, 0x10, {}, {10.6f, -0.7f, 0, 0}, {10, 0, 0, 0}},
        {"float range keeps its bounds", 1, 2, 0x10, {}, {0, 10, 11, 0}, {0, 10, 10, 0}},
        {"float below the range", 1, 0, 0x10, {}, {-1, 50, 0, 0}, {0, 50, 0, 0}},
        {"float without a range untouched", 1, 1, 0, {}, {-5, 50, 0, 0}, {-5, 50, 0, 0}},
        {"image untouched", 8, 5, 0x10, {}, {20, -3, 0.5f, 0}, {20, -3, 0.5f, 0}},
        {"other kind untouched", 1, 6, 0x10, {}, {20, -3, 0.5f, 0}, {20, -3, 0.5f, 0}},
        {"unknown kind untouched", 1, 11, 0x10, {}, {20, -3, 0.5f, 0}, {20, -3, 0.5f, 0}},
    };
    for (const ClampRow& row : rows)
    {
        SubstanceInput input;
        input.type = row.type;
        input.internalType = row.internalType;
        input.flags = row.flags;
        // Set for the rows without 0x10 too, which shows that bounds alone do nothing: with flags
        // 0 the float -5 stays -5.
        input.minimum = 0;
        input.maximum = 10;
        for (int item : row.items)
            input.enumValues.push_back({item, "item"});
        SubstanceValue value;
        std::copy(row.before, row.before + 4, value.scalar);
        ClampSubstanceInputValues(input, value);
        // All four components are compared, also those the input's kind does not use. These must
        // come through unchanged, such as the 50 beside a clamped -1 or the 9.9 after two rounded
        // integers.
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(row.after[c], value.scalar[c]) << row.what << ", component " << c;
    }
}

// A NaN or infinite component never reaches an input: with a range it takes
// the end it points at (NaN the minimum), without one the input's current
// value. Integer bounds beyond int32 saturate instead of turning every value
// into -2147483648.
TEST(SubstanceInput, NonFiniteAndOutOfInt32ValuesComeIntoRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        int internalType;
        bool ranged;
        float minimum, maximum;
        float set[4];
        float want[4];
    };
    // In the 5e9 row the limit that counts is the largest int32, not the maximum of 3e9. A float
    // cannot hold 2147483647 exactly, so the expected constant is really 2147483648, and the exact
    // comparison below works on that rounded value.
    const Row rows[] = {
        {"tint control", 3, false, 0, 0, {0.25f, 0.5f, 0, 1}, {0.25f, 0.5f, 0, 1}},
        {"tint NaN", 3, false, 0, 0, {nan, 0.5f, 0, 1}, {0.75f, 0.5f, 0, 1}},
        {"tint +inf", 3, false, 0, 0, {inf, 0.5f, 0, 1}, {0.75f, 0.5f, 0, 1}},
        {"tint -inf", 3, false, 0, 0, {-inf, 0.5f, 0, 1}, {0.75f, 0.5f, 0, 1}},
        {"ranged NaN", 0, true, 0, 1, {nan, 0, 0, 0}, {0, 0, 0, 0}},
        {"ranged +inf", 0, true, 0, 1, {inf, 0, 0, 0}, {1, 0, 0, 0}},
        {"ranged -inf", 0, true, 0, 1, {-inf, 0, 0, 0}, {0, 0, 0, 0}},
        {"integer range 0..3e9: 7", 4, true, 0, 3e9f, {7, 0, 0, 0}, {7, 0, 0, 0}},
        {"integer range 0..3e9: 0", 4, true, 0, 3e9f, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"integer range 0..3e9: 100", 4, true, 0, 3e9f, {100, 0, 0, 0}, {100, 0, 0, 0}},
        {"integer range 0..3e9: 5e9", 4, true, 0, 3e9f, {5e9f, 0, 0, 0}, {2147483647.0f, 0, 0, 0}},
        {"integer with the default range", 4, true, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), {7, 0, 0, 0},
         {7, 0, 0, 0}},
        {"integer NaN without a range", 8, false, 0, 0, {nan, 3, 0, 0}, {1, 3, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SubstanceInput input;
        input.internalType = row.internalType;
        input.flags = row.ranged ? uint32_t(kSubstanceInputHasRange) : 0u;
        input.minimum = row.minimum;
        input.maximum = row.maximum;
        // The tint rows use 0.75 because it appears nowhere in what they set, so finding it
        // afterwards proves that it came from the input. In the ranged NaN row the current value 1
        // differs from the expected minimum 0 for the same reason.
        input.value.scalar[0] = row.internalType == 3 ? 0.75f : 1.0f; // the current value
        SubstanceValue value;
        std::copy(row.set, row.set + 4, value.scalar);
        ClampSubstanceInputValues(input, value);
        // EXPECT_EQ also catches a NaN left behind, since NaN compares unequal to everything.
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(row.want[c], value.scalar[c]) << row.what << ", component " << c;
    }

    // A stored NaN or infinity is repaired as it is read: the range's end, or 0.
    SubstanceInput stored = MakeInput("tint", 3, 103, nan, inf, 0.5f, 1);
    SubstanceInput read;
    ReadStreamed(read, WriteStreamed(stored));
    EXPECT_EQ(0.0f, read.value.scalar[0]);
    EXPECT_EQ(0.0f, read.value.scalar[1]);
    EXPECT_EQ(0.5f, read.value.scalar[2]);
    // The same stored NaN and infinity now have a range to fall back on, so they become -2 and 2
    // where the first read gave 0 for both. The second read goes into the same object, replacing
    // those zeros.
    stored.flags = kSubstanceInputHasRange;
    stored.minimum = -2;
    stored.maximum = 2;
    ReadStreamed(read, WriteStreamed(stored));
    EXPECT_EQ(-2.0f, read.value.scalar[0]);
    EXPECT_EQ(2.0f, read.value.scalar[1]);
}

TEST(SubstanceInput, ANewInputHasItsDefaults)
{
    // The bounds of a new input span all finite floats, and its flags lack the range bit 0x10, so
    // it starts without a limit. The 0x8 is the same bit that a read sets.
    const SubstanceInput input;
    EXPECT_EQ(1, input.type);
    EXPECT_EQ(0x8u, input.flags);
    EXPECT_EQ(-std::numeric_limits<float>::max(), input.minimum);
    EXPECT_EQ(std::numeric_limits<float>::max(), input.maximum);
    EXPECT_EQ(0, input.value.texture.GetInstanceID());
}

TEST(SubstanceInput, StoredInItsOwnOrderAndReadWithThePushPending)
{
    SubstanceInput input = MakeInput("tint", 3, 103, 0.5f, 0.25f, 1, 1);
    input.label = "Tint";
    input.componentLabels = {"r", "g", "b", "a"};
    input.alteredTexturesUID = {205, 201};
    input.enumValues = {{4, "four"}};
    // Given a value here only to show that it is lost: it is missing from the field list below and
    // comes back as 0.
    input.linkedIdentifier = 999;

    TypeTree tree;
    GenerateTypeTreeOf(input, tree, 0);
    EXPECT_EQ("SubstanceInput", tree.m_Type);
    // The list is compared whole and in order, so a field that is added, dropped or moved in the
    // stored layout fails here.
    EXPECT_EQ((std::vector<std::string>{"name", "label", "group", "type", "value", "internalType", "internalIndex",
                                        "internalIdentifier", "componentLabels", "minimum", "maximum", "step", "flags",
                                        "alteredTexturesUID", "enumValues"}),
              FieldNames(tree));
    EXPECT_EQ((std::vector<std::string>{"scalar[0]", "scalar[1]", "scalar[2]", "scalar[3]", "texture"}),
              FieldNames(ChildNamed(tree, "value")));
    EXPECT_EQ("PPtr<Texture2D>", ChildNamed(ChildNamed(tree, "value"), "texture").m_Type);

    // A read clears 0x4, sets 0x8 and keeps the other bits: 0x14 comes back as 0x18, 0x8 stays
    // 0x8, 0x0 becomes 0x8 and 0x7 becomes 0xB.
    for (uint32_t stored : {0x14u, 0x8u, 0x0u, 0x7u})
    {
        input.flags = stored;
        const Bytes bytes = WriteStreamed(input);
        SubstanceInput read;
        // A new input already has 0x8 set, so it is cleared first; otherwise the check could not
        // tell the read's own mark from the default.
        read.flags = 0;
        ReadStreamed(read, bytes);
        EXPECT_EQ((stored & ~0xCu) | 0x8u, read.flags) << "stored " << stored;
        EXPECT_EQ(input.alteredTexturesUID, read.alteredTexturesUID);
        EXPECT_EQ("four", read.enumValues.at(0).text);
        EXPECT_EQ(0u, read.linkedIdentifier); // not stored
        EXPECT_FLOAT_EQ(0.25f, read.value.scalar[1]);
    }
}

TEST(SubstanceInput, LookupIsByExactName)
{
    // Two inputs share the name "tint" to fix which one wins: the first in the vector, with
    // identifier 2. "Tint" differs only in case and is found separately, and a trailing space is
    // enough to find nothing.
    std::vector<SubstanceInput> inputs = {MakeInput("Tint", 3, 1), MakeInput("tint", 3, 2), MakeInput("tint", 3, 3)};
    EXPECT_EQ(2u, FindSubstanceInput(inputs, "tint")->internalIdentifier);
    EXPECT_EQ(1u, FindSubstanceInput(inputs, "Tint")->internalIdentifier);
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, "tint "));
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, ""));
}
