// Handles: the linked block's inputs, nodes and outputs with their current
// values, and the synchronous render of queued outputs. Everything a handle
// holds comes from its context's allocation callbacks.
#include "External/Substance/SubstanceBytes.h"
#include "External/Substance/SubstanceContextInternal.h"
#include "External/Substance/SubstanceEncode.h"
#include "External/Substance/SubstanceLinkedBlock.h"
#include "External/Substance/SubstancePackage.h"
#include "External/Substance/SubstanceRender.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace substancekit;

namespace
{
// An input's linked description and its present value. The words in value are raw bits, integer or
// float according to the linked kind. The image descriptor stays the caller's and is only pointed
// at, so it must live until the start that reads it; pixels belongs to the handle and is filled by
// LockImages and freed by ReleaseImages.
struct HandleInput
{
    LinkedInput linked;
    uint32_t value[4] = {};
    SubstanceTextureInput_* image = nullptr; // the pushed descriptor
    uint8_t* pixels = nullptr;               // during a start: the image at its graph's size
};

// An output with its place in the job. While hasResult is set the handle owns result.buffer and
// frees it; substanceHandleGetOutputs passes that ownership to the caller. The queued flag stops a
// second push from entering the output again.
struct HandleOutput
{
    LinkedOutput linked;
    SubstanceTextureRecord result = {};
    bool hasResult = false;
    bool queued = false;
    size_t jobUserData = 0;
};

struct OutputSize
{
    int width = 1, height = 1;
};

// Constructs count objects in kit memory; null on failure.
template<class T>
T* MakeArray(const SubstanceContext& context, uint32_t count)
{
    // An empty array still gets room for one item, so null can mean failure only and Init can test
    // all its arrays the same way.
    T* items = KitAllocateArray<T>(context, count == 0 ? 1 : count);
    if (items != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (items + i) T();
    return items;
}

// Bytes per pixel of an image descriptor's buffer, 0 for formats not read.
int ImageBytesPerPixel(unsigned format)
{
    switch (format)
    {
        case kSubstancePixelRGBA8: return 4;
        case kSubstancePixelRGB8: return 3;
        case kSubstancePixelL8: return 1;
        case kSubstancePixelRGBA16: return 8;
        case kSubstancePixelRGB16: return 6;
        // LockImages skips the copy for such a format, which leaves the image at its zero fill.
        default: return 0;
    }
}

// One channel (0-3) of a source pixel as a byte.
uint8_t ImageChannel(const uint8_t* pixel, unsigned format, int channel)
{
    switch (format)
    {
        case kSubstancePixelRGBA8: return pixel[channel];
        // Formats without alpha read as opaque.
        case kSubstancePixelRGB8: return channel < 3 ? pixel[channel] : 255;
        case kSubstancePixelL8: return channel < 3 ? pixel[0] : 255;
        case kSubstancePixelRGBA16:
        case kSubstancePixelRGB16:
        {
            const int channels = format == kSubstancePixelRGBA16 ? 4 : 3;
            if (channel >= channels)
                return 255;
            uint16_t value;
            // Copied rather than cast, since the buffer need not be aligned for 16-bit reads. The
            // high byte alone is kept: 0x80FF becomes 0x80, without rounding.
            std::memcpy(&value, pixel + channel * 2, 2);
            return uint8_t(value >> 8);
        }
        default: return 0;
    }
}

// Largest side the kit reads from an image descriptor.
const uint32_t kMaxImageSide = 1u << 15;
} // namespace

// Lives in memory from its context's allocator, built by placement new and taken down by Release,
// the destructor and KitFree in that order. Inputs and outputs are pushed first; Start then works
// through the queue and leaves results to be fetched. The names pointer is filled in by Init but
// not freed by Release, so the handle does not own that text.
struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    LinkedCounts counts;
    LinkedGraph* graphs = nullptr;
    HandleInput* inputs = nullptr;
    LinkedNode* nodes = nullptr;
    HandleOutput* outputs = nullptr;
    const char* names = nullptr;
    uint32_t* queue = nullptr; // output indexes in push order
    uint32_t queued = 0;
    SubstanceResourceRecord resources = {};
    // Set for the whole of a start. The callbacks receive the handle and may call back into the
    // interface; Start, flush and release then answer busy instead of pulling the queue or the
    // arrays from under the loop.
    bool rendering = false;

