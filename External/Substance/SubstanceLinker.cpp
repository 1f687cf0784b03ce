// The linker: pushed graphs with their renamed identifiers, constants,
// created (shuffled) outputs and the selection, linked into one block.
#include "External/Substance/SubstanceBytes.h"
#include "External/Substance/SubstanceEncode.h"
#include "External/Substance/SubstanceKit.h"
#include "External/Substance/SubstanceLinkedBlock.h"
#include "External/Substance/SubstancePackage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace substancekit;

// Holds the callback through which handles report renamed identifiers. A handle keeps a plain
// pointer to its context and reads it when it renames, so the context must stay alive as long as
// packages are pushed to the handle.
struct SubstanceLinkerContext
{
    SubstanceIdentifierCollisionCallback collision = nullptr;
};

namespace
{
// A node parameter once adopted: either four floats or an input given by its position in the
// graph's input list. A position stays right when identifiers are renamed, which a stored
// identifier would not.
struct LinkerParameter
{
    uint32_t source = kSubstanceParameterValue;
    uint32_t inputIndex = 0; // within the graph
    float value[4] = {};
};

struct LinkerNode
{
    uint32_t kind = 0;
    LinkerParameter parameters[4];
};

// An input as pushed, plus the value it may be frozen to. The words hold int32 or float32 bits
// depending on kind. Once constant is set, Link leaves the input out of the block and writes
// constantValue into the parameters that read it.
struct LinkerInput
{
    uint32_t identifier = 0;
    uint32_t kind = 0;
    uint32_t defaultValue[4] = {};
    std::string name;
    bool constant = false;
    uint32_t constantValue[4] = {};
};

struct LinkerGraph
{
    std::string prototypeName;
    std::vector<LinkerInput> inputs;
    std::vector<LinkerNode> nodes;
    std::vector<SubstancePackageOutput> outputs;
};

// An output the caller asked for. Its slots name graph outputs by identifier and are resolved only
// in Link, so the sources may be pushed or selected after the output is created.
struct CreatedOutput
{
    uint32_t identifier = 0;
    uint32_t formatCode = 0;
    uint32_t mipmaps = 0;
    SubstanceChannelRecord channels = {};
};

enum CollisionKind
{
    kCollisionOutput = 0,
    kCollisionInput = 1
};

// The smallest identifier above every one in use (or, past the top, the
// first free one), so that a rename never meets an identifier again.
uint32_t FreshIdentifier(const std::set<uint32_t>& used, uint32_t floor)
{
    // The floor covers identifiers that are not in the set yet. With used {3, 7} and floor 12 the
    // result is 13; with floor 0 it is 8. The result is never zero, which the package reader
    // refuses as an identifier.
    uint32_t top = std::max(floor, used.empty() ? 0u : *used.rbegin());
    if (top < UINT32_MAX)
        return top + 1;
    // Reached when the top is UINT32_MAX, where adding one would wrap to zero. The set is walked
    // in ascending order: with {1, 2, 4, UINT32_MAX} the candidate goes 1, 2, 3 and the walk stops
    // at 4, giving 3.
    uint32_t candidate = 1;
    for (uint32_t id : used)
    {
        if (id > candidate)
            break;
        if (id == candidate)
            ++candidate;
    }
    return candidate;
}

// The flag picks which of the two separate identifier spaces is scanned. The result is 0 when the
// graphs hold none.
uint32_t HighestIdentifier(const std::vector<SubstancePackageGraph>& graphs, bool inputs)
{
    uint32_t top = 0;
    for (const SubstancePackageGraph& graph : graphs)
    {
        if (inputs)
            for (const SubstancePackageInput& input : graph.inputs)
                top = std::max(top, input.identifier);
        else
            for (const SubstancePackageOutput& output : graph.outputs)
                top = std::max(top, output.identifier);
    }
    return top;
}

// An input's value as four floats (integer kinds converted).
void ValueAsFloats(uint32_t kind, const uint32_t* words, uint32_t* out)
{
    const bool integer = SubstanceInputIsInteger(kind);
    // Integer words hold signed values, so they pass through int32_t first: 0xFFFFFFFF becomes the
    // bits of -1.0f, not of 4294967296.0f. Other kinds already hold float bits and are copied.
    for (int c = 0; c < 4; ++c)
        out[c] = integer ? FloatBits(float(int32_t(words[c]))) : words[c];
}
} // namespace

