/*
 * Turns a list of graphs into one package of 32-bit words and reads such a package back, refusing
 * it whole at the first broken rule. Writing checks nothing; sizes go in as zero and are patched
 * once known. Reading goes from the header to a size-bounded reader per graph, then through
 * inputs, nodes and outputs in that order, because nodes refer to inputs and outputs to nodes. One
 * PackageReader serves the whole package, since it carries the identifiers seen so far. The
 * remaining functions build inputs and parameters for graphs put together in code.
 */
#include "External/Substance/SubstancePackage.h"

#include "External/Substance/SubstanceBytes.h"
#include "External/Substance/SubstanceKit.h"

#include <algorithm>
#include <set>

// Inputs with these exact names drive a whole graph: the reader holds them to a fixed kind, and
// the linker binds them to the graph's size, seed and time.
const char* const kSubstanceOutputSizeInput = "$outputsize";
const char* const kSubstanceRandomSeedInput = "$randomseed";
const char* const kSubstanceTimeInput = "$time";

using substancekit::ByteReader;
using substancekit::ByteWriter;

namespace
{
// Smallest stored records: what a count is checked against before anything
// is allocated for it.
const size_t kHeaderBytes = 16;
// An empty name still takes one word, so the smallest graph is 20 bytes.
const size_t kMinGraphBytes = 5 * 4;  // size, empty name, three counts
const size_t kMinInputBytes = 7 * 4;  // identifier, kind, value, empty name
// A parameter is 24 bytes (source, input identifier, four floats), which makes a node exactly 100
// bytes.
const size_t kNodeBytes = 4 + 4 * 24; // kind, four parameters
const size_t kOutputBytes = 2 * 4;

// The order of fields must stay in step with ReadGraphBody and ReadNode, as the data carries no
// field tags.
void WriteGraph(ByteWriter& out, const SubstancePackageGraph& graph)
{
    const size_t start = out.Position();
    // The size counts its own word too: a graph with nothing in it states 20, of which the reader
    // takes the 16 bytes that follow.
    out.Word(0); // byte size, patched below
    out.String(graph.prototypeName);
    out.Word(uint32_t(graph.inputs.size()));
    for (const SubstancePackageInput& input : graph.inputs)
    {
        out.Word(input.identifier);
        out.Word(input.kind);
        for (uint32_t word : input.defaultValue)
            out.Word(word);
        out.String(input.name);
    }
    out.Word(uint32_t(graph.nodes.size()));
    for (const SubstancePackageNode& node : graph.nodes)
    {
        out.Word(node.kind);
        for (const SubstancePackageParameter& parameter : node.parameters)
        {
            out.Word(parameter.source);
            out.Word(parameter.inputIdentifier);
            for (float value : parameter.value)
                out.Float(value);
        }
    }
    out.Word(uint32_t(graph.outputs.size()));
    for (const SubstancePackageOutput& output : graph.outputs)
    {
        out.Word(output.identifier);
        out.Word(output.node);
    }
    out.PatchWord(start, uint32_t(out.Position() - start));
}

// The kind a driving input must have, or -1 for other names.
int RequiredKindOfName(const std::string& name)
{
    if (name == kSubstanceOutputSizeInput)
        return kSubstanceInputInteger2;
    if (name == kSubstanceRandomSeedInput)
        return kSubstanceInputInteger;
    if (name == kSubstanceTimeInput)
        return kSubstanceInputFloat;
    return -1;
}

// One instance must serve exactly one package, because its identifier sets live on between calls
// of ReadGraph. Inputs and outputs are tracked apart, so input 5 and output 5 may both exist.
class PackageReader
{
public:
    bool ReadGraph(ByteReader& in, SubstancePackageGraph& graph)
    {
        uint32_t byteSize;
        ByteReader body(nullptr, 0);
        // The graph's own bytes: nothing of it may reach past its stated size.
        if (!in.Word(byteSize) || byteSize < kMinGraphBytes || !in.Take(byteSize - 4, body))
            return false;
        // Bytes left over within the stated size are an error, just as a body that ends too early
        // is.
        return ReadGraphBody(body, graph) && body.Remaining() == 0;
    }

private:
    bool ReadGraphBody(ByteReader& in, SubstancePackageGraph& graph)
    {
        if (!in.String(graph.prototypeName, kSubstanceMaxNameBytes))
            return false;
        uint32_t count;
        // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it
        // keeps the resize within what the data could fill: with 100 bytes left, at most 3 inputs
        // of 28 bytes pass.
        if (!in.Word(count) || count > kSubstanceMaxGraphInputs || count > in.Remaining() / kMinInputBytes)
            return false;
        graph.inputs.resize(count);
        // Local to the call, so names must be unique within a graph but may repeat in other
        // graphs.
        std::set<std::string> names;
        for (SubstancePackageInput& input : graph.inputs)
        {
            if (!in.Word(input.identifier) || !in.Word(input.kind) || !in.Words(input.defaultValue, 4) ||
                !in.String(input.name, kSubstanceMaxNameBytes))
                return false;
            // The insertions double as the duplicate tests. Zero is refused as an identifier
            // because a value parameter carries 0 to say that it names no input.
            if (input.identifier == 0 || input.kind >= kSubstanceInputKindCount || !m_InputIdentifiers.insert(input.identifier).second ||
                !names.insert(input.name).second)
                return false;
            const int required = RequiredKindOfName(input.name);
            if (required >= 0 && input.kind != uint32_t(required))
                return false;
        }
        if (!in.Word(count) || count > kSubstanceMaxGraphNodes || count > in.Remaining() / kNodeBytes)
            return false;
        graph.nodes.resize(count);
        for (SubstancePackageNode& node : graph.nodes)
            if (!ReadNode(in, graph, node))
                return false;
        if (!in.Word(count) || count > kSubstanceMaxGraphOutputs || count > in.Remaining() / kOutputBytes)
            return false;
        graph.outputs.resize(count);
        for (SubstancePackageOutput& output : graph.outputs)
        {
            if (!in.Word(output.identifier) || !in.Word(output.node))
                return false;
            // A graph without nodes can have no outputs, since any index fails against a size of
            // 0.
            if (output.identifier == 0 || output.node >= graph.nodes.size() || !m_OutputIdentifiers.insert(output.identifier).second)
                return false;
        }
        return true;
    }