    bool Init(const uint8_t* data);
    void Release();
    int FindOutput(uint32_t identifier) const;
    int Start();

private:
    void FreeResults();
    LinkedParameter Resolve(const LinkedParameter& parameter) const;
    OutputSize SizeOfGraph(uint32_t graph) const;
    size_t WorkBytes() const;
    void AskForMemory();
    bool LockImages();
    void ReleaseImages();
    bool RenderOutput(HandleOutput& output);
    bool RenderLevel0(const HandleOutput& output, const OutputSize& size, uint8_t* rgba);
};

// Builds the arrays from the linked block. The records are read into plain temporary arrays,
// because inputs and outputs wrap each record in a larger struct. On failure it returns false and
// leaves what was made for Release to free.
bool SubstanceHandle::Init(const uint8_t* data)
{
    const SubstanceContext& kit = *context;
    graphs = MakeArray<LinkedGraph>(kit, counts.graphs);
    LinkedInput* linkedInputs = MakeArray<LinkedInput>(kit, counts.inputs);
    nodes = MakeArray<LinkedNode>(kit, counts.nodes);
    LinkedOutput* linkedOutputs = MakeArray<LinkedOutput>(kit, counts.outputs);
    inputs = MakeArray<HandleInput>(kit, counts.inputs);
    outputs = MakeArray<HandleOutput>(kit, counts.outputs);
    queue = KitAllocateArray<uint32_t>(kit, counts.outputs == 0 ? 1 : counts.outputs);
    // The records are read only when every array exists; the chain stops at the first null.
    bool ok = graphs && linkedInputs && nodes && linkedOutputs && inputs && outputs && queue &&
              ReadLinkedRecords(data, counts, graphs, linkedInputs, nodes, linkedOutputs, &names);
    if (ok)
    {
        for (uint32_t i = 0; i < counts.inputs; ++i)
        {
            inputs[i].linked = linkedInputs[i];
            // An input that is never pushed renders with its default value.
            std::memcpy(inputs[i].value, linkedInputs[i].defaultValue, sizeof inputs[i].value);
        }
        for (uint32_t o = 0; o < counts.outputs; ++o)
            outputs[o].linked = linkedOutputs[o];
    }
    // Reached on success and failure alike; KitFree ignores the null of an allocation that failed.
    KitFree(kit, linkedInputs);
    KitFree(kit, linkedOutputs);
    return ok;
}

// Also serves a handle whose Init failed halfway, so each step copes with missing arrays. Results
// and images go first, since finding them means reading outputs and inputs. The pointers are not
// cleared, so it may run only once.
void SubstanceHandle::Release()
{
    FreeResults();
    ReleaseImages();
    const SubstanceContext& kit = *context;
    KitFree(kit, graphs);
    KitFree(kit, inputs);
    KitFree(kit, nodes);
    KitFree(kit, outputs);
    KitFree(kit, queue);
}

// Drops the results nobody fetched. A fetched one has hasResult cleared and its buffer is the
// caller's, so it is left alone.
void SubstanceHandle::FreeResults()
{
    for (uint32_t o = 0; outputs && o < counts.outputs; ++o)
        if (outputs[o].hasResult)
        {
            KitFree(*context, outputs[o].result.buffer);
            outputs[o].result = SubstanceTextureRecord();
            outputs[o].hasResult = false;
        }
}