// What callers push, create and select gathers here, and nothing is combined until Link. The
// identifier sets span all pushes, which keeps identifiers unique over the whole handle. Link
// changes only the linked block, so it can be run again after further calls.
struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    std::vector<LinkerGraph> graphs;
    std::vector<CreatedOutput> created;
    std::set<uint32_t> inputIdentifiers;
    std::set<uint32_t> outputIdentifiers; // graph and created outputs
    // Consulted only when at least one output was created; such an output is linked only if the
    // sources of all four slots are in this set.
    std::set<uint32_t> selected;          // graph outputs
    // Owns the bytes last handed out by Link. The caller's pointer lasts until the next successful
    // Link or the release of the handle.
    std::vector<uint8_t> linked;

    // (graph, output) of a graph output identifier; false when none has it.
    bool FindGraphOutput(uint32_t identifier, size_t& graph, size_t& output) const
    {
        // Created outputs are not searched, so their identifiers cannot serve as a channel source
        // or be selected. When the search fails, graph and output hold no usable position.
        for (graph = 0; graph < graphs.size(); ++graph)
            for (output = 0; output < graphs[graph].outputs.size(); ++output)
                if (graphs[graph].outputs[output].identifier == identifier)
                    return true;
        return false;
    }

    // Runs in the middle of Adopt. The graph joins the handle's list only after Adopt returns, so
    // a callback cannot yet find the renamed input or output through the handle.
    void Report(CollisionKind kind, uint32_t previous, uint32_t renamed)
    {
        if (context->collision)
            context->collision(this, unsigned(kind), previous, renamed);
    }

    // Renames what is already taken in this handle. The floors are the highest identifiers of the
    // whole package being pushed: if the handle holds input 5 and the package brings 5 and 6, the
    // first becomes 7 and 6 keeps its number. Without the floor the first would become 6 and force
    // the second to change too.
    LinkerGraph Adopt(const SubstancePackageGraph& stored, uint32_t inputFloor, uint32_t outputFloor)
    {
        LinkerGraph graph;
        graph.prototypeName = stored.prototypeName;
        for (const SubstancePackageNode& node : stored.nodes)
        {
            LinkerNode adopted;
            adopted.kind = node.kind;
            for (int p = 0; p < 4; ++p)
            {
                const SubstancePackageParameter& parameter = node.parameters[p];
                adopted.parameters[p].source = parameter.source;
                std::memcpy(adopted.parameters[p].value, parameter.value, sizeof parameter.value);
                // Matched against the stored identifiers, which the renaming below does not touch.
                // The package reader has already made sure that a named input exists in this
                // graph.
                for (uint32_t i = 0; i < stored.inputs.size(); ++i)
                    if (parameter.source == kSubstanceParameterInput && stored.inputs[i].identifier == parameter.inputIdentifier)
                        adopted.parameters[p].inputIndex = i;
            }
            graph.nodes.push_back(adopted);
        }
        for (const SubstancePackageInput& input : stored.inputs)
        {
            LinkerInput adopted;
            adopted.identifier = input.identifier;
            adopted.kind = input.kind;
            std::memcpy(adopted.defaultValue, input.defaultValue, sizeof input.defaultValue);
            adopted.name = input.name;
            if (inputIdentifiers.count(adopted.identifier) != 0)
            {
                adopted.identifier = FreshIdentifier(inputIdentifiers, inputFloor);
                Report(kCollisionInput, input.identifier, adopted.identifier);
            }
            // Entered at once, under its final number, so that the next rename in this push starts
            // above it.
            inputIdentifiers.insert(adopted.identifier);
            graph.inputs.push_back(adopted);
        }
        for (const SubstancePackageOutput& output : stored.outputs)
        {
            // The copy keeps the output's node index, which stays right because the nodes were
            // adopted in their stored order.
            SubstancePackageOutput adopted = output;
            if (outputIdentifiers.count(adopted.identifier) != 0)
            {
                adopted.identifier = FreshIdentifier(outputIdentifiers, outputFloor);
                Report(kCollisionOutput, output.identifier, adopted.identifier);
            }
            outputIdentifiers.insert(adopted.identifier);
            graph.outputs.push_back(adopted);
        }
        return graph;
    }

    int Link(const unsigned char** data, size_t* size);
};

