// The flat block of a GPU program's creation output, there and back, and
// blocks whose counts, offsets or names do not fit.
#include "Runtime/GfxDevice/threaded/Tests/ThreadedDeviceFixture.h"

#include "External/tessaline/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxReturnStructs.h"
#include "Tests/Support/LogMessageCapture.h"

#include <cstddef>

namespace
{
// The constructor of the top record writes the whole flat block into the vector. The local record
// can be dropped, since the block begins with its own copy, which TopOf reads back.
std::vector<uint8_t> Flatten(const CreateGpuProgramOutput& output)
{
    std::vector<uint8_t> block;
    GfxRet_CreateGpuProgram top(output, block);
    return block;
}

// T must match the width of the field. Nothing is range checked, so offset + sizeof(T) has to stay
// within the block. memcpy allows offsets that are not aligned for T.
template<class T>
void Poke(std::vector<uint8_t>& block, size_t offset, T value)
{
    std::memcpy(block.data() + offset, &value, sizeof(T));
}

GfxRet_CreateGpuProgram TopOf(const std::vector<uint8_t>& block)
{
    GfxRet_CreateGpuProgram top;
    std::memcpy(&top, block.data(), sizeof(top));
    return top;
}
}

TEST_F(ThreadedDeviceTest, AProgramOutputSurvivesTheFlatBlock)
{
    CreateGpuProgramOutput source;
    source.perFogModeParamsEnabled = true;
    GpuProgramParameters& params = source.CreateParams();
    // A vector and a 4 by 4 matrix give the two value entries different shapes, so a mixed-up
    // index, row or column count shows in the loop below.
    params.AddVectorParam(3, kShaderParamFloat, 4, "_Tint", -1, nullptr);
    params.AddMatrixParam(7, kShaderParamFloat, "_Bones", 4, 4, -1, nullptr);
    params.AddTextureParam(1, 2, "_MainTex", kTexDim2D, nullptr);
    params.AddBufferParam(5, "_Buffer", nullptr);
    source.CreateChannelAssigns().Bind(kShaderChannelNormal, kVertexCompNormal);
    ShaderErrors& errors = source.CreateShaderErrors();
    // One entry has details and a file name, the other has neither. Without a file name here, the
    // check for an empty one after the rebuild would prove nothing.
    errors.AddShaderError(ShaderErrors::ShaderError{"bad thing", "details", "file.shader", 3, 12, false, true});
    errors.AddShaderError("a warning", 4, true, false);

    const std::vector<uint8_t> block = Flatten(source);
    CreateGpuProgramOutput rebuilt;
    LogMessageCapture log;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), rebuilt));
    EXPECT_EQ(0u, log.Count());
    EXPECT_TRUE(rebuilt.perFogModeParamsEnabled);
    ASSERT_NE(nullptr, rebuilt.params);
    const auto& values = rebuilt.params->GetValueParamsUnsorted();
    const auto& sourceValues = params.GetValueParamsUnsorted();
    // The sizes are asserted first because the loop indexes both lists with one counter, so
    // entries must keep their order. Names compare by index: each rebuilt name has to resolve to
    // the same entry as its source.
    ASSERT_EQ(sourceValues.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(sourceValues[i].m_Name.index, values[i].m_Name.index);
        EXPECT_EQ(sourceValues[i].m_Index, values[i].m_Index);
        EXPECT_EQ(sourceValues[i].m_ArraySize, values[i].m_ArraySize);
        EXPECT_EQ(sourceValues[i].m_RowCount, values[i].m_RowCount);
        EXPECT_EQ(sourceValues[i].m_ColCount, values[i].m_ColCount);
    }
    ASSERT_EQ(1u, rebuilt.params->GetTextureParams().size());
    EXPECT_STREQ("_MainTex", rebuilt.params->GetTextureParams()[0].m_Name.GetName());
    // AddTextureParam(1, 2, ...) gave 2 as the sampler index, so swapping it with the 1 before it
    // would fail here.
    EXPECT_EQ(2, rebuilt.params->GetTextureParams()[0].m_SamplerIndex);
    ASSERT_EQ(1u, rebuilt.params->GetBufferParams().size());
    EXPECT_EQ(5, rebuilt.params->GetBufferParams()[0].m_Index);
    ASSERT_NE(nullptr, rebuilt.channelAssigns);
    EXPECT_EQ(source.channelAssigns->GetTargetMap(), rebuilt.channelAssigns->GetTargetMap());
    EXPECT_EQ(kShaderChannelNormal, rebuilt.channelAssigns->GetSourceForTarget(kVertexCompNormal));
    ASSERT_NE(nullptr, rebuilt.shaderErrors);
    ASSERT_EQ(2u, rebuilt.shaderErrors->size());
    // Only the source iterator is tested for the end, which relies on the rebuilt list having the
    // two entries asserted above.
    for (auto a = source.shaderErrors->begin(), b = rebuilt.shaderErrors->begin(); a != source.shaderErrors->end(); ++a, ++b)
    {
        EXPECT_EQ(a->message, b->message);
        EXPECT_EQ(a->messageDetails, b->messageDetails);
        EXPECT_EQ(a->platform, b->platform);
        EXPECT_EQ(a->line, b->line);
        EXPECT_EQ(a->warning, b->warning);
        EXPECT_EQ("", b->file) << "the file is not carried";
    }
}