int SubstanceHandle::FindOutput(uint32_t identifier) const
{
    // A linear search; if two outputs shared an identifier, the first would be found.
    for (uint32_t o = 0; o < counts.outputs; ++o)
        if (outputs[o].linked.identifier == identifier)
            return int(o);
    return -1;
}

// A parameter with an input's current value in place of the input.
LinkedParameter SubstanceHandle::Resolve(const LinkedParameter& parameter) const
{
    if (parameter.source != kSubstanceParameterInput)
        return parameter;
    // The words are copied as bits, not converted. Whoever uses them has to know the input's kind,
    // as RenderLevel0 does for integer inputs.
    LinkedParameter resolved;
    std::memcpy(resolved.value, inputs[parameter.inputIndex].value, sizeof resolved.value);
    return resolved;
}

OutputSize SubstanceHandle::SizeOfGraph(uint32_t graph) const
{
    // The two words are base-2 logarithms: 9 and 8 give 512 x 256. Negative values clamp to 0, a
    // side of one pixel, and large ones to the kit's maximum, which also keeps the shifts in
    // range.
    const LinkedParameter size = Resolve(graphs[graph].outputSize);
    const int32_t x = std::clamp(int32_t(size.value[0]), 0, int32_t(kSubstanceMaxOutputSizeLog2));
    const int32_t y = std::clamp(int32_t(size.value[1]), 0, int32_t(kSubstanceMaxOutputSizeLog2));
    OutputSize out;
    out.width = 1 << x;
    out.height = 1 << y;
    return out;
}

// Estimates the pixel memory of the queued outputs: all finished results together, plus one RGBA8
// scratch chain. The largest scratch is enough because outputs render one at a time and each frees
// its own; an RGBA8 output needs none, as its chain is the result. One 4 x 4 DXT5 output with a
// full chain counts 48 + 84 = 132 bytes. Locked images and row buffers are not included.
size_t SubstanceHandle::WorkBytes() const
{
    size_t results = 0, scratch = 0;
    for (uint32_t q = 0; q < queued; ++q)
    {
        const HandleOutput& output = outputs[queue[q]];
        const OutputSize size = SizeOfGraph(output.linked.graph);
        const int levels = OutputMipmapCount(size.width, size.height, output.linked.mipmaps);
        results += ChainBytes(output.linked.formatCode, size.width, size.height, levels);
        if (output.linked.formatCode != kSubstancePixelRGBA8)
            scratch = std::max(scratch, ChainBytes(kSubstancePixelRGBA8, size.width, size.height, levels));
    }
    return results + scratch;
}

void SubstanceHandle::AskForMemory()
{
    if (context->outOfMemory == nullptr)
        return;
    const size_t work = WorkBytes();
    // The callback may raise the budget; ask again only while it grows.
    for (int round = 0; round < 8 && resources.memoryBudget != 0 && work > resources.memoryBudget; ++round)
    {
        const uint32_t before = resources.memoryBudget;
        context->outOfMemory(this, 0);
        if (resources.memoryBudget == before)
            break;
    }
}

