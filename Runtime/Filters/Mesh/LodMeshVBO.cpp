// The mesh's shared device buffer: what goes into it, when it is refreshed,
// when the CPU copies are given up, and the device's unload and reload.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/VBO.h"

#include <cstring>

namespace
{
// Shared by CreateSharedVBO and CopyToVBO, so uploads to the shared buffer and to a caller's
// buffer are timed under one marker.
ProfilerInformation gCreateVBO("Mesh.CreateVBO", kProfilerRender);

constexpr uint32_t kPositionBit = 1u << kShaderChannelVertex;
constexpr uint32_t kColorBit = 1u << kShaderChannelColor;
} // namespace

// Returns the buffer to draw with, refreshed first only if a wanted channel is not in it yet or
// the CPU data has changed. The result can be null, since CreateSharedVBO makes no buffer without
// a device or without indices.
VBO* Mesh::GetSharedVBO(uint32_t channelMask)
{
    // A caller that names no channels still gets positions.
    const uint32_t wanted = channelMask == 0 ? kPositionBit : channelMask;
    // Its CPU data may be gone: such a buffer is drawn as it is.
    if (!m_IsReadable && !m_KeepVertices && m_SharedVBO != nullptr)
        return m_SharedVBO;
    // A dynamic buffer can lose its contents on the device. Marking the vertices dirty makes the
    // test below fill it again from the CPU copy.
    if (m_IsDynamic && m_SharedVBO != nullptr && m_SharedVBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    // With channels 0b0011 uploaded and 0b0101 wanted, 0101 & ~0011 leaves 0100, so the buffer is
    // rebuilt. A wanted subset of what is there leaves 0 and costs nothing.
    if ((wanted & ~m_SharedVBOChannels) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateSharedVBO(wanted);
    return m_SharedVBO;
}

void Mesh::CreateSharedVBO(uint32_t channelMask)
{
    // Without a device (a tool, a test) there is nothing to upload into.
    GfxDevice* devicePtr = GetUncheckedGfxDevice();
    if (devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    if (m_IndexBuffer.empty())
    {
        if (m_SharedVBO != nullptr)
        {
            device.DeleteVBO(m_SharedVBO);
            m_SharedVBO = nullptr;
        }
        return;
    }
    ProfilerScope sample(gCreateVBO, this);
    ObjectAllocationRootScope root(this);
    if (m_SharedVBO == nullptr)
    {
        m_SharedVBO = device.CreateVBO();
    }
    // Channels uploaded for earlier callers stay in. If only the new mask were kept, two shaders
    // with different masks would force an upload each time they took turns.
    const uint32_t channels = channelMask | m_SharedVBOChannels;
    if (m_VerticesDirty || channels != m_SharedVBOChannels)
    {
        if (m_IsDynamic)
            m_SharedVBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        VertexBufferData vertices = {};
        GetVertexBufferData(vertices, channels);
        m_SharedVBO->UpdateVertexData(vertices);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_SharedVBO->SetIndicesDynamic(true);
        IndexBufferData indices = {};
        GetIndexBufferData(indices);
        m_SharedVBO->UpdateIndexData(indices);
    }
    // Cleared only after both uploads. From here GetSharedVBO returns the buffer untouched until
    // something sets a flag or asks for a new channel.
    m_VerticesDirty = m_IndicesDirty = false;
    m_SharedVBOChannels = channels;
}

// Fills a buffer the caller owns. The dirty flags and m_SharedVBOChannels are not updated here,
// because they describe only the shared buffer. Returns false, with vbo untouched, when the mesh
// has no indices.
bool Mesh::CopyToVBO(uint32_t channelMask, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    ProfilerScope sample(gCreateVBO, this);
    VertexBufferData vertices = {};
    GetVertexBufferData(vertices, channelMask);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices = {};
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

// Gives the mesh a default-filled colour channel when one is asked for and absent. Colour is the
// only channel added this way; other missing ones stay missing.
void Mesh::InitVertexBufferData(uint32_t channelMask)
{
    if (m_VertexData.m_Data == nullptr || !(channelMask & kColorBit) || m_VertexData.HasChannel(kShaderChannelColor))
        return;
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | kColorBit);
    InitChannelsToDefault(0, GetVertexCount(), kColorBit);
}

void Mesh::GetVertexBufferData(VertexBufferData& buffer, uint32_t channelMask)
{
    // Must come before the copies below: adding colour resizes the vertex data, which changes the
    // layout and can move the block.
    InitVertexBufferData(channelMask);
    std::memcpy(buffer.channels, m_VertexData.m_Channels, sizeof(buffer.channels));
    std::memcpy(buffer.streams, m_VertexData.m_Streams, sizeof(buffer.streams));
    // Shaders that read the second texture coordinates get the first ones.
    if (m_VertexData.HasChannel(kShaderChannelTexCoord0) && !m_VertexData.HasChannel(kShaderChannelTexCoord1))
    {
        // Only the description handed to the device is changed: both channels point at the same
        // bytes, and the mesh itself gains no channel.
        const ChannelInfo& uv0 = buffer.channels[kShaderChannelTexCoord0];
        buffer.channels[kShaderChannelTexCoord1] = uv0;
        buffer.streams[uv0.stream].channelMask |= 1u << kShaderChannelTexCoord1;
    }
    // The block is lent, not copied, so the description holds only until the mesh's vertices are
    // resized or freed.
    buffer.buffer = m_VertexData.m_Data;
    buffer.bufferSize = m_VertexData.m_DataSize;
    buffer.vertexCount = m_VertexData.m_VertexCount;
}

void Mesh::GetIndexBufferData(IndexBufferData& buffer) const
{
    buffer.indices = m_IndexBuffer.empty() ? nullptr : m_IndexBuffer.data();
    // The buffer is kept in bytes and each index takes two, so 12 bytes count as 6 indices.
    buffer.count = uint32_t(m_IndexBuffer.size() / 2);
    // One bit per topology in use, so submeshes that share a topology set the same bit.
    buffer.topologyMask = 0;
    for (const SubMesh& sub : m_SubMeshes)
        buffer.topologyMask |= 1u << unsigned(sub.topology);
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    // Format and colour order are settled before CreateSharedVBO, so that the upload below already
    // carries them.
    UpdateVertexFormat();
    SwizzleVertexColorsIfNeeded();
    if (m_IsReadable)
    {
        if (m_Skin.empty())
            CreateSharedVBO(GetAvailableChannels());
        return;
    }
    // The skinned renderer deforms or copies the CPU data itself.
    if (!m_Skin.empty())
        return;
    // Colour is requested now if the vertices are about to be given up, because
    // InitVertexBufferData cannot add it once the CPU block is gone.
    CreateSharedVBO(GetAvailableChannels() | (m_KeepVertices ? 0 : kColorBit));
    // A mesh with no file could not be read again after a device rebuild, so
    // it keeps its copies (scripts cannot reach them once not readable).
    if (!IsPersistent() || m_SharedVBO == nullptr)
        return;
    // Vertices and indices are judged separately, so one copy can be freed while the other stays.
    // A copy the buffer still draws from is kept.
    if (!m_KeepVertices && !m_SharedVBO->IsUsingSourceVertices())
    {
        // The render thread may still be reading the block, so it has to finish before the memory
        // goes.
        WaitOnRenderThreadUse();
        m_VertexData.Deallocate();
        m_SharedVBO->UnloadSourceVertices();
        m_VerticesReleased = true;
    }
    if (!m_KeepIndices && !m_SharedVBO->IsUsingSourceIndices())
    {
        WaitOnRenderThreadUse();
        // Swapping with an empty vector gives the storage back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(m_IndexBuffer);
        m_IndicesReleased = true;
    }
}

// Leaves no buffer, no recorded channels and both dirty flags set, so the next GetSharedVBO has to
// create and fill a new one.
void Mesh::UnloadVBOFromGfxDevice()
{
    if (m_SharedVBO != nullptr)
    {
        WaitOnRenderThreadUse();
        GetGfxDevice().DeleteVBO(m_SharedVBO);
    }
    m_SharedVBO = nullptr;
    m_SharedVBOChannels = 0;
    m_VerticesDirty = m_IndicesDirty = true;
    m_CurrentCPUFence = 0;
    m_WaitOnCPUFence = false;
}

void Mesh::ReloadVBOToGfxDevice()
{
    // Losing either copy is enough to need the file, since a buffer cannot be refilled from
    // vertices or indices alone.
    const bool hasCPUCopies = m_IsReadable || (!m_VerticesReleased && !m_IndicesReleased && m_VertexData.m_Data != nullptr);
    if (hasCPUCopies)
    {
        m_SharedVBOChannels = 0;
        m_VerticesDirty = m_IndicesDirty = true;
    }
    else if (PersistentManager* manager = GetPersistentManagerPtr(); manager != nullptr && IsPersistent())
        manager->ReloadFromDisk(this); // loads and awakes it anew
    SwizzleVertexColorsIfNeeded();
}

// Does nothing when the colours already match the device's byte order, so repeated calls do not
// swap them back.
void Mesh::SwizzleVertexColorsIfNeeded()
{
    if (m_VertexColorsSwizzled == gGraphicsCaps.needsToSwizzleVertexColors)
        return;
    if (m_VertexData.HasChannel(kShaderChannelColor) && m_VertexData.m_Data != nullptr && GetVertexCount() != 0)
    {
        WaitOnRenderThreadUse();
        SwapColorRedAndBlue();
    }
    // Recorded even when there were no colours to swap, so the flag always names the order the
    // device needs after this call.
    m_VertexColorsSwizzled = gGraphicsCaps.needsToSwizzleVertexColors;
}

int Mesh::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_SharedVBO != nullptr ? m_SharedVBO->GetRuntimeMemorySize() : 0);
}
