#include "External/Substance/SubstanceLinkedBlock.h"

#include "External/Substance/SubstanceBytes.h"
#include "External/Substance/SubstanceEncode.h"
#include "External/Substance/SubstanceKit.h"
#include "External/Substance/SubstancePackage.h"

namespace substancekit
{
namespace
{
const size_t kParameterWords = 6;
const size_t kGraphWords = 3 * kParameterWords;
const size_t kInputWords = 8;
const size_t kNodeWords = 2 + 4 * kParameterWords;
const size_t kOutputWords = 5 + 4 * 4;

void WriteParameter(ByteWriter& out, const LinkedParameter& parameter)
{
    out.Word(parameter.source);
    out.Word(parameter.inputIndex);
    for (uint32_t word : parameter.value)
        out.Word(word);
}

bool ReadParameter(ByteReader& in, const LinkedCounts& counts, LinkedParameter& parameter)
{
    if (!in.Word(parameter.source) || !in.Word(parameter.inputIndex) || !in.Words(parameter.value, 4))
        return false;
    if (parameter.source == kSubstanceParameterValue)
        return true;
    return parameter.source == kSubstanceParameterInput && parameter.inputIndex < counts.inputs;
}

// Bytes of the records the counts promise, or 0 when they overflow.
uint64_t RecordBytes(const LinkedCounts& counts)
{
    return uint64_t(kLinkedHeaderBytes) + 4 * (uint64_t(counts.graphs) * kGraphWords + uint64_t(counts.inputs) * kInputWords +
                                                uint64_t(counts.nodes) * kNodeWords + uint64_t(counts.outputs) * kOutputWords) +
           counts.nameBytes;
}
} // namespace

std::vector<uint8_t> WriteLinkedBlock(const std::vector<LinkedGraph>& graphs, const std::vector<LinkedInput>& inputs,
                                      const std::vector<LinkedNode>& nodes, const std::vector<LinkedOutput>& outputs,
                                      const std::vector<char>& names)
{
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    const uint32_t nameBytes = uint32_t((names.size() + 3) & ~size_t(3));
    out.Word(kLinkedMagic);
    out.Word(kLinkedVersion);
    out.Word(0); // total size, patched below
    out.Word(uint32_t(graphs.size()));
    out.Word(uint32_t(inputs.size()));
    out.Word(uint32_t(nodes.size()));
    out.Word(uint32_t(outputs.size()));
    out.Word(nameBytes);
    for (const LinkedGraph& graph : graphs)
    {
        WriteParameter(out, graph.outputSize);
        WriteParameter(out, graph.seed);
        WriteParameter(out, graph.time);
    }
    for (const LinkedInput& input : inputs)
    {
        out.Word(input.identifier);
        out.Word(input.kind);
        for (uint32_t word : input.defaultValue)
            out.Word(word);
        out.Word(input.nameOffset);
        out.Word(input.nameLength);
    }
    for (const LinkedNode& node : nodes)
    {
        out.Word(node.graph);
        out.Word(node.kind);
        for (const LinkedParameter& parameter : node.parameters)
            WriteParameter(out, parameter);
    }
    for (const LinkedOutput& output : outputs)
    {
        out.Word(output.identifier);
        out.Word(output.graph);
        out.Word(output.formatCode);
        out.Word(output.mipmaps);
        out.Word(output.useLevels);
        for (const LinkedSlot& slot : output.slots)
        {
            out.Word(slot.node);
            out.Word(slot.channel);
            out.Float(slot.low);
            out.Float(slot.high);
        }
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.resize(bytes.size() + (nameBytes - names.size()), 0);
    out.PatchWord(8, uint32_t(bytes.size()));
    return bytes;
}

bool ReadLinkedCounts(const uint8_t* data, size_t size, LinkedCounts& counts)
{
    if (data == nullptr || (size != 0 && size < kLinkedHeaderBytes))
        return false;
    ByteReader in(data, kLinkedHeaderBytes);
    uint32_t magic, version;
    in.Word(magic);
    in.Word(version);
    in.Word(counts.totalSize);
    in.Word(counts.graphs);
    in.Word(counts.inputs);
    in.Word(counts.nodes);
    in.Word(counts.outputs);
    in.Word(counts.nameBytes);
    if (magic != kLinkedMagic || version != kLinkedVersion || (size != 0 && counts.totalSize != size))
        return false;
    return counts.nameBytes % 4 == 0 && RecordBytes(counts) == counts.totalSize;
}

bool ReadLinkedRecords(const uint8_t* data, const LinkedCounts& counts, LinkedGraph* graphs, LinkedInput* inputs,
                       LinkedNode* nodes, LinkedOutput* outputs, const char** names)
{
    ByteReader in(data, counts.totalSize);
    uint32_t header[8];
    in.Words(header, 8);
    for (uint32_t g = 0; g < counts.graphs; ++g)
        if (!ReadParameter(in, counts, graphs[g].outputSize) || !ReadParameter(in, counts, graphs[g].seed) ||
            !ReadParameter(in, counts, graphs[g].time))
            return false;
    const char* nameTable = reinterpret_cast<const char*>(data) + (counts.totalSize - counts.nameBytes);
    for (uint32_t i = 0; i < counts.inputs; ++i)
    {
        LinkedInput& input = inputs[i];
        if (!in.Word(input.identifier) || !in.Word(input.kind) || !in.Words(input.defaultValue, 4) || !in.Word(input.nameOffset) ||
            !in.Word(input.nameLength))
            return false;
        if (input.kind >= kSubstanceInputKindCount || input.nameOffset > counts.nameBytes ||
            input.nameLength >= counts.nameBytes - input.nameOffset || nameTable[input.nameOffset + input.nameLength] != 0)
            return false;
    }
    for (uint32_t n = 0; n < counts.nodes; ++n)
    {
        LinkedNode& node = nodes[n];
        if (!in.Word(node.graph) || !in.Word(node.kind) || node.graph >= counts.graphs || node.kind >= kSubstanceNodeKindCount)
            return false;
        for (int p = 0; p < 4; ++p)
            if (!ReadParameter(in, counts, node.parameters[p]))
                return false;
        const LinkedParameter& image = node.parameters[0];
        if (node.kind == kSubstanceNodeImageTint &&
            (image.source != kSubstanceParameterInput || inputs[image.inputIndex].kind != kSubstanceInputImage))
            return false;
    }
    for (uint32_t o = 0; o < counts.outputs; ++o)
    {
        LinkedOutput& output = outputs[o];
        if (!in.Word(output.identifier) || !in.Word(output.graph) || !in.Word(output.formatCode) || !in.Word(output.mipmaps) ||
            !in.Word(output.useLevels))
            return false;
        if (output.graph >= counts.graphs || !IsOutputFormatCode(output.formatCode) || output.useLevels > 1)
            return false;
        for (LinkedSlot& slot : output.slots)
            if (!in.Word(slot.node) || !in.Word(slot.channel) || !in.Float(slot.low) || !in.Float(slot.high) ||
                slot.node >= counts.nodes || slot.channel > 3 || nodes[slot.node].graph != output.graph)
                return false;
    }
    *names = nameTable;
    return true;
}
} // namespace substancekit