// Asks for and copies every image the queued outputs read, at their graph's size.
bool SubstanceHandle::LockImages()
{
    bool ok = true;
    for (uint32_t q = 0; q < queued; ++q)
    {
        const HandleOutput& output = outputs[queue[q]];
        // Images are found by going from each queued output through its four channel slots to the
        // nodes they read, so an image that no queued output uses is never asked for.
        for (const LinkedSlot& slot : output.linked.slots)
        {
            const LinkedNode& node = nodes[slot.node];
            if (node.kind != kSubstanceNodeImageTint)
                continue;
            // A tint node's first parameter names the image input it samples.
            const uint32_t index = node.parameters[0].inputIndex;
            HandleInput& input = inputs[index];
            // Already copied for an earlier slot or output. The callbacks thus run once per image
            // and start, with the user data of the first output that needs it.
            if (input.pixels != nullptr)
                continue;
            const OutputSize size = SizeOfGraph(node.graph);
            SubstanceTextureInput_ preferred = {};
            preferred.texture.width = uint16_t(size.width);
            preferred.texture.height = uint16_t(size.height);
            preferred.texture.pixelFormat = uint8_t(context->preferredImageFormat);
            preferred.texture.mipmapCount = 1;
            preferred.level0Width = uint32_t(size.width);
            preferred.level0Height = uint32_t(size.height);
            preferred.pixelFormat = uint8_t(context->preferredImageFormat);
            preferred.mipmapCount = 1;
            // Four bytes per pixel whatever the source format. The zero fill matters: if no usable
            // image turns up below, the node samples zeros and not leftover memory.
            input.pixels = static_cast<uint8_t*>(KitAllocate(*context, size_t(size.width) * size_t(size.height) * 4));
            if (input.pixels == nullptr)
            {
                // The failure is remembered for the return value while the other images are still
                // fetched.
                ok = false;
                continue;
            }
            if (context->imageLock)
                context->imageLock(this, output.jobUserData, index, input.image, &preferred);
            // Read after the lock callback, which may fill in the descriptor or push another one.
            const SubstanceTextureInput_* source = input.image;
            const int bytes = source ? ImageBytesPerPixel(source->pixelFormat) : 0;
            // Subtracting 1 lets one unsigned comparison refuse both ends: a side of 0 wraps to
            // 0xFFFFFFFF and fails, while 1 to 32768 pass.
            if (bytes != 0 && source->texture.buffer != nullptr && source->level0Width - 1 < kMaxImageSide &&
                source->level0Height - 1 < kMaxImageSide)
            {
                const uint8_t* from = static_cast<const uint8_t*>(source->texture.buffer);
                // Source rows are taken as tightly packed, and only the first level is read.
                const size_t sourceRow = size_t(source->level0Width) * size_t(bytes);
                for (int y = 0; y < size.height; ++y)
                {
                    // Nearest pixel, rounded down, so it stays inside the source at any scale: row
                    // 255 of 256 reads row 99 of a source 100 high. Done in size_t, so the product
                    // does not overflow.
                    const size_t sy = size_t(y) * source->level0Height / size_t(size.height);
                    for (int x = 0; x < size.width; ++x)
                    {
                        const size_t sx = size_t(x) * source->level0Width / size_t(size.width);
                        const uint8_t* pixel = from + sy * sourceRow + sx * size_t(bytes);
                        for (int c = 0; c < 4; ++c)
                            input.pixels[(size_t(y) * size_t(size.width) + size_t(x)) * 4 + size_t(c)] =
                                ImageChannel(pixel, source->pixelFormat, c);
                    }
                }
            }
            // Runs even when nothing could be copied, so each lock is matched by an unlock. The
            // copy is complete by now and the source pixels are no longer needed.
            if (context->imageUnlock)
                context->imageUnlock(this, output.jobUserData, index, input.image);
        }
    }
    return ok;
}

void SubstanceHandle::ReleaseImages()
{
    for (uint32_t i = 0; inputs && i < counts.inputs; ++i)
    {
        KitFree(*context, inputs[i].pixels);
        // Cleared because LockImages takes a non-null pointer to mean that the image is already
        // copied; the next start must fetch it again.
        inputs[i].pixels = nullptr;
    }
}

