// Inputs: the range rules, what a read does to the flags, the stored order
// and the lookup by exact name.

#include "Runtime/Graphics/ProceduralMaterial/Tests/ProceduralTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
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
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
        input.minimum = 0;
        input.maximum = 10;
        for (int item : row.items)
            input.enumValues.push_back({item, "item"});
        SubstanceValue value;
        std::copy(row.before, row.before + 4, value.scalar);
        ClampSubstanceInputValues(input, value);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(row.after[c], value.scalar[c]) << row.what << ", component " << c;
    }

    SubstanceInput ranged;
    ranged.internalType = 3;
    ranged.flags = kSubstanceInputHasRange;
    ranged.minimum = 0;
    ranged.maximum = 1;
    SubstanceValue value;
    value.scalar[0] = nan;
    ClampSubstanceInputValues(ranged, value);
    EXPECT_TRUE(std::isnan(value.scalar[0]));
}

TEST(SubstanceInput, ANewInputHasItsDefaults)
{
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
    input.linkedIdentifier = 999;

    TypeTree tree;
    GenerateTypeTreeOf(input, tree, 0);
    EXPECT_EQ("SubstanceInput", tree.m_Type);
    EXPECT_EQ((std::vector<std::string>{"name", "label", "group", "type", "value", "internalType", "internalIndex",
                                        "internalIdentifier", "componentLabels", "minimum", "maximum", "step", "flags",
                                        "alteredTexturesUID", "enumValues"}),
              FieldNames(tree));
    EXPECT_EQ((std::vector<std::string>{"scalar[0]", "scalar[1]", "scalar[2]", "scalar[3]", "texture"}),
              FieldNames(ChildNamed(tree, "value")));
    EXPECT_EQ("PPtr<Texture2D>", ChildNamed(ChildNamed(tree, "value"), "texture").m_Type);

    for (uint32_t stored : {0x14u, 0x8u, 0x0u, 0x7u})
    {
        input.flags = stored;
        const Bytes bytes = WriteStreamed(input);
        SubstanceInput read;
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
    std::vector<SubstanceInput> inputs = {MakeInput("Tint", 3, 1), MakeInput("tint", 3, 2), MakeInput("tint", 3, 3)};
    EXPECT_EQ(2u, FindSubstanceInput(inputs, "tint")->internalIdentifier);
    EXPECT_EQ(1u, FindSubstanceInput(inputs, "Tint")->internalIdentifier);
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, "tint "));
    EXPECT_EQ(nullptr, FindSubstanceInput(inputs, ""));
}
