/*
 * Replays a recorded run of device commands and refreshes its patched values before each run. The
 * constructor copies the recorded bytes and patches out of a DisplayListContext and keeps a small
 * separate copy of the fog parameters for the client. When the client serializes, Call writes the
 * list pointer and the current values to the command queue, and Patch later reads them into the
 * data in the same order. Otherwise Call patches the data in place and runs the list at once. Both
 * paths end in UpdateClientDevice, which carries the list's fog and shader state over to the
 * client.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/GfxDevice/threaded/GfxCommandItems.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace Tessaline;

namespace
{
enum
{
    kMatrixFloats = 16,
    // Only the first 14 of the 16 bytes of TexEnvProperties are compared and patched; the last two
    // keep what was recorded. The matrix starts 16 bytes after the patch offset, right behind the
    // properties.
    kTexEnvPropertiesPatchBytes = 14,
    kTexEnvMatrixOffset = 16
};

struct GfxPatchMatrix
{
    float m[kMatrixFloats];
};
struct GfxPatchTexEnvProperties
{
    TexEnvProperties properties;
};
static_assert(sizeof(GfxPatchMatrix) == 64 && sizeof(GfxPatchTexEnvProperties) == 16, "patch item size");

FastPropertyName NameOf(int index)
{
    FastPropertyName name;
    name.index = index;
    return name;
}

// A value block patch keeps the float count written before it in the data;
// the whole block is patched, however long.
int ValueCountAt(const std::vector<uint8_t>& data, int32_t offset)
{
    int32_t count = 0;
    // The count sits in the four bytes before offset, so an offset below 4 has none and gives 0.
    // With offset 20 it is read from bytes 16 to 19; a count of 16 then needs at least 84 bytes of
    // data, and a block that would run past the end counts as 0 floats.
    if (offset >= 4 && size_t(offset) <= data.size())
        std::memcpy(&count, data.data() + offset - 4, sizeof(count));
    count = std::max(0, count);
    if (size_t(offset) + size_t(count) * sizeof(float) > data.size())
        count = 0;
    return count;
}

float CurrentFloat(const GfxPatchInfo::Patch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const float*>(patch.source);
    shaderprops::PropertyLocation location;
    return *shaderprops::GetFloat(nullptr, NameOf(patch.nameIndex), location);
}

Vector4f CurrentVector(const GfxPatchInfo::Patch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const Vector4f*>(patch.source);
    shaderprops::PropertyLocation location;
    return *shaderprops::GetVector(nullptr, NameOf(patch.nameIndex), location);
}

// Floats of a value patch's stream item: a whole matrix at least, so that
// blocks up to 16 floats keep the 64-byte item.
size_t ValueItemBytes(int count)
{
    return sizeof(float) * size_t(std::max<int>(count, kMatrixFloats));
}

// The current count floats of a value patch into out (bytes: the data need
// not be aligned for floats). A null source is looked up by name in the
// global sheet: a block that holds what was recorded (any block, for arrays
// longer than a matrix) gives its floats, zeros past its end; none gives the
// identity matrix.
void CurrentValues(const GfxPatchInfo::Patch& patch, int count, void* out)
{
    uint8_t* const bytes = static_cast<uint8_t*>(out);
    const size_t size = sizeof(float) * size_t(count);
    if (patch.source != nullptr)
    {
        // A built-in value: one matrix.
        const size_t copied = std::min(size, sizeof(float) * size_t(kMatrixFloats));
        std::memcpy(bytes, patch.source, copied);
        std::memset(bytes + copied, 0, size - copied);
        return;
    }
    int stored = 0;
    const float* values = g_GlobalProperties != nullptr ? g_GlobalProperties->GetValueProp(NameOf(patch.nameIndex), &stored) : nullptr;
    const float* from = Matrix4x4f::identity.GetPtr();
    size_t copied = sizeof(float) * size_t(std::min<int>(count, kMatrixFloats));
    // With count 4 and stored 2 the sheet's block is passed over and the first four identity
    // floats are used. With count 32 and stored 20, 80 bytes come from the sheet and the last 48
    // become zero. With count 20 and no block, the result is 64 identity bytes and 16 zero bytes.
    if (values != nullptr && (stored >= count || count > kMatrixFloats))
    {
        from = values;
        copied = sizeof(float) * size_t(std::min(count, stored));
    }
    std::memcpy(bytes, from, copied);
    std::memset(bytes + copied, 0, size - copied);
}

ComputeBufferID CurrentBuffer(const GfxPatchInfo::Patch& patch)
{
    if (patch.source != nullptr)
        return *static_cast<const ComputeBufferID*>(patch.source);
    shaderprops::PropertyLocation location;
    const ComputeBufferID* value = shaderprops::GetComputeBuffer(nullptr, NameOf(patch.nameIndex), location);
    return value ? *value : ComputeBufferID();
}

// Either output may be null, as properties and matrix have separate patch flags and callers ask
// for one at a time. The identity answer is dropped because the full matrix is patched in either
// case.
void CurrentTexEnv(const GfxPatchInfo::TexEnvPatch& patch, TexEnvProperties* properties, Matrix4x4f* matrix)
{
    if (properties != nullptr)
        patch.texEnv->PrepareProperties(patch.nameIndex, properties);
    if (matrix != nullptr)
    {
        bool identity = false;
        patch.texEnv->PrepareMatrix(NameOf(patch.matrixName), g_GlobalProperties, *matrix, identity);
    }
}

bool InRange(const std::vector<uint8_t>& data, int32_t offset, size_t size)
{
    // The sign test comes first, since a negative offset cast to size_t would become huge and
    // could wrap round in the sum.
    return offset >= 0 && size_t(offset) + size <= data.size();
}
}

void DisplayListContext::ClearState()
{
    recordFailed = false;
    hasSetShaders = false;
    for (bool& active : shadersActive)
        active = false;
    fogParamsOffset = -1;
}

void DisplayListContext::Reset()
{
    ClearState();
    if (commandQueue.GetMode() == ThreadedStreamBuffer::kModeGrowable)
        commandQueue.ResetGrowable();
    patchInfo.Reset();
    // Drops the references Call took when it recorded these lists. A list built from this context
    // takes its own in its constructor, so it has to be built before the reset, or the inner lists
    // may already be gone.
    for (ThreadedDisplayList* inner : innerLists)
        inner->Release();
    innerLists.clear();
}

namespace
{
// Relaxed order is enough: fetch_add alone makes each number unique, and no other data is
// published through it.
std::atomic<uint64_t> gNextDisplayListSerial{1};

// Writes size bytes at to; true when they differ from what was there.
bool PatchBytes(uint8_t* to, const void* from, size_t size)
{
    // The comparison is by bytes, not by float value: 0.0 and -0.0 count as different, and a NaN
    // with the same bits counts as equal.
    if (std::memcmp(to, from, size) == 0)
        return false;
    std::memcpy(to, from, size);
    return true;
}
} // namespace

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size, const DisplayListContext& context)
    : m_HasSetShaders(context.hasSetShaders), m_FogParamsOffset(context.fogParamsOffset),
      m_Serial(gNextDisplayListSerial.fetch_add(1, std::memory_order_relaxed))
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_CommandData.buffer.assign(bytes, bytes + size);
    m_CommandData.patchInfo = context.patchInfo;
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_ShadersActive[i] = context.shadersActive[i];
    // The values -1 and -2 pass through from the context unchanged. A real offset points into the
    // command data and is replaced by the offset of the copy in the client data, or by -1 when the
    // parameters do not fit in the recorded bytes; the client's fog is then left as it is.
    if (context.fogParamsOffset >= 0)
        m_FogParamsOffset = CopyClientData(context.fogParamsOffset, int(sizeof(GfxFogParams)));
    // The inner lists' references move to this list, which keeps them as long as it lives.
    m_InnerLists = context.innerLists;
    for (ThreadedDisplayList* inner : m_InnerLists)
        inner->AddRef();
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* inner : m_InnerLists)
        inner->Release();
}

// Copies a piece of the command data together with the patches that start in it, so the command
// data and its patches must be filled first. Patch offsets move along: with offset 200 and start
// 0, a patch at 212 lands at 12. Texture environment patches are not carried over.
int ThreadedDisplayList::CopyClientData(int offset, int size)
{
    const int start = int(m_ClientData.buffer.size());
    if (!InRange(m_CommandData.buffer, offset, size_t(size)))
        return -1;
    m_ClientData.buffer.insert(m_ClientData.buffer.end(), m_CommandData.buffer.begin() + offset, m_CommandData.buffer.begin() + offset + size);
    for (int kind = 0; kind < GfxPatchInfo::kPatchKindCount; ++kind)
        for (const GfxPatchInfo::Patch& patch : m_CommandData.patchInfo.GetPatches(GfxPatchInfo::PatchKind(kind)))
            if (patch.patchOffset >= offset && patch.patchOffset < offset + size)
                m_ClientData.patchInfo.CopyPatch(GfxPatchInfo::PatchKind(kind), patch, start + patch.patchOffset - offset);
    return start;
}

// Writes floats, vectors, value blocks, texture environments and buffers in that order. Patch must
// follow it exactly, as the items carry neither kind nor offset. An item goes out even for a patch
// whose offset is out of range; Patch reads it and drops it, so the two stay in step.
void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream) const
{
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchFloat))
        WriteGfxItem(stream, GfxCmdFloat{CurrentFloat(patch)});
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchVector))
    {
        const Vector4f v = CurrentVector(patch);
        WriteGfxItem(stream, GfxCmdVector{{v.x, v.y, v.z, v.w}});
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchValue))
    {
        // Patch works out the same count from the same data, so the length of the item is not
        // sent. Patching a block starts after its count and leaves that word alone.
        const int count = ValueCountAt(buffer, patch.patchOffset);
        const size_t bytes = ValueItemBytes(count);
        if (void* item = stream.GetWriteDataPointer(bytes, GfxItemAlignment<GfxPatchMatrix>()))
        {
            std::memset(item, 0, bytes);
            CurrentValues(patch, count, item);
        }
    }
    for (const GfxPatchInfo::TexEnvPatch& patch : patchInfo.GetTexEnvPatches())
    {
        if (patch.patchFlags & GfxPatchInfo::kPatchTexture)
        {
            GfxPatchTexEnvProperties item = {};
            CurrentTexEnv(patch, &item.properties, nullptr);
            WriteGfxItem(stream, item);
        }
        if (patch.patchFlags & GfxPatchInfo::kPatchMatrix)
        {
            Matrix4x4f matrix;
            CurrentTexEnv(patch, nullptr, &matrix);
            GfxPatchMatrix item;
            std::memcpy(item.m, matrix.m_Data, sizeof(item.m));
            WriteGfxItem(stream, item);
        }
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchBuffer))
        WriteGfxItem(stream, CurrentBuffer(patch));
}

// Does in one step what WriteParameters and Patch do across the queue, and also reports whether
// bytes changed. The results are gathered with |=, which runs PatchBytes for every patch in range;
// a short-circuiting || would stop patching after the first change.
bool ThreadedDisplayList::PatchableData::PatchImmediate()
{
    uint8_t* data = buffer.data();
    bool changed = false;
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchFloat))
        if (InRange(buffer, patch.patchOffset, sizeof(float)))
        {
            const float value = CurrentFloat(patch);
            changed |= PatchBytes(data + patch.patchOffset, &value, sizeof(value));
        }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchVector))
        if (InRange(buffer, patch.patchOffset, sizeof(Vector4f)))
        {
            const Vector4f value = CurrentVector(patch);
            changed |= PatchBytes(data + patch.patchOffset, &value, sizeof(value));
        }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchValue))
    {
        const int count = ValueCountAt(buffer, patch.patchOffset);
        if (count <= 0)
            continue;
        float matrix[kMatrixFloats];
        std::vector<float> longer(count > kMatrixFloats ? size_t(count) : 0);
        float* values = count > kMatrixFloats ? longer.data() : matrix;
        CurrentValues(patch, count, values);
        changed |= PatchBytes(data + patch.patchOffset, values, sizeof(float) * size_t(count));
    }
    for (const GfxPatchInfo::TexEnvPatch& patch : patchInfo.GetTexEnvPatches())
    {
        if ((patch.patchFlags & GfxPatchInfo::kPatchTexture) && InRange(buffer, patch.patchOffset, kTexEnvPropertiesPatchBytes))
        {
            TexEnvProperties properties = {};
            CurrentTexEnv(patch, &properties, nullptr);
            changed |= PatchBytes(data + patch.patchOffset, &properties, kTexEnvPropertiesPatchBytes);
        }
        if ((patch.patchFlags & GfxPatchInfo::kPatchMatrix) && InRange(buffer, patch.patchOffset + kTexEnvMatrixOffset, sizeof(Matrix4x4f)))
        {
            Matrix4x4f matrix;
            CurrentTexEnv(patch, nullptr, &matrix);
            changed |= PatchBytes(data + patch.patchOffset + kTexEnvMatrixOffset, matrix.m_Data, sizeof(matrix.m_Data));
        }
    }
    for (const GfxPatchInfo::Patch& patch : patchInfo.GetPatches(GfxPatchInfo::kPatchBuffer))
        if (InRange(buffer, patch.patchOffset, sizeof(ComputeBufferID)))
        {
            const ComputeBufferID value = CurrentBuffer(patch);
            changed |= PatchBytes(data + patch.patchOffset, &value, sizeof(value));
        }
    return changed;
}

// Stores the items from WriteParameters at their patch offsets. Each item is read before its range
// is tested, because skipping a read would shift every later item.
void ThreadedDisplayList::Patch(ThreadedStreamBuffer& stream)
{
    std::vector<uint8_t>& buffer = m_CommandData.buffer;
    const GfxPatchInfo& info = m_CommandData.patchInfo;
    uint8_t* data = buffer.data();
    for (const GfxPatchInfo::Patch& patch : info.GetPatches(GfxPatchInfo::kPatchFloat))
    {
        const GfxCmdFloat item = ReadGfxItem<GfxCmdFloat>(stream);
        if (InRange(buffer, patch.patchOffset, sizeof(item)))
            std::memcpy(data + patch.patchOffset, &item, sizeof(item));
    }
    for (const GfxPatchInfo::Patch& patch : info.GetPatches(GfxPatchInfo::kPatchVector))
    {
        const GfxCmdVector item = ReadGfxItem<GfxCmdVector>(stream);
        if (InRange(buffer, patch.patchOffset, sizeof(item)))
            std::memcpy(data + patch.patchOffset, &item, sizeof(item));
    }
    for (const GfxPatchInfo::Patch& patch : info.GetPatches(GfxPatchInfo::kPatchValue))
    {
        const int count = ValueCountAt(buffer, patch.patchOffset);
        const void* item = stream.GetReadDataPointer(ValueItemBytes(count), GfxItemAlignment<GfxPatchMatrix>());
        if (item != nullptr)
            std::memcpy(data + patch.patchOffset, item, sizeof(float) * size_t(count));
    }
    for (const GfxPatchInfo::TexEnvPatch& patch : info.GetTexEnvPatches())
    {
        // One patch can carry both flags; its properties then come before its matrix.
        if (patch.patchFlags & GfxPatchInfo::kPatchTexture)
        {
            const GfxPatchTexEnvProperties item = ReadGfxItem<GfxPatchTexEnvProperties>(stream);
            if (InRange(buffer, patch.patchOffset, kTexEnvPropertiesPatchBytes))
                std::memcpy(data + patch.patchOffset, &item, kTexEnvPropertiesPatchBytes);
        }
        if (patch.patchFlags & GfxPatchInfo::kPatchMatrix)
        {
            const GfxPatchMatrix item = ReadGfxItem<GfxPatchMatrix>(stream);
            if (InRange(buffer, patch.patchOffset + kTexEnvMatrixOffset, sizeof(item)))
                std::memcpy(data + patch.patchOffset + kTexEnvMatrixOffset, &item, sizeof(item));
        }
    }
    for (const GfxPatchInfo::Patch& patch : info.GetPatches(GfxPatchInfo::kPatchBuffer))
    {
        const ComputeBufferID item = ReadGfxItem<ComputeBufferID>(stream);
        if (InRange(buffer, patch.patchOffset, sizeof(item)))
            std::memcpy(data + patch.patchOffset, &item, sizeof(item));
    }
}

void ThreadedDisplayList::Call()
{
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(GetGfxDevice());
    if (client.IsSerializing())
    {
        ThreadedStreamBuffer& queue = *client.GetCommandQueue();
        if (client.IsRecording())
        {
            // Recorded into an enclosing list: that list holds this one, and
            // every replay's 10118 takes its own reference.
            AddRef();
            client.GetCurrentDisplayList().innerLists.push_back(this);
        }
        else
            AddRef(); // until the worker reaches this list's end
        // The queue carries the command code, the list pointer and then the patch items without a
        // count: Patch finds how many there are from the list's own patch info.
        WriteGfxItem(queue, GfxCmdInt{kGfxCmd_DisplayListCall});
        WriteGfxItem(queue, GfxCmdRef{this});
        m_CommandData.WriteParameters(queue);
    }
    else
    {
        // A pass that would set nothing new is not run again: its patched
        // values and the device's pass state are what its last run left.
        const bool patched = m_CommandData.PatchImmediate();
        GfxDeviceWorker& worker = *client.GetGfxDeviceWorker();
        if (patched || !worker.LeaveOutUnchangedReplay(*this))
            worker.CallImmediate(this);
    }
    // This also runs when the replay was left out, since the client's own state may have moved on
    // since the last one.
    UpdateClientDevice(client);
}

// Refreshes the client data first, so that the fog read below holds current values. The command
// data is not used, since on the queued path Patch writes it on the render thread. An offset of -1
// means there is no fog to apply, and a list that set no shaders leaves the client's shader flags
// alone.
void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client)
{
    if (!m_ClientData.buffer.empty())
        m_ClientData.PatchImmediate();
    if (m_FogParamsOffset == -2)
        client.UpdateFogDisabled();
    else if (m_FogParamsOffset >= 0 && InRange(m_ClientData.buffer, m_FogParamsOffset, sizeof(GfxFogParams)))
    {
        GfxFogParams fog;
        std::memcpy(&fog, m_ClientData.buffer.data() + m_FogParamsOffset, sizeof(fog));
        client.UpdateFogEnabled(fog);
    }
    if (m_HasSetShaders)
        client.UpdateShadersActive(m_ShadersActive);
}