// Renders the largest level, a row at a time: each distinct node writes one row of RGBA floats,
// then the four output channels are picked from those rows, scaled and turned into bytes. Working
// by rows keeps the float memory to a few rows instead of whole images.
bool SubstanceHandle::RenderLevel0(const HandleOutput& output, const OutputSize& size, uint8_t* rgba)
{
    // The distinct nodes the four channels read, each evaluated once per row.
    NodeInstance instances[4];
    int used = 0;
    int slotNode[4];
    for (int s = 0; s < 4; ++s)
    {
        const uint32_t nodeIndex = output.linked.slots[s].node;
        int found = -1;
        // Channels that read the same node share one instance. Slots reading nodes 7, 7, 7 and 2
        // give slotNode 0, 0, 0, 1 and used = 2, so two evaluations a row instead of four.
        for (int u = 0; u < s; ++u)
            if (output.linked.slots[u].node == nodeIndex)
                found = slotNode[u];
        if (found < 0)
        {
            const LinkedNode& node = nodes[nodeIndex];
            NodeInstance& instance = instances[used];
            instance.kind = node.kind;
            for (int p = 0; p < 4; ++p)
            {
                const LinkedParameter value = Resolve(node.parameters[p]);
                // Only a value that comes from an integer input holds integer bits and needs
                // converting; the words of a constant parameter are float bits already. Mixing
                // them up would turn the integer 1 into a float close to zero.
                const bool integer = node.parameters[p].source == kSubstanceParameterInput &&
                                     SubstanceInputIsInteger(inputs[node.parameters[p].inputIndex].linked.kind);
                for (int c = 0; c < 4; ++c)
                    instance.parameters[p][c] = integer ? float(int32_t(value.value[c])) : BitsFloat(value.value[c]);
            }
            // The copy made by LockImages, which therefore has to run before any output renders.
            if (node.kind == kSubstanceNodeImageTint)
                instance.image = inputs[node.parameters[0].inputIndex].pixels;
            // Seed and time come from the node's own graph, so nodes of different graphs in one
            // output can differ in both. The seed is read as an integer, the time as a float.
            instance.seed = int32_t(Resolve(graphs[node.graph].seed).value[0]);
            instance.time = BitsFloat(Resolve(graphs[node.graph].time).value[0]);
            found = used++;
        }
        slotNode[s] = found;
    }
    // Channels copied in place from one node need no shuffle row.
    bool identity = used == 1 && output.linked.useLevels == 0;
    // True only if red, green, blue and alpha come from channels 0 to 3 of the same node with no
    // level scaling; then the node's row is the output row.
    for (int s = 0; s < 4; ++s)
        identity = identity && output.linked.slots[s].channel == uint32_t(s);
    const size_t rowFloats = size_t(size.width) * 4;
    // One row per distinct node plus one for the shuffled result: two nodes take three rows. In
    // the identity case there is no extra row and shuffled points past the end, so it must not be
    // touched.
    float* rows = KitAllocateArray<float>(*context, rowFloats * size_t(used + (identity ? 0 : 1)));
    if (rows == nullptr)
        return false;
    float* shuffled = rows + rowFloats * size_t(used);
    const bool levels = output.linked.useLevels != 0;
    for (int y = 0; y < size.height; ++y)
    {
        for (int u = 0; u < used; ++u)
            EvaluateNodeRow(instances[u], y, size.width, size.height, rows + size_t(u) * rowFloats);
        // rowFloats doubles as the byte length of an output row, four floats becoming four bytes
        // per pixel.
        uint8_t* out = rgba + size_t(y) * rowFloats;
        if (identity)
        {
            UnitsToBytes(rows, rowFloats, out);
            continue;
        }
        for (int s = 0; s < 4; ++s)
        {
            const LinkedSlot& slot = output.linked.slots[s];
            // Starts at the wanted channel of the node's row; the loop below steps four floats at
            // a time to stay on it.
            const float* row = rows + size_t(slotNode[s]) * rowFloats + slot.channel;
            // Maps 0 to low and 1 to high. A high below low inverts the channel: low 1 and high 0
            // turn 0.25 into 0.75.
            const float low = levels ? slot.low : 0.0f, range = levels ? slot.high - slot.low : 1.0f;
            for (int x = 0; x < size.width; ++x)
                shuffled[x * 4 + s] = low + row[x * 4] * range;
        }
        UnitsToBytes(shuffled, rowFloats, out);
    }
    KitFree(*context, rows);
    return true;
}