namespace
{
// The linked form of one graph's driving input, by name.
LinkedParameter DrivingParameter(const LinkerGraph& graph, const std::vector<uint32_t>& linkedIndex, const char* name,
                                 const uint32_t* fallback)
{
    // Starts as a plain value with the fallback's words, which stand when the graph has no input
    // of this name.
    LinkedParameter parameter;
    std::memcpy(parameter.value, fallback, sizeof parameter.value);
    for (size_t i = 0; i < graph.inputs.size(); ++i)
    {
        const LinkerInput& input = graph.inputs[i];
        if (input.name != name)
            continue;
        // The words are copied without conversion: the package reader holds the driving inputs to
        // fixed kinds, so size and seed are int32 words and time is float32, as the block wants
        // them.
        if (input.constant)
            std::memcpy(parameter.value, input.constantValue, sizeof parameter.value);
        else
        {
            parameter.source = kSubstanceParameterInput;
            // Positions in the graph's list and in the block differ, because the block skips
            // constant inputs and also holds those of other graphs.
            parameter.inputIndex = linkedIndex[i];
        }
    }
    return parameter;
}
} // namespace

// Works in three steps: choose the outputs whose sources are available, link the graphs they need,
// then write the outputs with indices into the linked graphs and nodes. An error leaves the
// earlier block, data and size as they were. If no output can be chosen, the call still succeeds
// with empty lists.
int SubstanceLinkerHandle::Link(const unsigned char** data, size_t* size)
{
    // With no output created, every graph output is linked as it is (RGBA8,
    // one level, under its own identifier): a package linked alone can be
    // inspected.
    std::vector<CreatedOutput> asTheyAre;
    const bool everyOutput = created.empty();
    if (everyOutput)
        for (const LinkerGraph& graph : graphs)
            for (const SubstancePackageOutput& output : graph.outputs)
            {
                CreatedOutput plain;
                plain.identifier = output.identifier;
                plain.mipmaps = 1;
                // The four channels come from the same output in their own order with range 0 to
                // 1, and useLevels stays 0.
                for (uint32_t c = 0; c < 4; ++c)
                    plain.channels.slots[c] = {output.identifier, c, 0.0f, 1.0f};
                asTheyAre.push_back(plain);
            }

    // The created outputs to link, with their graph.
    std::vector<std::pair<const CreatedOutput*, size_t>> chosen;
    // The loop runs over one of the two vectors itself, not a copy. The pointers kept in chosen
    // rely on that, and on neither vector growing before the end of Link.
    for (const CreatedOutput& output : everyOutput ? asTheyAre : created)
    {
        bool complete = true;
        size_t outputGraph = SIZE_MAX;
        for (const SubstanceChannelRecord::Slot& slot : output.channels.slots)
        {
            size_t graph, index;
            // An output with a missing or unselected source is left out without an error, even if
            // only one of its four slots is affected.
            if (!FindGraphOutput(slot.sourceOutput, graph, index) || (!everyOutput && selected.count(slot.sourceOutput) == 0))
            {
                complete = false;
                break;
            }
            // SIZE_MAX means that no slot was resolved yet. A linked output has room for a single
            // graph index, so a second graph cannot be expressed.
            if (outputGraph != SIZE_MAX && graph != outputGraph)
                return kSubstanceErrorBadData; // channels of one output come from one graph
            outputGraph = graph;
        }
        if (complete)
            chosen.push_back({&output, outputGraph});
    }

    std::vector<LinkedGraph> linkedGraphs;
    std::vector<LinkedInput> linkedInputs;
    std::vector<LinkedNode> linkedNodes;
    std::vector<LinkedOutput> linkedOutputs;
    std::vector<char> names;
    std::map<size_t, uint32_t> graphIndex; // linker graph to linked graph
    std::map<size_t, uint32_t> nodeBase;   // linker graph to its first linked node
    // Only graphs that a chosen output reads are linked, once each and in push order: outputs from
    // graphs 2, 0 and 2 give graph 0 the linked index 0 and graph 2 the index 1.
    for (const auto& entry : chosen)
        graphIndex.emplace(entry.second, 0);
    for (auto& entry : graphIndex)
    {
        const LinkerGraph& graph = graphs[entry.first];
        entry.second = uint32_t(linkedGraphs.size());
        // Constant inputs keep a 0 here that is never used, since both places that read this table
        // test constant first.
        std::vector<uint32_t> inputIndex(graph.inputs.size(), 0);
        for (size_t i = 0; i < graph.inputs.size(); ++i)
        {
            const LinkerInput& input = graph.inputs[i];
            if (input.constant)
                continue;
            inputIndex[i] = uint32_t(linkedInputs.size());
            LinkedInput linked;
            linked.identifier = input.identifier;
            linked.kind = input.kind;
            std::memcpy(linked.defaultValue, input.defaultValue, sizeof linked.defaultValue);
            // The offset is taken before the name is added, and the length leaves out the closing
            // zero: the names ab and cde get offsets 0 and 3 and lengths 2 and 3.
            linked.nameOffset = uint32_t(names.size());
            linked.nameLength = uint32_t(input.name.size());
            names.insert(names.end(), input.name.begin(), input.name.end());
            names.push_back(0);
            linkedInputs.push_back(linked);
        }
        // Fallbacks for graphs that lack a driving input. Zero words serve both seed and time,
        // since they read as 0 in int32 and in float32.
        const uint32_t defaultSize[4] = {kSubstanceDefaultOutputSizeLog2, kSubstanceDefaultOutputSizeLog2, 0, 0};
        const uint32_t zero[4] = {};
        LinkedGraph linkedGraph;
        linkedGraph.outputSize = DrivingParameter(graph, inputIndex, kSubstanceOutputSizeInput, defaultSize);
        linkedGraph.seed = DrivingParameter(graph, inputIndex, kSubstanceRandomSeedInput, zero);
        linkedGraph.time = DrivingParameter(graph, inputIndex, kSubstanceTimeInput, zero);
        linkedGraphs.push_back(linkedGraph);

        // Nodes are appended graph after graph, so this base turns a node index within the graph
        // into one within the block: with 3 nodes linked before, node 1 of this graph is block
        // node 4.
        nodeBase[entry.first] = uint32_t(linkedNodes.size());
        for (const LinkerNode& node : graph.nodes)
        {
            LinkedNode linked;
            linked.graph = entry.second;
            linked.kind = node.kind;
            for (int p = 0; p < 4; ++p)
            {
                const LinkerParameter& parameter = node.parameters[p];
                LinkedParameter& out = linked.parameters[p];
                for (int c = 0; c < 4; ++c)
                    out.value[c] = FloatBits(parameter.value[c]);
                if (parameter.source != kSubstanceParameterInput)
                    continue;
                const LinkerInput& input = graph.inputs[parameter.inputIndex];
                // A frozen input turns into a plain value: source stays 0, and integers become
                // floats because node parameters are float32 in the block.
                if (input.constant)
                    ValueAsFloats(input.kind, input.constantValue, out.value);
                else
                {
                    out.source = kSubstanceParameterInput;
                    out.inputIndex = inputIndex[parameter.inputIndex];
                }
            }
            linkedNodes.push_back(linked);
        }
    }
    for (const auto& entry : chosen)
    {
        const CreatedOutput& output = *entry.first;
        const LinkerGraph& graph = graphs[entry.second];
        LinkedOutput linked;
        linked.identifier = output.identifier;
        linked.graph = graphIndex[entry.second];
        linked.formatCode = output.formatCode;
        linked.mipmaps = output.mipmaps;
        linked.useLevels = output.channels.useLevels;
        for (int s = 0; s < 4; ++s)
        {
            const SubstanceChannelRecord::Slot& slot = output.channels.slots[s];
            size_t graphFound = 0, index = 0;
            // The result needs no test: the pass that filled chosen found these same sources, and
            // all in this graph, so index applies to its outputs.
            FindGraphOutput(slot.sourceOutput, graphFound, index);
            linked.slots[s].node = nodeBase[entry.second] + graph.outputs[index].node;
            linked.slots[s].channel = slot.sourceChannel;
            linked.slots[s].low = slot.rangeLow;
            linked.slots[s].high = slot.rangeHigh;
        }
        linkedOutputs.push_back(linked);
    }
    linked = WriteLinkedBlock(linkedGraphs, linkedInputs, linkedNodes, linkedOutputs, names);
    *data = linked.data();
    *size = linked.size();
    return kSubstanceOk;
}

