/*
 * Keeps a mesh's vertex channels, skin, blend shapes and indices consistent while scripts, loading
 * and cleanup change them. Setters wait for the render thread to finish with the mesh, resize or
 * reformat the interleaved vertex storage if needed, copy the values in by stride, then set dirty
 * flags and message the linked users. Resizing funnels into one function that also keeps the skin
 * array at one entry per vertex. Storage formats follow from the skin, the blend shapes, the
 * compression setting and the device. A position or index change also invalidates the collision
 * data and the cached bone bounds.
 */
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Small reusable keys that renderers use for meshes.
UniqueIDGenerator& MeshIDGenerator()
{
    // Built on first use, so it exists before any mesh asks for an ID, whatever the order of
    // static initialisation.
    static UniqueIDGenerator generator;
    return generator;
}

ProfilerInformation gMeshAwakeFromLoad("Mesh.AwakeFromLoad", kProfilerRender);

constexpr uint32_t kPositionMask = 1u << kShaderChannelVertex;

// Scatters a packed array into one interleaved channel: with a stride of 24, element 2 lands 48
// bytes past the channel's start. The channel must exist and store exactly sizeof(T) bytes per
// vertex, as no format conversion happens here. memcpy avoids relying on the alignment of the
// stream bytes.
template<class T>
void WriteChannel(VertexData& data, ShaderChannel channel, const T* values, uint32_t count)
{
    uint8_t* dst = data.GetChannelPointer(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    for (uint32_t i = 0; i < count; ++i, dst += stride)
        std::memcpy(dst, &values[i], sizeof(T));
}

// The inverse gather. The destination needs room for m_VertexCount elements, because the count
// comes from the vertex data and not from the caller.
template<class T>
void ReadChannel(const VertexData& data, ShaderChannel channel, T* values)
{
    const uint8_t* src = data.GetChannelPointer(channel);
    const uint32_t stride = data.GetChannelStride(channel);
    for (uint32_t i = 0; i < data.m_VertexCount; ++i, src += stride)
        std::memcpy(&values[i], src, sizeof(T));
}
} // namespace

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // A new mesh has one empty submesh, the same state that Clear leaves behind.
    m_SubMeshes.push_back(SubMesh());
}

// Cleanup may already have run by now; the buffer pointer and the ID are zeroed when released, so
// a second pass does not release them twice. Users that stayed linked through the delete messages
// are unlinked last, so that no node points into a destroyed list.
Mesh::~Mesh()
{
    Mesh::MainThreadCleanup();
    m_IntermediateUsers.Clear();
    m_ObjectUsers.clear();
}

// The wait comes first because the render thread may still be reading the mesh. Users are told
// next, while the vertex buffer and the ID still exist, and only then are those released.
void Mesh::MainThreadCleanup()
{
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    m_IntermediateUsers.Notify(IntermediateUsers::kAssetDeleted);
    m_CollisionMesh.Cleanup();
    if (m_SharedVBO != nullptr)
    {
        GetGfxDevice().DeleteVBO(m_SharedVBO);
        m_SharedVBO = nullptr;
    }
    if (m_InternalMeshID != 0)
    {
        MeshIDGenerator().RemoveID(m_InternalMeshID);
        m_InternalMeshID = 0;
    }
    Super::MainThreadCleanup();
}

void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_CollisionMesh.AwakeFromLoadThreaded(*this);
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ProfilerScope sample(gMeshAwakeFromLoad, this);
    Super::AwakeFromLoad(mode);
    m_CollisionMesh.AwakeFromLoad(mode);
    UploadMeshData(!m_IsReadable);
    // 0 means no ID yet. A mesh that awakes again keeps the ID it has, so keys built from it stay
    // valid.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = MeshIDGenerator().AllocateID();
}

void Mesh::Reset()
{
    Super::Reset();
}

// Sends the message straight to each linked object. The next node is read before sending, since
// the receiver may unlink itself in its handler.
void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    for (ListNode<Object>* node = m_ObjectUsers.front(); node != m_ObjectUsers.end();)
    {
        ListNode<Object>* next = node->GetNext();
        // The data always carries the mesh; its type is the one the
        // message declares.
        MessageData data;
        data.SetData(static_cast<Object*>(this), message.parameterClassId);
        SendMessageDirect(*node->GetData(), message, data);
        node = next;
    }
}

// Blocks until the device has passed the recorded fence. Clearing the flag makes further calls
// free until a new fence is set, so each mutator can call this without checking first.
void Mesh::WaitOnRenderThreadUse()
{
    if (!m_WaitOnCPUFence)
        return;
    GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
    m_WaitOnCPUFence = false;
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(IntermediateUsers::kBoundsChanged);
}