// Makes one output from its first level to the finished record. The whole RGBA8 chain is built
// first and then compressed if the format asks for it. On failure its buffers are freed, the
// output keeps no result and false is returned.
bool SubstanceHandle::RenderOutput(HandleOutput& output)
{
    const OutputSize size = SizeOfGraph(output.linked.graph);
    const int levels = OutputMipmapCount(size.width, size.height, output.linked.mipmaps);
    const uint32_t format = output.linked.formatCode;
    const size_t chainBytes = ChainBytes(kSubstancePixelRGBA8, size.width, size.height, levels);
    // Room for all levels at once, without the zero fill because each byte gets written by the
    // render or the downsampling.
    uint8_t* rgba = static_cast<uint8_t*>(KitAllocate(*context, chainBytes, false));
    if (rgba == nullptr || !RenderLevel0(output, size, rgba))
    {
        KitFree(*context, rgba);
        return false;
    }
    uint8_t* level = rgba;
    // Each level is made from the one before it and written directly behind it; the last level has
    // no successor, so the loop runs levels - 1 times.
    for (int k = 0; k + 1 < levels; ++k)
    {
        const int w = std::max(1, size.width >> k), h = std::max(1, size.height >> k);
        uint8_t* next = level + LevelBytes(kSubstancePixelRGBA8, w, h);
        DownsampleRGBA8(level, w, h, next);
        level = next;
    }
    // For RGBA8 the chain itself becomes the result, with no second buffer or copy.
    uint8_t* result = rgba;
    if (format != kSubstancePixelRGBA8)
    {
        result = static_cast<uint8_t*>(KitAllocate(*context, ChainBytes(format, size.width, size.height, levels), false));
        if (result == nullptr)
        {
            KitFree(*context, rgba);
            return false;
        }
        // The two pointers move at different rates, as the same level takes fewer bytes
        // compressed: 8 x 8 is 256 bytes in RGBA8 and 64 in DXT5.
        const uint8_t* from = rgba;
        uint8_t* to = result;
        for (int k = 0; k < levels; ++k)
        {
            const int w = std::max(1, size.width >> k), h = std::max(1, size.height >> k);
            CompressDXT(from, w, h, format == kSubstancePixelDXT5, to);
            from += LevelBytes(kSubstancePixelRGBA8, w, h);
            to += LevelBytes(format, w, h);
        }
        KitFree(*context, rgba);
    }
    // From here the output owns the buffer; FreeResults or the caller who fetches it has to free
    // it.
    output.result.buffer = result;
    output.result.width = uint16_t(size.width);
    output.result.height = uint16_t(size.height);
    output.result.pixelFormat = uint8_t(format);
    output.result.channelsOrder = 0;
    output.result.mipmapCount = uint8_t(levels);
    output.hasResult = true;
    return true;
}

// Renders the queue in push order on the calling thread. Results of the previous start are freed
// first, even if nothing is queued, so they have to be fetched before the next call.
int SubstanceHandle::Start()
{
    if (rendering)
        return kSubstanceErrorBusy;
    FreeResults();
    if (queued == 0)
        return kSubstanceOk;
    rendering = true;
    AskForMemory();
    // A missing image does not stop the render; it only makes the return value report the lack of
    // memory.
    int result = LockImages() ? kSubstanceOk : kSubstanceErrorOutOfMemory;
    for (uint32_t q = 0; q < queued; ++q)
    {
        const uint32_t index = queue[q];
        HandleOutput& output = outputs[index];
        output.queued = false;
        // A failed output gets no completion callback and has no result to fetch, while the ones
        // after it are still tried.
        if (!RenderOutput(output))
        {
            result = kSubstanceErrorOutOfMemory;
            continue;
        }
        // The result is complete at this point, so the callback may take it with
        // substanceHandleGetOutputs right away and free it before the next output needs memory.
        if (context->outputCompleted)
            context->outputCompleted(this, index, output.jobUserData);
    }
    // Emptied after failures too: an output that failed has to be pushed again.
    queued = 0;
    ReleaseImages();
    rendering = false;
    return result;
}

