// The stored forms of curves and gradients, byte for byte.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

// Three views of one stored layout have to agree: the raw bytes, a curve read back from them, and
// the type tree that describes them. With two keys the image is 4 bytes of count, 2 * 16 bytes of
// keys and 2 * 4 bytes of infinity modes, 44 in all.
TEST(MathStoredForms, AnimationCurveIsByteExact)
{
    AnimationCurve curve;
    const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(1.0f, 2.0f)};
    curve.Assign(keys, keys + 2);
    // Both slopes of both keys are set by hand because the expected bytes spell out every float of
    // a key, so none may depend on what Assign leaves there.
    curve.GetKey(1).inSlope = 0.5f;
    curve.GetKey(1).outSlope = -2.0f;
    curve.GetKey(0).inSlope = curve.GetKey(0).outSlope = 0.0f;
    curve.SetPreInfinity(2);
    curve.SetPostInfinity(8);

    Bytes bytes;
    ASSERT_TRUE(WriteToVector(curve, bytes, 0));
    Bytes expected = HexBytes("02 00 00 00"                                  // key count
                              "00 00 00 00 00 00 80 3f 00 00 00 00 00 00 00 00" // 0, 1, 0, 0
                              "00 00 80 3f 00 00 00 40 00 00 00 3f 00 00 00 c0"); // 1, 2, 0.5, -2
    // The stored infinity modes are the internal values, which need not equal the 2 and 8 given to
    // the setters. Taking them from the curve pins their place and width in the file rather than
    // their numbers. They are copied in memory order, which matches a file written with flags 0.
    const std::int32_t pre = curve.GetPreInfinityInternal();
    const std::int32_t post = curve.GetPostInfinityInternal();
    expected.insert(expected.end(), reinterpret_cast<const std::uint8_t*>(&pre), reinterpret_cast<const std::uint8_t*>(&pre) + 4);
    expected.insert(expected.end(), reinterpret_cast<const std::uint8_t*>(&post), reinterpret_cast<const std::uint8_t*>(&post) + 4);
    EXPECT_EQ(ToHex(bytes), ToHex(expected));

    AnimationCurve read;
    ASSERT_TRUE(ReadFromVector(read, bytes, 0));
    ASSERT_EQ(read.GetKeyCount(), 2);
    EXPECT_EQ(read.GetKey(1).outSlope, -2.0f);
    // The public getter gives 8 again, so the internal value that was stored maps back to what the
    // setter was given.
    EXPECT_EQ(read.GetPostInfinity(), 8);

    TypeTree tree;
    GenerateTypeTreeOf(curve, tree, 0);
    std::string text;
    tree.DebugPrint(text);
    // The printed text has no version in it, so the version needs its own check.
    EXPECT_EQ(tree.m_Version, 2);
    // A ByteSize of -1 marks a node whose size varies. The key array makes the whole curve
    // variable, while a Keyframe is fixed at four floats, 16 bytes.
    EXPECT_EQ(text,
              "Base Type:AnimationCurve ByteSize:-1 MetaFlag:0\n"
              "\tm_Curve Type:vector ByteSize:-1 MetaFlag:1\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:1 IsArray\n"
              "\t\t\tsize Type:int ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:Keyframe ByteSize:16 MetaFlag:1\n"
              "\t\t\t\ttime Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\tvalue Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\tinSlope Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\toutSlope Type:float ByteSize:4 MetaFlag:1\n"
              "\tm_PreInfinity Type:int ByteSize:4 MetaFlag:1\n"
              "\tm_PostInfinity Type:int ByteSize:4 MetaFlag:1\n");
}