    bool ReadNode(ByteReader& in, const SubstancePackageGraph& graph, SubstancePackageNode& node)
    {
        if (!in.Word(node.kind) || node.kind >= kSubstanceNodeKindCount)
            return false;
        for (int p = 0; p < 4; ++p)
        {
            SubstancePackageParameter& parameter = node.parameters[p];
            if (!in.Word(parameter.source) || !in.Word(parameter.inputIdentifier))
                return false;
            for (float& value : parameter.value)
                if (!in.Float(value))
                    return false;
            // The first parameter of an image tint is its image. It must name an input, so a plain
            // value is refused there.
            const bool wantsImage = node.kind == kSubstanceNodeImageTint && p == 0;
            if (parameter.source == kSubstanceParameterValue)
            {
                if (wantsImage || parameter.inputIdentifier != 0)
                    return false;
                continue;
            }
            if (parameter.source != kSubstanceParameterInput)
                return false;
            // Only this graph's own inputs are searched, so a node cannot read an input of another
            // graph even though identifiers are unique across the package.
            const auto input = std::find_if(graph.inputs.begin(), graph.inputs.end(), [&](const SubstancePackageInput& candidate) {
                return candidate.identifier == parameter.inputIdentifier;
            });
            if (input == graph.inputs.end())
                return false;
            // An image feeds only the tint's image; everything else reads numbers.
            if (wantsImage ? input->kind != kSubstanceInputImage : SubstanceInputComponentCount(input->kind) == 0)
                return false;
        }
        return true;
    }