VertexStreamsLayout Mesh::GetStreamsLayout() const
{
    if (!m_Skin.empty() || !m_Shapes.channels.empty())
        return VertexDataInfo::kVertexStreamsSkinnedHotColdSplit;
    return VertexDataInfo::kVertexStreamsDefault;
}

VertexChannelsLayout Mesh::GetChannelsLayout() const
{
    // Skinning and blend shapes add floats at fixed offsets of the hot
    // stream: a mesh that has either keeps the float formats.
    const bool deforms = !m_Skin.empty() || !m_Shapes.channels.empty();
    // Compression is only a request: setting 2 on a device without half-float vertices, or on a
    // skinned mesh, still yields the default float layout.
    if (gGraphicsCaps.hasHalfFloatVertex && !deforms)
    {
        if (m_StreamCompression == 2)
            return VertexDataInfo::kVertexChannelsCompressedAggressive;
        if (m_StreamCompression == 1)
            return VertexDataInfo::kVertexChannelsCompressed;
    }
    return VertexDataInfo::kVertexChannelsDefault;
}

uint32_t Mesh::ResizeVertices(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    return ResizeVerticesZeroing(count, channelMask, streams, channels, true);
}

// For callers that fill the new storage themselves: it skips the zeroing, so whatever they leave
// unwritten has no defined value.
uint32_t Mesh::ResizeVerticesForOverwrite(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams,
                                          const VertexChannelsLayout& channels)
{
    return ResizeVerticesZeroing(count, channelMask, streams, channels, false);
}

// Returns the mask of channels that were added: going from channels 0b0001 to 0b1001 gives 0b1000,
// and dropping channels gives 0. Channel pointers and strides taken before the call must be
// fetched again after it.
uint32_t Mesh::ResizeVerticesZeroing(uint32_t count, uint32_t channelMask, const VertexStreamsLayout& streams,
                                     const VertexChannelsLayout& channels, bool zeroNew)
{
    const uint32_t before = m_VertexData.m_CurrentChannels;
    // Nothing to do when count, channels and both layouts already match. Returning here also
    // avoids a stall on the render thread.
    if (count == m_VertexData.m_VertexCount && channelMask == before && m_VertexData.ConformsToStreamsLayout(streams) &&
        m_VertexData.ConformsToChannelsLayout(channels))
        return 0;
    WaitOnRenderThreadUse();
    {
        ObjectAllocationRootScope root(this); // the mesh is charged for its vertices
        m_VertexData.Resize(count, channelMask, streams, channels, zeroNew);
        if (!m_Skin.empty())
        {
            BoneInfluence none = {};
            // Keeps one influence per vertex. Added vertices get zero weights; removed ones lose
            // theirs. An unskinned mesh stays unskinned.
            m_Skin.resize(count, none);
        }
    }
    return m_VertexData.m_CurrentChannels & ~before;
}

void Mesh::FormatVertices(uint32_t channelMask)
{
    ResizeVertices(GetVertexCount(), channelMask);
}

void Mesh::UpdateVertexFormat()
{
    // Count and channels are unchanged, so storage is rebuilt only if it no longer matches the
    // layouts the mesh wants.
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    // Colour swizzling for the device joins here with the device upload.
}

// Fills vertices first to first + count - 1 of the masked channels. The byte sizes written are
// those of the float formats, 12 for three floats and 16 for four, so the channels must not be in
// a compressed layout.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channelMask)
{
    // Absent channels have no storage to write, so they are dropped from the mask.
    channelMask &= GetAvailableChannels();
    const bool hasUV0 = m_VertexData.HasChannel(kShaderChannelTexCoord0);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        const ShaderChannel channel = ShaderChannel(c);
        uint8_t* base = m_VertexData.GetChannelPointer(channel);
        const uint32_t stride = m_VertexData.GetChannelStride(channel);
        const uint8_t* uv0 = hasUV0 ? m_VertexData.GetChannelPointer(kShaderChannelTexCoord0) : nullptr;
        const uint32_t uv0Stride = hasUV0 ? m_VertexData.GetChannelStride(kShaderChannelTexCoord0) : 0;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* dst = base + size_t(v) * stride;
            switch (channel)
            {
                // Opaque white, which is the same with red and blue swapped, so
                // m_VertexColorsSwizzled does not matter here.
                case kShaderChannelColor: std::memset(dst, 0xFF, 4); break;
                case kShaderChannelTexCoord1:
                    // The second UV set repeats the first when there is one, and is zero
                    // otherwise.
                    if (uv0 != nullptr)
                        std::memcpy(dst, uv0 + size_t(v) * uv0Stride, 8);
                    else
                        std::memset(dst, 0, 8);
                    break;
                case kShaderChannelTangent: std::memset(dst, 0, 16); break;
                case kShaderChannelTexCoord0: std::memset(dst, 0, 8); break;
                default: std::memset(dst, 0, 12); break;
            }
        }
    }
}

