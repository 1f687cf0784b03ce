// Per-draw property blocks: records, replacing by shape, colour spaces and
// borrowed storage.
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>
#include <cstddef>

namespace
{
const int32_t kA = 1, kB = 2;

// Switches the process-wide colour space query for the length of a scope. The destructor puts it
// back even when a failed ASSERT leaves the test early.
class LinearSpace
{
public:
    LinearSpace() { SetActiveColorSpaceQuery([]() { return int(kLinearColorSpace); }); }
    ~LinearSpace() { SetActiveColorSpaceQuery(nullptr); }
};
} // namespace

TEST(MaterialPropertyBlockTest, RecordIsSixteenBytesInItsStoredOrder)
{
    EXPECT_EQ(0u, offsetof(MaterialPropertyBlock::Property, nameIndex));
    EXPECT_EQ(4u, offsetof(MaterialPropertyBlock::Property, rows));
    EXPECT_EQ(6u, offsetof(MaterialPropertyBlock::Property, texDim));
    EXPECT_EQ(8u, offsetof(MaterialPropertyBlock::Property, arraySize));
    // The last field starts at byte 12 and ends the record at 16.
    EXPECT_EQ(12u, offsetof(MaterialPropertyBlock::Property, offset));

    MaterialPropertyBlock block;
    block.AddPropertyFloat(kA, 1.0f);
    block.AddPropertyMatrix(kB, Matrix4x4f::identity);
    block.AddPropertyTexture(kA, kTexDim2D, TextureID(77));
    ASSERT_EQ(3u, block.GetProperties().size());
    // Offsets count floats, not bytes. The float takes slot 0, the matrix slots 1 to 16 and the
    // texture slot 17, so the buffer holds 18.
    EXPECT_EQ(1u, block.GetProperties()[1].offset);
    EXPECT_EQ(4, block.GetProperties()[1].rows);
    EXPECT_EQ(17u, block.GetProperties()[2].offset);
    EXPECT_EQ(18u, block.GetBufferSize());
    // The first record named kA is a float, so the lookup has to go on past it to reach the
    // texture.
    EXPECT_EQ(TextureID(77), block.FindTexture(kA));
}

TEST(MaterialPropertyBlockTest, NamesRepeatAndLookUpsTakeTheFirstMatch)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(kA, 1.0f);
    // Adding always appends, even under a name already in use. The later value is stored but
    // hidden behind the first.
    block.AddPropertyFloat(kA, 2.0f);
    EXPECT_EQ(2u, block.GetProperties().size());
    EXPECT_FLOAT_EQ(1.0f, *block.FindFloat(kA));
    EXPECT_EQ(TextureID(), block.FindTexture(kA)); // only a float of that name

    // FindVector skips the float; a replace looks at the first record only.
    block.AddPropertyVector(kA, Vector4f(1, 2, 3, 4));
    ASSERT_NE(nullptr, block.FindVector(kA));
    EXPECT_FLOAT_EQ(3.0f, block.FindVector(kA)[2]);
    LogMessageCapture logged;
    // The first record of this name is a float, which a vector doesn't fit. The replace logs once
    // and changes nothing, although a matching vector comes later.
    block.ReplacePropertyVector(kA, Vector4f(9, 9, 9, 9));
    EXPECT_EQ(1u, logged.Count());
    EXPECT_FLOAT_EQ(3.0f, block.FindVector(kA)[2]);
    EXPECT_FLOAT_EQ(1.0f, *block.FindFloat(kA));
}

TEST(MaterialPropertyBlockTest, PartialReplacements)
{
    MaterialPropertyBlock block;
    // No record exists yet, so one with four columns is made, filled with zeros, and only
    // component 2 is set.
    block.ReplacePartialFloatProperty(kA, 0.5f, 4, 2);
    const float* v = block.FindVector(kA);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(0.0f, v[0]);
    EXPECT_EQ(0.5f, v[2]);
    EXPECT_EQ(0.0f, v[3]);
    block.ReplacePartialFloatProperty(kA, 0.25f, 4, 0);
    // Looked up again instead of reusing v, which points into the block's own storage. Component 2
    // keeps its 0.5 from the first call.
    EXPECT_EQ(0.25f, block.FindVector(kA)[0]);
    EXPECT_EQ(0.5f, block.FindVector(kA)[2]);
}