    std::set<uint32_t> m_InputIdentifiers;
    std::set<uint32_t> m_OutputIdentifiers;
};
} // namespace

std::vector<uint8_t> WriteSubstancePackage(const std::vector<SubstancePackageGraph>& graphs)
{
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.Word(kSubstancePackageMagic);
    out.Word(kSubstancePackageVersion);
    out.Word(0); // total size, patched below
    out.Word(uint32_t(graphs.size()));
    for (const SubstancePackageGraph& graph : graphs)
        WriteGraph(out, graph);
    // Byte 8 is the third header word, after magic and version. The total includes the header, and
    // the reader requires it to equal the size it is given.
    out.PatchWord(8, uint32_t(bytes.size()));
    return bytes;
}

int ReadSubstancePackage(const void* data, size_t size, std::vector<SubstancePackageGraph>& graphs)
{
    // Cleared first and filled only by the final swap, so the caller gets either the complete
    // package or an empty list.
    graphs.clear();
    ByteReader in(data, size);
    uint32_t magic, version, totalSize, graphCount;
    if (data == nullptr || size < kHeaderBytes || !in.Word(magic) || !in.Word(version) || !in.Word(totalSize) ||
        !in.Word(graphCount))
        return kSubstanceErrorBadData;
    if (magic != kSubstancePackageMagic || version != kSubstancePackageVersion || totalSize != size ||
        graphCount > kSubstanceMaxGraphs || graphCount > in.Remaining() / kMinGraphBytes)
        return kSubstanceErrorBadData;
    PackageReader reader;
    std::vector<SubstancePackageGraph> read(graphCount);
    for (SubstancePackageGraph& graph : read)
        if (!reader.ReadGraph(in, graph))
            return kSubstanceErrorBadData;
    // Bytes after the last graph are refused, even when the header's total size accounts for them.
    if (in.Remaining() != 0)
        return kSubstanceErrorBadData;
    graphs.swap(read);
    return kSubstanceOk;
}

// The kind is stored as given and not compared with the float values. The name must not be null,
// since a string is assigned from it.
SubstancePackageInput MakeSubstanceFloatInput(uint32_t identifier, uint32_t kind, const char* name, float x, float y, float z, float w)
{
    SubstancePackageInput input;
    input.identifier = identifier;
    input.kind = kind;
    input.name = name;
    const float values[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        input.defaultValue[i] = substancekit::FloatBits(values[i]);
    return input;
}

SubstancePackageInput MakeSubstanceIntegerInput(uint32_t identifier, uint32_t kind, const char* name, int32_t x, int32_t y,
                                                int32_t z, int32_t w)
{
    SubstancePackageInput input;
    input.identifier = identifier;
    input.kind = kind;
    input.name = name;
    const int32_t values[4] = {x, y, z, w};
    // Negative values keep their two's complement bits: -1 is stored as 0xFFFFFFFF and read back
    // through int32_t.
    for (int i = 0; i < 4; ++i)
        input.defaultValue[i] = uint32_t(values[i]);
    return input;
}

// An image has no numeric default, so the value words stay as the struct sets them.
SubstancePackageInput MakeSubstanceImageInput(uint32_t identifier, const char* name)
{
    SubstancePackageInput input;
    input.identifier = identifier;
    input.kind = kSubstanceInputImage;
    input.name = name;
    return input;
}

// Sets only the four floats; the source and input identifier keep the struct's defaults.
SubstancePackageParameter SubstanceValueParameter(float x, float y, float z, float w)
{
    SubstancePackageParameter parameter;
    parameter.value[0] = x;
    parameter.value[1] = y;
    parameter.value[2] = z;
    parameter.value[3] = w;
    return parameter;
}

// The identifier must belong to an input of the same graph, which is checked only when the package
// is read.
SubstancePackageParameter SubstanceInputParameter(uint32_t inputIdentifier)
{
    SubstancePackageParameter parameter;
    parameter.source = kSubstanceParameterInput;
    parameter.inputIdentifier = inputIdentifier;
    return parameter;
}