int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const unsigned char* data, size_t size,
                        const SubstanceResourceRecord* resources)
{
    if (handle == nullptr || context == nullptr || data == nullptr)
        return kSubstanceErrorInvalidArgument;
    LinkedCounts counts;
    // The block is checked before anything is allocated, as the counts set the size of every
    // array.
    if (!ReadLinkedCounts(data, size, counts))
        return kSubstanceErrorBadData;
    void* block = KitAllocate(*context, sizeof(SubstanceHandle));
    if (block == nullptr)
        return kSubstanceErrorOutOfMemory;
    // Placement new sets the member defaults in kit memory, so the object must be ended by an
    // explicit destructor call and KitFree, never by delete.
    SubstanceHandle* made = new (block) SubstanceHandle();
    made->context = context;
    made->counts = counts;
    // Without a record the memory budget stays 0, so the out-of-memory callback is not asked to
    // raise it.
    if (resources)
        made->resources = *resources;
    if (!made->Init(data))
    {
        const bool memory = !(made->graphs && made->inputs && made->nodes && made->outputs && made->queue);
        // Frees whichever arrays Init managed to make; the caller's pointer is left unwritten.
        made->Release();
        made->~SubstanceHandle();
        KitFree(*context, block);
        return memory ? kSubstanceErrorOutOfMemory : kSubstanceErrorBadData;
    }
    *handle = made;
    return kSubstanceOk;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned inputIndex, SubstanceInputDescription* description)
{
    if (handle == nullptr || description == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (inputIndex >= handle->counts.inputs)
        return kSubstanceErrorIndexOutOfRange;
    const LinkedInput& input = handle->inputs[inputIndex].linked;
    description->inputIdentifier = input.identifier;
    description->inputKind = input.kind;
    // Points into the handle's name text and is not copied.
    description->name = handle->names + input.nameOffset;
    std::memcpy(description->defaultValue, input.defaultValue, sizeof description->defaultValue);
    return kSubstanceOk;
}

int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned outputIndex, SubstanceOutputDescription* description)
{
    if (handle == nullptr || description == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (outputIndex >= handle->counts.outputs)
        return kSubstanceErrorIndexOutOfRange;
    const LinkedOutput& output = handle->outputs[outputIndex].linked;
    description->outputIdentifier = output.identifier;
    description->formatCode = output.formatCode;
    description->mipmaps = output.mipmaps;
    return kSubstanceOk;
}

int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned flags, unsigned inputIndex, unsigned inputKind,
                                const void* value, size_t jobUserData)
{
    if (handle == nullptr || (flags != 0 && flags != kSubstancePushHint))
        return kSubstanceErrorInvalidArgument;
    if (inputIndex >= handle->counts.inputs)
        return kSubstanceErrorIndexOutOfRange;
    HandleInput& input = handle->inputs[inputIndex];
    if (inputKind != input.linked.kind)
        return kSubstanceErrorTypeMismatch;
    // A hint has its index and kind checked but changes nothing, and so may come without a value.
    if (flags == kSubstancePushHint)
        return kSubstanceOk;
    if (value == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (input.linked.kind == kSubstanceInputImage)
    {
        // Keeps the pointer only. The descriptor is read at the start, so changes the caller makes
        // to it until then do count.
        input.image = static_cast<SubstanceTextureInput_*>(const_cast<void*>(value));
        return kSubstanceOk;
    }
    const int components = SubstanceInputComponentCount(input.linked.kind);
    if (components == 0)
        return kSubstanceErrorTypeMismatch;
    // Reads four bytes per component from the caller: a two-integer input takes 8 bytes and leaves
    // the last two words as they were.
    std::memcpy(input.value, value, size_t(components) * 4);
    return kSubstanceOk;
}

int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned flags, const unsigned* outputIdentifiers, unsigned count,
                               size_t jobUserData)
{
    if (handle == nullptr || (flags & ~kSubstancePushHint) != kSubstanceOutputsByIdentifier ||
        (count != 0 && outputIdentifiers == nullptr))
        return kSubstanceErrorInvalidArgument;
    // All identifiers are looked up before any is queued, so one unknown identifier leaves the
    // queue untouched.
    for (unsigned i = 0; i < count; ++i)
        if (handle->FindOutput(outputIdentifiers[i]) < 0)
            return kSubstanceErrorUnknownIdentifier;
    if (flags & kSubstancePushHint)
        return kSubstanceOk;
    for (unsigned i = 0; i < count; ++i)
    {
        HandleOutput& output = handle->outputs[handle->FindOutput(outputIdentifiers[i])];
        // Pushing an output again before the start replaces its user data but keeps its place:
        // pushing A, B, A queues A, then B.
        output.jobUserData = jobUserData;
        if (output.queued)
            continue;
        output.queued = true;
        handle->queue[handle->queued++] = uint32_t(handle->FindOutput(outputIdentifiers[i]));
    }
    return kSubstanceOk;
}