int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned version, unsigned target)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Tested before anything is allocated, so a mismatch leaves the caller's pointer unwritten.
    if (version != kSubstanceLinkerVersion || target != kSubstanceLinkTarget)
        return kSubstanceErrorVersion;
    *context = new (std::nothrow) SubstanceLinkerContext;
    return *context ? kSubstanceOk : kSubstanceErrorOutOfMemory;
}

int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned callbackId, void* function)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (callbackId != kSubstanceCallbackIdentifierCollision)
        return kSubstanceErrorUnknownCallback;
    // The pointer must come from a function of the callback type, since void* carries no
    // signature. Null turns reporting off, as Report tests for it.
    context->collision = reinterpret_cast<SubstanceIdentifierCollisionCallback>(function);
    return kSubstanceOk;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    delete context;
    return kSubstanceOk;
}

// The handle borrows the context: releasing the handle leaves the context in place, and several
// handles may share one.
int substanceLinkerHandleInit(SubstanceLinkerHandle** linker, SubstanceLinkerContext* context)
{
    if (linker == nullptr || context == nullptr)
        return kSubstanceErrorInvalidArgument;
    *linker = new (std::nothrow) SubstanceLinkerHandle;
    if (*linker == nullptr)
        return kSubstanceErrorOutOfMemory;
    (*linker)->context = context;
    return kSubstanceOk;
}

