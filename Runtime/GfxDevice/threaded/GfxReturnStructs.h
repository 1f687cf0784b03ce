#pragma once
// The result of GPU program creation as one flat block, and back: every
// record at an offset of the block, every name and text in a string area at
// an offset of its own. Block fields are 32-bit little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CreateGpuProgramOutput;

struct Gfx_GpuProgramParameters
{
    int32_t valueCount = 0, valuesOffset = 0;
    int32_t textureCount = 0, texturesOffset = 0;
    int32_t bufferCount = 0, buffersOffset = 0;
};

struct GfxRet_ValueParameter
{
    int32_t nameOffset;
    int32_t index;
    int32_t arraySize;
    uint8_t rowCount;
    uint8_t colCount;
    uint8_t pad[2];
};

struct GfxRet_TextureParameter
{
    int32_t nameOffset;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};

struct GfxRet_BufferParameter
{
    int32_t nameOffset;
    int32_t index;
};

struct GfxRet_ChannelAssigns
{
    uint32_t targetMap;
    uint32_t sourceMap;
    int8_t channels[29];
    uint8_t directlyWired;
    uint8_t pad[2];
};

struct GfxRet_ShaderError
{
    int32_t messageOffset;
    int32_t messageDetailsOffset;
    int32_t platform;
    int32_t line;
    uint8_t warning;
    uint8_t programError;
    uint8_t pad[2];
};

struct GfxRet_CreateGpuProgram
{
    uint8_t perFogModeParamsEnabled = 0;
    uint8_t pad[3] = {};
    Gfx_GpuProgramParameters params;
    int32_t hasChannelAssigns = 0;
    int32_t channelAssignsOffset = 0;
    int32_t errorCount = 0;
    int32_t errorsOffset = 0;
    int32_t stringAreaSize = 0;
    int32_t stringAreaOffset = 0;
    int32_t reserved[5] = {};

    GfxRet_CreateGpuProgram() {}
    // Flattens the output into dest (emptied first): this record at offset
    // 0, then the records, then the string area.
    GfxRet_CreateGpuProgram(const CreateGpuProgramOutput& output, std::vector<uint8_t>& dest);

    // Rebuilds an output from a block. A record outside the block, or counts
    // and offsets that do not fit it, log an error and leave the output
    // empty (false). A bad string offset logs "Invalid offset in
    // GetStringAtOffset()" and gives the empty string.
    static bool GetOutput(const uint8_t* block, size_t blockSize, CreateGpuProgramOutput& output);
};

// The string at offset of the area, bounded by the area.
std::string GetStringAtOffset(const char* area, int32_t areaSize, int32_t offset);

static_assert(sizeof(Gfx_GpuProgramParameters) == 24 && sizeof(GfxRet_ValueParameter) == 16 && sizeof(GfxRet_TextureParameter) == 16, "block record");
static_assert(sizeof(GfxRet_BufferParameter) == 8 && sizeof(GfxRet_ChannelAssigns) == 40 && sizeof(GfxRet_ShaderError) == 20, "block record");
static_assert(sizeof(GfxRet_CreateGpuProgram) == 72, "block record");