// Parts the source never created must come back as null, not as empty objects. Inside created
// parameters, lists without entries come back empty.
TEST_F(ThreadedDeviceTest, AnEmptyOrBufferOnlyOutputRebuildsOnlyWhatItHad)
{
    CreateGpuProgramOutput empty;
    std::vector<uint8_t> block = Flatten(empty);
    EXPECT_EQ(sizeof(GfxRet_CreateGpuProgram), block.size()) << "the top record and an empty string area";
    CreateGpuProgramOutput rebuilt;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), rebuilt));
    EXPECT_EQ(nullptr, rebuilt.params);
    EXPECT_EQ(nullptr, rebuilt.channelAssigns);
    EXPECT_EQ(nullptr, rebuilt.shaderErrors);

    CreateGpuProgramOutput buffers;
    buffers.CreateParams().AddBufferParam(9, "_Only", nullptr);
    block = Flatten(buffers);
    CreateGpuProgramOutput rebuiltBuffers;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), rebuiltBuffers));
    ASSERT_NE(nullptr, rebuiltBuffers.params);
    EXPECT_TRUE(rebuiltBuffers.params->GetValueParamsUnsorted().empty());
    EXPECT_TRUE(rebuiltBuffers.params->GetTextureParams().empty());
    ASSERT_EQ(1u, rebuiltBuffers.params->GetBufferParams().size());
    EXPECT_STREQ("_Only", rebuiltBuffers.params->GetBufferParams()[0].m_Name.GetName());
}

TEST_F(ThreadedDeviceTest, ACorruptedNameOffsetGivesTheEmptyNameAndOneMessage)
{
    CreateGpuProgramOutput source;
    source.CreateParams().AddTextureParam(0, 0, "_MainTex", kTexDim2D, nullptr);
    std::vector<uint8_t> block = Flatten(source);
    const GfxRet_CreateGpuProgram top = TopOf(block);
    // texturesOffset counts from the start of the block, so adding the field's offset lands on the
    // first texture's name offset. The value written is the first offset outside the string area:
    // with an area of 9 bytes, 0 to 8 are inside and 9 is not.
    Poke<int32_t>(block, size_t(top.params.texturesOffset) + offsetof(GfxRet_TextureParameter, nameOffset), top.stringAreaSize);
    CreateGpuProgramOutput rebuilt;
    LogMessageCapture log;
    ASSERT_TRUE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), rebuilt));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Invalid offset in GetStringAtOffset()", log.Last());
    ASSERT_EQ(1u, rebuilt.params->GetTextureParams().size());
    EXPECT_STREQ("", rebuilt.params->GetTextureParams()[0].m_Name.GetName());
}

TEST_F(ThreadedDeviceTest, ABlockWhoseRecordsDoNotFitGivesAnErrorAndAnEmptyOutput)
{
    CreateGpuProgramOutput source;
    source.CreateParams().AddVectorParam(0, kShaderParamFloat, 4, "_Tint", -1, nullptr);
    source.CreateShaderErrors().AddShaderError("oops", 1, false, false);
    const std::vector<uint8_t> good = Flatten(source);
    // Each case gives one 32-bit field of the top record by its byte offset, and the value to put
    // there; fields inside params need two offsets added. The count 0x10000000 also tempts an
    // overflow: times 16 bytes, for example, it is 2^32, which is 0 in 32-bit arithmetic.
    struct Case
    {
        const char* what;
        size_t field;
        int32_t value;
    } cases[] = {
        {"value count past the end", offsetof(GfxRet_CreateGpuProgram, params) + offsetof(Gfx_GpuProgramParameters, valueCount), 0x10000000},
        {"negative value offset", offsetof(GfxRet_CreateGpuProgram, params) + offsetof(Gfx_GpuProgramParameters, valuesOffset), -16},
        {"negative error count", offsetof(GfxRet_CreateGpuProgram, errorCount), -1},
        {"string area past the end", offsetof(GfxRet_CreateGpuProgram, stringAreaSize), 1 << 20},
        {"channel assigns past the end", offsetof(GfxRet_CreateGpuProgram, hasChannelAssigns), 1},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block = good;
        Poke(block, c.field, c.value);
        // The source has no channel assigns, so the flag alone would leave the offset as the
        // constructor wrote it. Setting it to block.size() puts the record just past the last
        // byte.
        if (c.field == offsetof(GfxRet_CreateGpuProgram, hasChannelAssigns))
            Poke<int32_t>(block, offsetof(GfxRet_CreateGpuProgram, channelAssignsOffset), int32_t(block.size()));
        CreateGpuProgramOutput rebuilt;
        LogMessageCapture log;
        EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(block.data(), block.size(), rebuilt)) << c.what;
        EXPECT_EQ(1u, log.Count()) << c.what;
        // With only the error count spoiled the parameters themselves still fit, so null here
        // shows that a failed call leaves nothing half built.
        EXPECT_EQ(nullptr, rebuilt.params) << c.what;
        EXPECT_EQ(nullptr, rebuilt.shaderErrors) << c.what;
    }
    CreateGpuProgramOutput rebuilt;
    LogMessageCapture log;
    // The buffer itself is whole; only the size passed in is too short to hold the top record.
    EXPECT_FALSE(GfxRet_CreateGpuProgram::GetOutput(good.data(), 10, rebuilt)) << "shorter than its top record";
}
