#pragma once
// A fixture package of two graphs, written by the kit's writer, and a small
// driver that pushes, shuffles, selects, links and renders through the kit's
// calls. Header-only: the engine's procedural-material tests use it too.
//
// Graph "Tiles": inputs "$outputsize" (6, 6), "$randomseed" 7, "tint"
// (float4), "cells" (int), "$time", "detail" (image); outputs 201 noise
// (low grey to the tint), 202 checker of "cells", 203 gradient along x,
// 204 hue of "$time", 205 the tinted "detail".
// Graph "Plain": "$outputsize" (4, 4), "colour" (float4); output 211 the
// colour.

#include "External/Substance/SubstanceKit.h"
#include "External/Substance/SubstancePackage.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace SubstanceFixture
{
enum : uint32_t
{
    kTilesSize = 101,
    kTilesSeed = 102,
    kTilesTint = 103,
    kTilesCells = 104,
    kTilesTime = 105,
    kTilesDetail = 106,
    kPlainSize = 111,
    kPlainColour = 112,

    kNoise = 201,
    kChecker = 202,
    kGradient = 203,
    kHue = 204,
    kDetail = 205,
    kPlain = 211
};

inline SubstancePackageNode Node(uint32_t kind, SubstancePackageParameter p0, SubstancePackageParameter p1 = {},
                                 SubstancePackageParameter p2 = {}, SubstancePackageParameter p3 = {})
{
    SubstancePackageNode node;
    node.kind = kind;
    node.parameters[0] = p0;
    node.parameters[1] = p1;
    node.parameters[2] = p2;
    node.parameters[3] = p3;
    return node;
}

inline SubstancePackageGraph TilesGraph()
{
    SubstancePackageGraph graph;
    graph.prototypeName = "Tiles";
    graph.inputs = {MakeSubstanceIntegerInput(kTilesSize, kSubstanceInputInteger2, "$outputsize", 6, 6),
                    MakeSubstanceIntegerInput(kTilesSeed, kSubstanceInputInteger, "$randomseed", 7),
                    MakeSubstanceFloatInput(kTilesTint, kSubstanceInputFloat4, "tint", 0.9f, 0.6f, 0.3f, 1.0f),
                    MakeSubstanceIntegerInput(kTilesCells, kSubstanceInputInteger, "cells", 4),
                    MakeSubstanceFloatInput(kTilesTime, kSubstanceInputFloat, "$time", 0.0f),
                    MakeSubstanceImageInput(kTilesDetail, "detail")};
    graph.nodes = {Node(kSubstanceNodeNoise, SubstanceValueParameter(0.1f, 0.1f, 0.1f, 1.0f), SubstanceInputParameter(kTilesTint),
                        SubstanceValueParameter(8.0f)),
                   Node(kSubstanceNodeChecker, SubstanceValueParameter(0, 0, 0, 1), SubstanceValueParameter(1, 1, 1, 1),
                        SubstanceInputParameter(kTilesCells)),
                   Node(kSubstanceNodeGradient, SubstanceValueParameter(0, 0, 0, 1), SubstanceValueParameter(1.0f, 0.5f, 0.25f, 1.0f)),
                   Node(kSubstanceNodeHue, SubstanceValueParameter(0.25f, 1.0f, 1.0f, 1.0f)),
                   Node(kSubstanceNodeImageTint, SubstanceInputParameter(kTilesDetail), SubstanceValueParameter(1, 1, 1, 1))};
    graph.outputs = {{kNoise, 0}, {kChecker, 1}, {kGradient, 2}, {kHue, 3}, {kDetail, 4}};
    return graph;
}

inline SubstancePackageGraph PlainGraph()
{
    SubstancePackageGraph graph;
    graph.prototypeName = "Plain";
    graph.inputs = {MakeSubstanceIntegerInput(kPlainSize, kSubstanceInputInteger2, "$outputsize", 4, 4),
                    MakeSubstanceFloatInput(kPlainColour, kSubstanceInputFloat4, "colour", 0.2f, 0.6f, 0.4f, 0.8f)};
    graph.nodes = {Node(kSubstanceNodeConstant, SubstanceInputParameter(kPlainColour))};
    graph.outputs = {{kPlain, 0}};
    return graph;
}

inline std::vector<uint8_t> FixturePackage()
{
    return WriteSubstancePackage({TilesGraph(), PlainGraph()});
}

// The channel record that copies a source's four channels.
inline SubstanceChannelRecord Copy(uint32_t source)
{
    SubstanceChannelRecord record = {};
    for (uint32_t c = 0; c < 4; ++c)
        record.slots[c] = {source, c, 0.0f, 1.0f};
    return record;
}

// Aligned blocks through the kit's allocation callbacks, counted.
struct CountingAllocator
{
    static int& Live()
    {
        static int live = 0;
        return live;
    }
    static int& Total()
    {
        static int total = 0;
        return total;
    }
    // The byte count asked for each live block.
    static std::map<void*, size_t>& Sizes()
    {
        static std::map<void*, size_t> sizes;
        return sizes;
    }
    static void* Allocate(size_t bytes, size_t alignment)
    {
        ++Live();
        ++Total();
        void* block = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
        Sizes()[block] = bytes;
        return block;
    }
    static void Free(void* block)
    {
        if (block)
        {
            --Live();
            Sizes().erase(block);
        }
        std::free(block);
    }
};

// One rendering context with the counting allocator, one linker.
class Kit
{
public:
    Kit()
    {
        substanceContextInitImpl(&context, this, kSubstanceContextVersion, 0);
        substanceContextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&CountingAllocator::Allocate));
        substanceContextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&CountingAllocator::Free));
        substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkTarget);
        substanceLinkerHandleInit(&linker, linkerContext);
    }
    ~Kit()
    {
        if (handle)
            substanceHandleRelease(handle);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        substanceContextRelease(context);
    }
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    int Push(const std::vector<uint8_t>& package)
    {
        return substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size());
    }
    // A created output of the channels, with its sources selected; 0 on failure.
    uint32_t Create(const SubstanceChannelRecord& channels, unsigned format = kSubstancePixelRGBA8, unsigned mipmaps = 1)
    {
        unsigned made = 0;
        if (substanceLinkerHandleCreateOutput(linker, &made, format, mipmaps, kSubstanceCreateShuffled, &channels) != 0)
            return 0;
        for (const SubstanceChannelRecord::Slot& slot : channels.slots)
            substanceLinkerHandleSelectOutputs(linker, kSubstanceSelectOne, slot.sourceOutput);
        return made;
    }
    // Links and makes the handle on the block.
    int Link()
    {
        const unsigned char* data = nullptr;
        size_t size = 0;
        if (const int result = substanceLinkerHandleLink(linker, &data, &size))
            return result;
        linked.assign(data, data + size);
        return substanceHandleInit(&handle, context, linked.data(), linked.size(), nullptr);
    }
    // The input index of an identifier, or -1.
    int InputIndex(uint32_t identifier)
    {
        SubstanceInputDescription description;
        for (unsigned i = 0; substanceHandleGetInputDesc(handle, i, &description) == 0; ++i)
            if (description.inputIdentifier == identifier)
                return int(i);
        return -1;
    }
    // Renders one output and takes its record (buffer freed by the caller with Free).
    SubstanceTextureRecord Render(uint32_t output)
    {
        SubstanceTextureRecord record = {};
        unsigned id = output;
        if (substanceHandlePushOutputs(handle, kSubstanceOutputsByIdentifier, &id, 1, 0) == 0 &&
            substanceHandleStart(handle, 0) == 0)
            substanceHandleGetOutputs(handle, kSubstanceOutputsByIdentifier, output, 1, &record);
        return record;
    }

    SubstanceContext* context = nullptr;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceHandle* handle = nullptr;
    std::vector<unsigned char> linked;
};
} // namespace SubstanceFixture