void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    m_VerticesDirty |= channelMask != 0;
    m_IndicesDirty |= indicesChanged;
    // A mask with only colours or UVs leaves the collision data and bone bounds alone, as these
    // depend on positions and indices.
    if ((channelMask & kPositionMask) || indicesChanged)
    {
        m_CollisionMesh.VertexDataHasChanged();
        m_CachedBonesAABB.clear();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// Replaces the positions and, through them, the vertex count. Refused input leaves the mesh as it
// was.
void Mesh::SetVertices(const Vector3f* data, uint32_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (count >= 65536)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Only shrinking can strand an index: with a triangle that uses vertex 9, a count of 8 is
    // refused. Growing needs no check.
    if (count < oldCount && !ValidateVertexCount(count))
    {
        ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                          "triangles array.",
                          GetInstanceID());
        return;
    }
    WaitOnRenderThreadUse();
    if (count != oldCount)
    {
        ResizeVertices(count, GetAvailableChannels() | kPositionMask);
        const uint32_t others = GetAvailableChannels() & ~kPositionMask;
        // Growing from 4 to 6 vertices gives vertices 4 and 5 defaults in the other channels;
        // positions are written just below. A mesh that was empty keeps the zeroes from the
        // resize.
        if (oldCount != 0 && count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    if (count != 0)
        WriteChannel(m_VertexData, kShaderChannelVertex, data, count);
    m_VerticesDirty = true;
    m_CollisionMesh.VertexDataHasChanged();
    m_CachedBonesAABB.clear();
    NotifyObjectUsers(kDidModifyMesh);
    // Bounds are recomputed only when the count changes. Moving the same number of vertices leaves
    // them as they are.
    if (count != oldCount)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

// Returns true only when the caller must now write count values into an existing channel. The
// compression test guarantees that the raw float copies match the stored format.
bool Mesh::PrepareChannelForSet(ShaderChannel channel, const void* data, uint32_t count, const char* name)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnRenderThreadUse();
    // Empty input removes the channel. The dirty flag and the message are handled here because the
    // caller stops on false.
    if (data == nullptr || count == 0)
    {
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << channel));
        m_VerticesDirty = true;
        NotifyObjectUsers(kDidModifyMesh);
        return false;
    }
    if (count != GetVertexCount())
    {
        char message[200];
        std::snprintf(message, sizeof(message),
                      "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name);
        ErrorStringObject(message, GetInstanceID());
        return false;
    }
    if (!m_VertexData.HasChannel(channel))
        ResizeVertices(GetVertexCount(), GetAvailableChannels() | (1u << channel));
    return true;
}

template<class T>
void Mesh::SetChannel(ShaderChannel channel, const T* data, uint32_t count, const char* name)
{
    if (!PrepareChannelForSet(channel, data, count, name))
        return;
    WriteChannel(m_VertexData, channel, data, count);
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetNormals(const Vector3f* data, uint32_t count) { SetChannel(kShaderChannelNormal, data, count, "normals"); }
void Mesh::SetTangents(const Vector4f* data, uint32_t count) { SetChannel(kShaderChannelTangent, data, count, "tangents"); }

// Any index other than 1 addresses the first UV set.
void Mesh::SetUv(int uvIndex, const Vector2f* data, uint32_t count)
{
    if (uvIndex == 1)
        SetChannel(kShaderChannelTexCoord1, data, count, "uv2");
    else
        SetChannel(kShaderChannelTexCoord0, data, count, "uv");
}

void Mesh::WriteColors(const ColorRGBA32* colors, uint32_t count)
{
    // Records the byte order these colours are stored in, so ExtractColorArray can undo it. One
    // flag is enough, since the whole channel is rewritten each time.
    m_VertexColorsSwizzled = gGraphicsCaps.needsToSwizzleVertexColors;
    uint8_t* dst = m_VertexData.GetChannelPointer(kShaderChannelColor);
    const uint32_t stride = m_VertexData.GetChannelStride(kShaderChannelColor);
    for (uint32_t i = 0; i < count; ++i, dst += stride)
    {
        ColorRGBA32 c = colors[i];
        if (m_VertexColorsSwizzled)
            std::swap(c.r, c.b);
        std::memcpy(dst, &c, 4);
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetColors(const ColorRGBA32* data, uint32_t count)
{
    if (PrepareChannelForSet(kShaderChannelColor, data, count, "colors"))
        WriteColors(data, count);
}

void Mesh::SetColorsConverting(const ColorRGBAf* data, uint32_t count)
{
    if (!PrepareChannelForSet(kShaderChannelColor, data, count, "colors"))
        return;
    // NaN as 0: its conversion to a byte is undefined.
    auto toByte = [](float c) { return uint8_t(std::trunc(ClampOrLow(c, 0.0f, 1.0f) * 255.0f + 0.5f)); };
    std::vector<ColorRGBA32> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = ColorRGBA32(toByte(data[i].r), toByte(data[i].g), toByte(data[i].b), toByte(data[i].a));
    WriteColors(bytes.data(), count);
}

void Mesh::ExtractVertexArray(Vector3f* destination) const { ReadChannel(m_VertexData, kShaderChannelVertex, destination); }
void Mesh::ExtractNormalArray(Vector3f* destination) const { ReadChannel(m_VertexData, kShaderChannelNormal, destination); }
void Mesh::ExtractTangentArray(Vector4f* destination) const { ReadChannel(m_VertexData, kShaderChannelTangent, destination); }

void Mesh::ExtractUvArray(int uvIndex, Vector2f* destination) const
{
    ReadChannel(m_VertexData, uvIndex == 1 ? kShaderChannelTexCoord1 : kShaderChannelTexCoord0, destination);
}

void Mesh::ExtractColorArray(ColorRGBA32* destination) const
{
    ReadChannel(m_VertexData, kShaderChannelColor, destination);
    if (m_VertexColorsSwizzled)
        for (uint32_t i = 0; i < GetVertexCount(); ++i)
            std::swap(destination[i].r, destination[i].b);
}

// Goes through bytes, so values come back quantised: 0.5 stored as 128 returns as about 0.502.
void Mesh::ExtractColorArrayConverting(ColorRGBAf* destination) const
{
    std::vector<ColorRGBA32> bytes(GetVertexCount());
    ExtractColorArray(bytes.data());
    for (uint32_t i = 0; i < GetVertexCount(); ++i)
        destination[i] = ColorRGBAf(bytes[i].r / 255.0f, bytes[i].g / 255.0f, bytes[i].b / 255.0f, bytes[i].a / 255.0f);
}

// Copies the shapes in; despite the name, the argument keeps its contents.
void Mesh::SwapBlendShapeData(const BlendShapeData& shapes)
{
    WaitOnRenderThreadUse();
    m_Shapes = shapes;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    // Taken before the storage is emptied, because both the layout-keeping resize and the dirty
    // flag below need the old mask.
    const uint32_t oldChannels = GetAvailableChannels();
    m_SubMeshes.assign(1, SubMesh());
    ClearBlendShapes(m_Shapes);
    m_IndexBuffer.clear();
    if (GetVertexCount() != 0 || m_VertexData.m_Data != nullptr)
    {
        if (keepVertexLayout)
            ResizeVertices(0, oldChannels);
        else
        {
            VertexData empty;
            // The old storage moves into the local and is freed at the end of this block, which
            // leaves a mesh with no channels.
            swap(m_VertexData, empty);
        }
    }
    m_Skin = {};
    m_VertexColorsSwizzled = false;
    m_VerticesReleased = m_IndicesReleased = false;
    ClearSkinCache();
    m_VerticesDirty |= oldChannels != 0;
    m_IndicesDirty = true;
    m_CollisionMesh.VertexDataHasChanged();
    NotifyObjectUsers(kDidModifyMesh);
}

// Gives the owner a mesh it can modify. One it already owns comes back unchanged, so repeated
// calls do not pile up copies. One without vertex storage is reset and adopted in place, null
// yields a new empty mesh, and anything else is copied. The caller must use the returned pointer,
// which may differ from the one passed in.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_OwnerID == owner.GetInstanceID())
        return mesh;
    if (mesh != nullptr && mesh->m_VertexData.m_Data == nullptr)
    {
        mesh->Reset();
        mesh->SetName(owner.GetName());
        mesh->m_OwnerID = owner.GetInstanceID();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    Mesh* copy = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
    {
        copy->Reset();
        copy->SetName(owner.GetName());
        copy->m_OwnerID = owner.GetInstanceID();
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return copy;
    }
    // The stored form carries every field, so the copy is that of a load.
    CopySerialized(*mesh, *copy);
    copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
    // Set after the copy, so the source's owner cannot replace it. The next call with this owner
    // then returns this same instance.
    copy->m_OwnerID = owner.GetInstanceID();
    return copy;
}

IMPLEMENT_CLASS(Mesh)