int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned flags, const SubstanceResourceRecord* resources,
                              unsigned reserved1, unsigned reserved2)
{
    if (handle == nullptr || resources == nullptr || flags != 0 || reserved1 != 0 || reserved2 != 0)
        return kSubstanceErrorInvalidArgument;
    // Replaces the whole record. There is no busy check, because the out-of-memory callback raises
    // the budget by this call in the middle of a start.
    handle->resources = *resources;
    return kSubstanceOk;
}

int substanceHandleStart(SubstanceHandle* handle, unsigned flags)
{
    if (handle == nullptr || flags != 0)
        return kSubstanceErrorInvalidArgument;
    return handle->Start();
}

int substanceHandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (handle->rendering)
        return kSubstanceErrorBusy;
    // The flags have to be cleared with the queue; an output left marked as queued would be
    // skipped by later pushes and never render again. Finished results are kept.
    for (uint32_t q = 0; q < handle->queued; ++q)
        handle->outputs[handle->queue[q]].queued = false;
    handle->queued = 0;
    return kSubstanceOk;
}

int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned flags, unsigned outputIdentifier, unsigned count,
                              SubstanceTextureRecord* texture)
{
    if (handle == nullptr || texture == nullptr || flags != kSubstanceOutputsByIdentifier || count != 1)
        return kSubstanceErrorInvalidArgument;
    const int index = handle->FindOutput(outputIdentifier);
    if (index < 0)
        return kSubstanceErrorUnknownIdentifier;
    HandleOutput& output = handle->outputs[index];
    if (!output.hasResult)
        return kSubstanceErrorNoResult;
    *texture = output.result;
    // Hands the buffer to the caller, who must free it the way the context's memory is freed.
    // Clearing the record keeps the handle from freeing it as well, and a second fetch reports
    // that there is no result.
    output.result = SubstanceTextureRecord();
    output.hasResult = false;
    return kSubstanceOk;
}

int substanceHandleGetResources(const SubstanceHandle* handle, SubstanceResourceRecord* resources)
{
    if (handle == nullptr || resources == nullptr)
        return kSubstanceErrorInvalidArgument;
    *resources = handle->resources;
    return kSubstanceOk;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (handle->rendering)
        return kSubstanceErrorBusy;
    // Saved first, since the handle's own block is freed through the context after the handle is
    // gone. The context must therefore still be alive.
    SubstanceContext* context = handle->context;
    handle->Release();
    handle->~SubstanceHandle();
    KitFree(*context, handle);
    return kSubstanceOk;
}