// A component at or past the column count would write into the next record.
TEST(MaterialPropertyBlockTest, PartialReplacementPastTheColumnsIsRefused)
{
    MaterialPropertyBlock block;
    // Takes room for two floats without giving values, so kB lands in slot 2, just where component
    // 2 of kA would be written.
    block.AddProperty(kA, nullptr, 1, 2, 1);
    block.AddPropertyFloat(kB, 7.0f);
    LogMessageCapture logged;
    block.ReplacePartialFloatProperty(kA, 1.0f, 2, 2);
    EXPECT_EQ(1u, logged.Count());
    EXPECT_FLOAT_EQ(7.0f, *block.FindFloat(kB));
    EXPECT_EQ(3u, block.GetBufferSize());
}

TEST(MaterialPropertyBlockTest, LinearColoursRoundTripAndAlphaStays)
{
    // Must be in place before the colour is added, because the conversion happens on adding and
    // the block stores linear values.
    LinearSpace linear;
    MaterialPropertyBlock block;
    const ColorRGBAf color(0.5f, 0.2f, 0.9f, 0.5f);
    block.AddPropertyColor(kA, color);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), block.FindVector(kA)[0]);
    EXPECT_FLOAT_EQ(0.5f, block.FindVector(kA)[3]);
    ColorRGBAf back;
    // Reading converts back to gamma. The round trip isn't exact in floats, hence the tolerance.
    ASSERT_TRUE(block.GetColor(kA, back));
    EXPECT_NEAR(color.r, back.r, 1e-4f);
    EXPECT_NEAR(color.b, back.b, 1e-4f);
    // A name that isn't in the block gives false.
    EXPECT_FALSE(block.GetColor(kB, back));

    // The indexed colour replacement leaves alpha unconverted, as colours do.
    block.ReplacePartialFloatColorProperty(kA, 0.25f, 4, 3);
    EXPECT_FLOAT_EQ(0.25f, block.FindVector(kA)[3]);
    block.ReplacePartialFloatColorProperty(kA, 0.25f, 4, 1);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.25f), block.FindVector(kA)[1]);
}

TEST(MaterialPropertyBlockTest, BorrowedStorageIsCopiedOnGrowthAndNeverWritten)
{
    MaterialPropertyBlock::Property records[1] = {MaterialPropertyBlock::Property(kA, 1, 1, 0, 1, 0)};
    float values[1] = {3.0f};
    {
        MaterialPropertyBlock block(records, 1, values, 1);
        EXPECT_FLOAT_EQ(3.0f, *block.FindFloat(kA));
        // Until it has to grow, the block reads straight from the caller's arrays.
        EXPECT_EQ(values, block.GetBufferBegin());
        // The borrowed arrays have room for one record and one float, so this add moves the block
        // to storage of its own and takes the old value 3 along.
        block.AddPropertyFloat(kB, 4.0f);
        EXPECT_NE(values, block.GetBufferBegin());
        EXPECT_FLOAT_EQ(3.0f, *block.FindFloat(kA));
        EXPECT_FLOAT_EQ(4.0f, *block.FindFloat(kB));
        MaterialPropertyBlock copy = block;
        EXPECT_EQ(2u, copy.GetProperties().size());
        // Clearing the block must not touch the copy, so the two can't share storage.
        block.Clear();
        EXPECT_TRUE(block.IsEmpty());
        EXPECT_FLOAT_EQ(4.0f, *copy.FindFloat(kB));
    }
    // Checked after the block is destroyed, so that its destructor is covered as well as the
    // growth and the clear.
    EXPECT_EQ(kA, records[0].nameIndex);
    EXPECT_FLOAT_EQ(3.0f, values[0]);
}

TEST(MaterialPropertyBlockTest, TextureReplacementKeepsTheShapeTestApartFromTheDimension)
{
    MaterialPropertyBlock block;
    block.ReplacePropertyTexture(kA, kTexDim2D, TextureID(5));
    // The dimension is not part of the shape that has to match. The cube texture therefore takes
    // over the existing record, and its texDim is updated too.
    block.ReplacePropertyTexture(kA, kTexDimCUBE, TextureID(6));
    EXPECT_EQ(1u, block.GetProperties().size());
    EXPECT_EQ(TextureID(6), block.FindTexture(kA));
    EXPECT_EQ(int(kTexDimCUBE), block.GetProperties()[0].texDim);
}