// The package is read and checked in full before the handle changes, so a failed read leaves it as
// it was. The floors are taken over all graphs first, because a rename in the first graph must
// also avoid the identifiers of the last. Pushing a package twice gives the second copy new
// identifiers.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* linker, const void* data, size_t size)
{
    if (linker == nullptr || data == nullptr)
        return kSubstanceErrorInvalidArgument;
    std::vector<SubstancePackageGraph> graphs;
    if (const int result = ReadSubstancePackage(data, size, graphs))
        return result;
    const uint32_t inputFloor = HighestIdentifier(graphs, true);
    const uint32_t outputFloor = HighestIdentifier(graphs, false);
    for (const SubstancePackageGraph& graph : graphs)
        linker->graphs.push_back(linker->Adopt(graph, inputFloor, outputFloor));
    return kSubstanceOk;
}

// Expects the identifier the input has in this handle, which after a collision is the renamed one.
// The value takes effect at the next Link, and a second call replaces it.
int substanceLinkerConstifyInput(SubstanceLinkerHandle* linker, unsigned inputIdentifier, const int value[4])
{
    if (linker == nullptr || value == nullptr)
        return kSubstanceErrorInvalidArgument;
    for (LinkerGraph& graph : linker->graphs)
        for (LinkerInput& input : graph.inputs)
        {
            if (input.identifier != inputIdentifier)
                continue;
            if (SubstanceInputComponentCount(input.kind) == 0)
                return kSubstanceErrorTypeMismatch;
            const bool integer = SubstanceInputIsInteger(input.kind);
            // The caller passes integers for either kind: 2 is stored as the word 2 for an integer
            // input and as the bits of 2.0f for a float one.
            for (int c = 0; c < 4; ++c)
                input.constantValue[c] = integer ? uint32_t(value[c]) : FloatBits(float(value[c]));
            input.constant = true;
            return kSubstanceOk;
        }
    return kSubstanceErrorUnknownIdentifier;
}

int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* linker, unsigned* outputIdentifier, unsigned formatCode,
                                      unsigned mipmaps, unsigned options, const SubstanceChannelRecord* channels)
{
    if (linker == nullptr || outputIdentifier == nullptr || channels == nullptr || options != kSubstanceCreateShuffled ||
        channels->useLevels > 1)
        return kSubstanceErrorInvalidArgument;
    for (const SubstanceChannelRecord::Slot& slot : channels->slots)
        if (slot.sourceChannel > 3)
            return kSubstanceErrorInvalidArgument;
    if (!IsOutputFormatCode(formatCode))
        return kSubstanceErrorUnsupportedFormat;
    CreatedOutput output;
    // Floor 0 is enough, since all outputs pushed so far are in the set: with 3 and 7 in use the
    // new one is 8. Because it joins the same set, a later package that brings output 8 has its
    // own renamed.
    output.identifier = FreshIdentifier(linker->outputIdentifiers, 0);
    output.formatCode = formatCode;
    output.mipmaps = mipmaps;
    output.channels = *channels;
    linker->outputIdentifiers.insert(output.identifier);
    linker->created.push_back(output);
    *outputIdentifier = output.identifier;
    return kSubstanceOk;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* linker, unsigned option, unsigned outputIdentifier)
{
    if (linker == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (option == kSubstanceSelectNone)
    {
        linker->selected.clear();
        return kSubstanceOk;
    }
    if (option != kSubstanceSelectOne)
        return kSubstanceErrorInvalidArgument;
    size_t graph, output;
    if (!linker->FindGraphOutput(outputIdentifier, graph, output))
        return kSubstanceErrorUnknownIdentifier;
    // Selections add up until they are cleared, and selecting an output twice changes nothing.
    linker->selected.insert(outputIdentifier);
    return kSubstanceOk;
}

int substanceLinkerHandleLink(SubstanceLinkerHandle* linker, const unsigned char** data, size_t* size)
{
    if (linker == nullptr || data == nullptr || size == nullptr)
        return kSubstanceErrorInvalidArgument;
    return linker->Link(data, size);
}

// Frees the linked block as well, so bytes obtained from Link must be copied before this call.
int substanceLinkerHandleRelease(SubstanceLinkerHandle* linker)
{
    if (linker == nullptr)
        return kSubstanceErrorInvalidArgument;
    delete linker;
    return kSubstanceOk;
}
