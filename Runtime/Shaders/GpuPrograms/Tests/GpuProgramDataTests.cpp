/*
 * Checks the record loader with hand-built records: one full record compared field by field, an
 * empty one, each possible cut, and records with a single fault. The faulty ones are otherwise
 * complete wherever possible, so a rejection points to the check under test. Tests that load
 * keywords finish with keywords::Cleanup, because keywords::Create works on state outside the
 * sub-program.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramData.h"
#include "Runtime/Shaders/GpuPrograms/Tests/GpuProgramRecordWriter.h"

#include "External/tessaline/Library/ParserShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <memory>

using Tessaline::ParserSubProgram;

namespace
{
std::unique_ptr<ParserSubProgram> Load(const std::vector<uint8_t>& bytes)
{
    // An empty vector may give a null pointer or an empty range; the loader rejects both.
    return std::unique_ptr<ParserSubProgram>(LoadGpuProgramFromData(bytes.data(), bytes.data() + bytes.size()));
}

// Source channels 0 and 3 into vertex and texcoord0, two blocks of
// parameters, and one resource binding of each kind.
GpuProgramRecordWriter FullRecord()
{
    GpuProgramRecordWriter w;
    w.Header({"SPOT", "FOG_ON"}, "!!ARBvp1.0 END");
    // In order: the extra source mask with bit 1, the binding count 2, then the pairs 0 to 1 and 3
    // to 5.
    w.Word(1u << 1).Word(2).Word(0).Word(1).Word(3).Word(5);
    w.Word(2);
    w.String("$Globals").Word(0).Word(2).Parameter("_Color", 0, 1, 3, 4).Parameter("_World", 0, 4, 4, 8);
    // Being in the second block, _Tint must land in the Props buffer and not among the loose
    // parameters.
    w.String("Props").Word(64).Word(1).Parameter("_Tint", 3, 1, 4, 0);
    w.Word(3);
    // The low byte gives dimension 2, and 0xFFFF above it stands for no sampler.
    w.Resource("_MainTex", 0, 2, 0x00FFFF02);
    w.Resource("Props", 1, 1, 0);
    w.Resource("_Data", 2, 5, 0);
    return w;
}

TEST(GpuProgramData, ReadsEveryField)
{
    GpuProgramRecordWriter w = FullRecord();
    w.Word(0xDEADBEEF); // bytes after the last binding do not matter
    std::unique_ptr<ParserSubProgram> sub = Load(w.bytes);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("!!ARBvp1.0 END", sub->source);
    EXPECT_TRUE(sub->keywords.IsEnabled(keywords::Create("SPOT")));
    EXPECT_TRUE(sub->keywords.IsEnabled(keywords::Create("FOG_ON")));
    // channelOf is indexed by vertex input and holds the source channel, the reverse of the order
    // in the record.
    EXPECT_EQ(0, sub->channels.channelOf[1]);
    EXPECT_EQ(3, sub->channels.channelOf[5]);
    EXPECT_EQ((1u << 1) | (1u << 5), sub->channels.targetMask);
    // Bits 0 and 3 come from the bindings; bit 1 comes only from the extra mask, which leaves
    // targetMask alone.
    EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 3), sub->channels.sourceMask);

    // Three parameters were written outside and inside the buffer: _Color is the one loose vector,
    // _World has 4 rows and so is a matrix, and _Tint belongs to Props.
    ASSERT_EQ(1u, sub->vectorParams.size());
    EXPECT_EQ("_Color", sub->vectorParams[0].name);
    EXPECT_EQ(3, sub->vectorParams[0].dim);
    EXPECT_EQ(4, sub->vectorParams[0].index);
    ASSERT_EQ(1u, sub->matrixParams.size());
    EXPECT_EQ(4, sub->matrixParams[0].rows);
    // Two blocks give one constant buffer, since the first only carries loose parameters.
    ASSERT_EQ(1u, sub->constantBuffers.size());
    EXPECT_EQ("Props", sub->constantBuffers[0].name);
    EXPECT_EQ(64, sub->constantBuffers[0].size);
    ASSERT_EQ(1u, sub->constantBuffers[0].vectorParams.size());
    EXPECT_EQ(3, sub->constantBuffers[0].vectorParams[0].type);

    ASSERT_EQ(1u, sub->textureParams.size());
    EXPECT_EQ(2, sub->textureParams[0].dim);
    EXPECT_EQ(-1, sub->textureParams[0].samplerIndex);
    EXPECT_EQ(2, sub->textureParams[0].index);
    ASSERT_EQ(1u, sub->constantBufferBindings.size());
    EXPECT_EQ(1, sub->constantBufferBindings[0].index);
    ASSERT_EQ(1u, sub->bufferParams.size());
    EXPECT_EQ("_Data", sub->bufferParams[0].name);
    keywords::Cleanup();
}

TEST(GpuProgramData, EmptyRecordGivesAnEmptySubProgram)
{
    GpuProgramRecordWriter w;
    // The four zeros are the extra source mask and the counts of bindings, blocks and resources.
    w.Header({}, "").Word(0).Word(0).Word(0).Word(0);
    std::unique_ptr<ParserSubProgram> sub = Load(w.bytes);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(sub->source.empty());
    EXPECT_TRUE(sub->keywords.IsEmpty());
    EXPECT_TRUE(sub->channels.IsEmpty());
}

TEST(GpuProgramData, EveryCutOfAValidRecordIsRejected)
{
    const std::vector<uint8_t> full = FullRecord().bytes;
    // The whole record must load first, or the cuts below could fail for some reason other than
    // their length.
    ASSERT_NE(nullptr, Load(full));
    // The record ends with its last resource, so each shorter prefix lacks at least one byte that
    // the loader needs.
    for (size_t length = 0; length < full.size(); ++length)
    {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + length);
        EXPECT_EQ(nullptr, Load(cut)) << length;
    }
    keywords::Cleanup();
}

TEST(GpuProgramData, RejectsWrongMagicLongStringsAndBindingsThatNameNothing)
{
    struct Case
    {
        const char* what;
        GpuProgramRecordWriter record;
    };
    std::vector<Case> cases;
    {
        GpuProgramRecordWriter w;
        // The magic is off by one and the rest is a complete empty record, so only the magic check
        // can reject it.
        w.Word(0x0C012F83).Word(0).Word(0).Word(0).Word(0).Word(0).String("").Word(0).Word(0).Word(0).Word(0);
        cases.push_back({"magic", w});
    }
    {
        GpuProgramRecordWriter w;
        // One keyword claims 0xFFFFFFF0 bytes with only 4 behind it. Adding such a length to a
        // pointer could wrap on a 32-bit platform, so this covers the comparison with the
        // remaining size.
        w.Word(kGpuProgramDataMagic).Word(0).Word(0).Word(0).Word(0).Word(1).Word(0xFFFFFFF0).Word(0);
        cases.push_back({"keyword length past the end", w});
    }
    // 6 and 29 are the first values past each limit. The two large ones would turn negative as int
    // and slip under a signed upper-bound check.
    const uint32_t badBindings[][2] = {{6, 1}, {0xFFFFFFFF, 1}, {0, 29}, {0, 0x80000000}};
    for (const auto& binding : badBindings)
    {
        GpuProgramRecordWriter w;
        w.Header({}, "").Word(0).Word(1).Word(binding[0]).Word(binding[1]).Word(0).Word(0);
        cases.push_back({"binding", w});
    }
    {
        GpuProgramRecordWriter w;
        // Dimension 6 is the first that does not exist; 5 is accepted below.
        w.Header({}, "").Word(0).Word(0).Word(0).Word(1).Resource("_T", 0, 0, 6);
        cases.push_back({"texture dimension", w});
    }
    {
        // A huge count with nothing behind it reserves nothing and fails.
        GpuProgramRecordWriter w;
        w.Header({}, "").Word(0).Word(0).Word(0xFFFFFFFF);
        cases.push_back({"block count", w});
    }
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Load(c.record.bytes)) << c.what;

    // Up to the bounds is fine.
    GpuProgramRecordWriter w;
    // Source 5, input 28 and dimension 5 are the highest values allowed, and 0x105 also carries
    // sampler 1 in the bits above the dimension.
    w.Header({}, "").Word(0).Word(1).Word(5).Word(28).Word(0).Word(1).Resource("_T", 0, 0, 0x00000105);
    std::unique_ptr<ParserSubProgram> sub = Load(w.bytes);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(5, sub->channels.channelOf[28]);
    EXPECT_EQ(5, sub->textureParams[0].dim);
    EXPECT_EQ(1, sub->textureParams[0].samplerIndex);
}

TEST(GpuProgramData, NullAndReversedRangesAreRejected)
{
    const uint8_t bytes[4] = {};
    EXPECT_EQ(nullptr, LoadGpuProgramFromData(nullptr, nullptr));
    EXPECT_EQ(nullptr, LoadGpuProgramFromData(bytes + 4, bytes));
    // A valid range of four zero bytes gets as far as the magic check and fails there.
    EXPECT_EQ(nullptr, LoadGpuProgramFromData(bytes, bytes + 4));
}
}
