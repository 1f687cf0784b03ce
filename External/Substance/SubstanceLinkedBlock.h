#pragma once
// The linked block: what the linker hands to handles. One contiguous,
// relocatable block of little-endian 32-bit words (offsets, never pointers),
// so that callers may copy it anywhere:
//
//   header   magic "TXLK", version 1, total byte size, then the counts of
//            graphs, inputs, nodes and outputs, and the byte size of the
//            name table
//   graphs   per graph three parameters: output size, seed, time
//   inputs   identifier, kind, default value (4 words), name offset, name
//            length
//   nodes    graph index, kind, four parameters
//   outputs  identifier, graph index, format code, mipmaps, useLevels, four
//            slots of (node index, source channel, range low, range high)
//   names    the inputs' names, each followed by a zero byte, padded to 4
//
// A parameter is six words: source (0: the four value words, 1: the linked
// input whose index follows), input index, value (float32 bits for node
// parameters, int32 for the output size and seed, float32 for the time).
//
// Only the kit's own linker makes these blocks, but handles check one as
// they would any outside data before they use it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace substancekit
{
enum : uint32_t
{
    kLinkedMagic = 0x4B4C5854u, // "TXLK"
    kLinkedVersion = 1u,
    kLinkedHeaderBytes = 8 * 4
};

struct LinkedParameter
{
    uint32_t source = 0;
    uint32_t inputIndex = 0;
    uint32_t value[4] = {};
};

struct LinkedGraph
{
    LinkedParameter outputSize, seed, time;
};

struct LinkedInput
{
    uint32_t identifier = 0;
    uint32_t kind = 0;
    uint32_t defaultValue[4] = {};
    uint32_t nameOffset = 0;
    uint32_t nameLength = 0;
};

struct LinkedNode
{
    uint32_t graph = 0;
    uint32_t kind = 0;
    LinkedParameter parameters[4];
};

struct LinkedSlot
{
    uint32_t node = 0;
    uint32_t channel = 0;
    float low = 0, high = 1;
};

struct LinkedOutput
{
    uint32_t identifier = 0;
    uint32_t graph = 0;
    uint32_t formatCode = 0;
    uint32_t mipmaps = 0;
    uint32_t useLevels = 0;
    LinkedSlot slots[4];
};

struct LinkedCounts
{
    uint32_t totalSize = 0;
    uint32_t graphs = 0, inputs = 0, nodes = 0, outputs = 0;
    uint32_t nameBytes = 0;
};

std::vector<uint8_t> WriteLinkedBlock(const std::vector<LinkedGraph>& graphs, const std::vector<LinkedInput>& inputs,
                                      const std::vector<LinkedNode>& nodes, const std::vector<LinkedOutput>& outputs,
                                      const std::vector<char>& names);

// The header's counts, checked against each other and against size (size 0:
// the block states its own size, and its header is trusted to be readable).
bool ReadLinkedCounts(const uint8_t* data, size_t size, LinkedCounts& counts);
// Fills arrays of the counted lengths; checks every index, kind and name.
// names points into the block.
bool ReadLinkedRecords(const uint8_t* data, const LinkedCounts& counts, LinkedGraph* graphs, LinkedInput* inputs,
                       LinkedNode* nodes, LinkedOutput* outputs, const char** names);
} // namespace substancekit