// The expected image is first built from the gradient's own getters, which covers the unused slots
// whatever they hold. Two literal checks then tie the used slots to the keys that were given.
TEST(MathStoredForms, GradientIsByteExact)
{
    GradientNEW gradient;
    GradientNEW::ColorKey colors[3];
    colors[0].m_Color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    colors[0].m_Time = 0.0f;
    colors[1].m_Color = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    colors[1].m_Time = 0.5f;
    colors[2].m_Color = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    colors[2].m_Time = 1.0f;
    GradientNEW::AlphaKey alphas[2];
    alphas[0].m_Alpha = 1.0f;
    alphas[0].m_Time = 0.0f;
    alphas[1].m_Alpha = 0.0f;
    alphas[1].m_Time = 1.0f;
    // Only three colour and two alpha keys are in use, yet all eight slots of each are stored, so
    // the size does not depend on the counts.
    gradient.SetKeys(colors, 3, alphas, 2);

    Bytes bytes;
    ASSERT_TRUE(WriteToVector(gradient, bytes, 0));
    // Eight keys of four bytes (r, g, b, a), eight colour times and eight alpha
    // times of two bytes, the two counts, then padding to 68.
    ASSERT_EQ(bytes.size(), 68u);
    Bytes expected;
    for (int i = 0; i < 8; ++i)
    {
        const ColorRGBA32& key = gradient.GetKey(i);
        expected.insert(expected.end(), {key.r, key.g, key.b, key.a});
    }
    // Times are 16-bit values stored low byte first, so each is split by hand into its low and
    // then its high byte.
    for (int i = 0; i < 8; ++i)
        expected.insert(expected.end(), {std::uint8_t(gradient.GetColorTime(i)), std::uint8_t(gradient.GetColorTime(i) >> 8)});
    for (int i = 0; i < 8; ++i)
        expected.insert(expected.end(), {std::uint8_t(gradient.GetAlphaTime(i)), std::uint8_t(gradient.GetAlphaTime(i) >> 8)});
    // The two counts take one byte each and bring the size to 66. Two zero bytes then pad it to
    // 68.
    expected.insert(expected.end(), {3, 2, 0, 0});
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    // The keys as given: red, green, blue at 0, half and the end.
    EXPECT_EQ(ToHex(Bytes(bytes.begin(), bytes.begin() + 12)), "ff 00 00 ff 00 ff 00 00 00 00 ff 00");
    // Offset 32 is where the colour times start, after eight keys of four bytes. Time 0.5 becomes
    // 0x8000 and is stored as 00 80, and time 1 becomes 0xffff.
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 32, bytes.begin() + 38)), "00 00 00 80 ff ff");

    GradientNEW read;
    ASSERT_TRUE(ReadFromVector(read, bytes, 0));
    EXPECT_EQ(read.GetNumColorKeys(), 3);
    EXPECT_EQ(read.GetColorTime(2), 65535);
}

// A colour's four bytes are r, g, b, a in file order whatever the byte order.
TEST(MathStoredForms, Color32KeepsItsByteOrderInSwappedFiles)
{
    // Both byte orders must give the same four bytes. Each pass writes the colour, checks the
    // bytes and reads them back with a reader of the same order.
    for (const bool swap : {false, true})
    {
        ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
        Bytes bytes;
        MemoryCacheWriter sink(bytes);
        if (swap)
        {
            // The byte order is given twice, as the template argument and as the flag to Init, and
            // the two have to agree.
            StreamedBinaryWrite<true> writer;
            writer.Init(kSwapEndianess).InitWrite(sink);
            color.Transfer(writer);
            ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
        }
        else
        {
            StreamedBinaryWrite<false> writer;
            writer.Init(0).InitWrite(sink);
            color.Transfer(writer);
            ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
        }
        // A colour transferred as one 32-bit number would come out as 44 33 22 11 in the swapped
        // pass.
        EXPECT_EQ(ToHex(bytes), "11 22 33 44") << "swap " << swap;

        ColorRGBA32 read;
        MemoryCacheReader source(bytes);
        if (swap)
        {
            StreamedBinaryRead<true> reader;
            reader.Init(kSwapEndianess).InitRead(source, 0, bytes.size());
            read.Transfer(reader);
        }
        else
        {
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(source, 0, bytes.size());
            read.Transfer(reader);
        }
        EXPECT_EQ(color, read) << "swap " << swap;
    }
}
