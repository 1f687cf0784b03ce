/*
 * Carries a simulated cloth from the physics side to the graphics device. Render asks the cloth
 * whether new vertices have arrived; if so it has them processed, measures the bounds and writes
 * one interleaved vertex stream with its indices, and otherwise it draws what was uploaded last.
 * The visibility notices run beside this and hold at most one suspension on the cloth, tracked by
 * a flag so that it is given back exactly once. Static hooks drop and remake the buffers of the
 * loaded renderers when the device is rebuilt.
 */
#include "Runtime/Dynamics/ClothRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const ProfilerInformation gClothRenderProfile("DeformableMeshRenderer.Render", kProfilerRender);
// Registered and removed by address, so it has to outlive the registration; a local copy would not
// do.
const GfxDeviceRecreateHooks kRecreateHooks = {&ClothRenderer::UnloadAllVBOs, &ClothRenderer::ReloadAllVBOs};

// Copies raw bytes and moves the write position on. Nothing here checks the end of the buffer: the
// caller's sizes must add up to the stride.
template<class T>
void Put(uint8_t*& out, const T* source, size_t bytes)
{
    std::memcpy(out, source, bytes);
    out += bytes;
}
} // namespace

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererCloth, label, mode)
    , m_VBO(nullptr)
    , m_CachedChannels(0)
    , m_UnavailableChannels(0)
    , m_AABB(Vector3f::zero, Vector3f::zero)
    , m_PauseWhenNotVisible(true)
    , m_SuspendedByVisibility(false)
    , m_AABBDirty(true)
    , m_DrawnIndexCount(0)
    , m_DrawnVertexCount(0)
{
}

ClothRenderer::~ClothRenderer()
{
    // The buffer belongs to this renderer and would otherwise stay on the device.
    UnloadVBOFromGfxDevice();
}

void ClothRenderer::InitializeClass()
{
    AddGfxDeviceRecreateHooks(&kRecreateHooks);
}

void ClothRenderer::CleanupClass()
{
    RemoveGfxDeviceRecreateHooks(&kRecreateHooks);
}

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // This can run more than once for the same object; an existing buffer is kept rather than
    // leaked.
    if (m_VBO == nullptr)
        CreateVBO();
}

void ClothRenderer::CreateVBO()
{
    // Without a device m_VBO stays null. Render tries again later, so this is not an error.
    if (!IsGfxDevice())
        return;
    m_VBO = GetGfxDevice().CreateVBO();
    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    m_VBO->SetIndicesDynamic(true);
    // A new buffer is empty. With no channels cached, the next draw that requests one fills it,
    // and with counts of 0 nothing is drawn before that.
    m_CachedChannels = 0;
    m_UnavailableChannels = 0;
    m_DrawnIndexCount = m_DrawnVertexCount = 0;
}

void ClothRenderer::UnloadVBOFromGfxDevice()
{
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    // Cleared even when there is no device to delete it on, since the pointer is of no use once
    // the device has gone.
    m_VBO = nullptr;
}

void ClothRenderer::ReloadVBOToGfxDevice()
{
    if (m_VBO == nullptr)
        CreateVBO();
}

void ClothRenderer::UnloadAllVBOs()
{
    std::vector<ClothRenderer*> renderers;
    Object::FindObjectsOfType(renderers);
    for (ClothRenderer* renderer : renderers)
        renderer->UnloadVBOFromGfxDevice();
}

void ClothRenderer::ReloadAllVBOs()
{
    std::vector<ClothRenderer*> renderers;
    Object::FindObjectsOfType(renderers);
    for (ClothRenderer* renderer : renderers)
        renderer->ReloadVBOToGfxDevice();
}

// Looked up on each call instead of being stored, so a cloth that is added or removed later needs
// no notice here. The result is null without a game object or a cloth.
Tovix::InteractiveCloth* ClothRenderer::GetCloth() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Tovix::InteractiveCloth>() : nullptr;
}

// ---- Visibility ---------------------------------------------------------------------

// The notices run the scripts' handlers, which may destroy this renderer
// at once: nothing more is done for a gone one.
void ClothRenderer::RendererBecameVisible()
{
    // Taken before the notice, because reading a member afterwards could touch freed memory.
    const int instanceID = GetInstanceID();
    Super::RendererBecameVisible();
    // The order matters: the ID lookup compares the pointer without following it, and only when it
    // matches is the member read.
    if (Object::IDToPointer(instanceID) != this || !m_SuspendedByVisibility)
        return;
    // The flag goes down even if the cloth is gone by now, so a cloth added later does not get a
    // resume it was never suspended for.
    m_SuspendedByVisibility = false;
    if (Tovix::InteractiveCloth* cloth = GetCloth())
        cloth->SetSuspended(false);
}

void ClothRenderer::WillDestroyComponent()
{
    // Nothing would ever see this renderer again to take its suspension back.
    if (m_SuspendedByVisibility)
    {
        m_SuspendedByVisibility = false;
        if (Tovix::InteractiveCloth* cloth = GetCloth())
            cloth->SetSuspended(false);
    }
    Super::WillDestroyComponent();
}

void ClothRenderer::RendererBecameInvisible()
{
    const int instanceID = GetInstanceID();
    Super::RendererBecameInvisible();
    if (Object::IDToPointer(instanceID) != this)
        return;
    // Once: a second notice must not add a suspension that the one
    // becoming-visible notice would never take back.
    if (!m_PauseWhenNotVisible || m_SuspendedByVisibility)
        return;
    Tovix::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    // Set only once a cloth has been found. Without one there is no suspension to take back later.
    m_SuspendedByVisibility = true;
    cloth->SetSuspended(true);
}

// ---- Bounds and transform -----------------------------------------------------------

void ClothRenderer::UpdateClothVerticesFromPhysics(Tovix::InteractiveCloth& cloth)
{
    // The order is fixed: processing fills the render arrays, clearing the count marks this step
    // as consumed so that Render does not repeat the work, and the bounds are then measured from
    // the new positions.
    cloth.ProcessMeshForRenderer();
    cloth.ClearSimulatedVertexCount();
    UpdateAABB(cloth);
}

void ClothRenderer::UpdateAABB(Tovix::InteractiveCloth& cloth)
{
    const dynamic_array<Vector3f>& positions = cloth.GetRenderVertices();
    // The smaller of the two counts, so the loop stays inside the array when the vertex count and
    // the array size disagree.
    const size_t count = std::min<size_t>(cloth.GetNumVertices(), positions.size());
    if (count > 0)
    {
        // Starts as a box of no size at the first vertex. Starting at the origin would stretch the
        // bounds to include it: vertices at x = 5 and x = 7 give centre 6 and extent 1, not a box
        // from 0 to 7.
        m_AABB = AABB(positions[0], Vector3f::zero);
        for (size_t i = 1; i < count; ++i)
            m_AABB.Encapsulate(positions[i]);
    }
    else
        m_AABB = AABB(Vector3f::zero, Vector3f::zero);
    BoundsChanged();
    m_AABBDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    // True only until the bounds are first measured. From then on Render refreshes them whenever a
    // step has arrived.
    if (m_AABBDirty)
    {
        if (Tovix::InteractiveCloth* cloth = GetCloth())
            UpdateClothVerticesFromPhysics(*cloth);
    }
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = Matrix4x4f::identity;
    info.transformType = 0;
    info.invScale = 1.0f;
    info.worldAABB = m_AABB;
    // The world box is brought into the object's space without scale, although the drawing matrix
    // is the identity, so localAABB still belongs to the real transform.
    TransformAABB(m_AABB, GetTransform().GetWorldToLocalMatrixNoScale(), info.localAABB);
}

// ---- Drawing ------------------------------------------------------------------------

void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    ProfilerScope sample(gClothRenderProfile, this);
    Tovix::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    if (m_VBO == nullptr)
        CreateVBO();
    if (m_VBO == nullptr)
        return;
    const uint32_t requested = channels.GetSourceMap();
    if (cloth->GetNumVertices() == 0 && cloth->GetSimulatedVertexCount() == 0)
        return;
    // Read before the update below, which sets the count back to 0.
    const bool fresh = cloth->GetSimulatedVertexCount() != 0;
    // With position and normal cached (3) and a request that adds the first texture set (11), 11 &
    // ~3 leaves 8, so the buffer is refilled. A request for position alone leaves 0 and reuses it.
    if ((requested & ~m_CachedChannels) != 0 || fresh || m_VBO->IsVertexBufferLost())
    {
        if (fresh)
            UpdateClothVerticesFromPhysics(*cloth);
        UpdateClothVBOImmediate(*cloth, requested);
    }
    if (GetCustomProperties() != nullptr)
        GetGfxDevice().SetMaterialProperties(*GetCustomProperties());
    // The counts last uploaded, so a draw after a failed refill never reads
    // past what the buffer holds.
    if (m_DrawnIndexCount != 0)
        m_VBO->DrawVBO(channels, 0, m_DrawnIndexCount, kPrimitiveTriangles, 0, m_DrawnVertexCount);
}

void ClothRenderer::UpdateClothVBOImmediate(Tovix::InteractiveCloth& cloth, uint32_t requested)
{
    // Number of entries in the render arrays, against which the optional arrays are measured: two
    // floats per vertex for a texture set, four for a tangent. An array of any other length counts
    // as absent.
    const size_t n = cloth.GetRenderVertices().size();
    uint32_t available = kChannelPosition | kChannelNormal | kChannelColor | kChannelTexCoord0;
    if (cloth.GetUVs().size() != n * 2)
        available &= ~uint32_t(kChannelTexCoord0);
    if (cloth.GetUVs1().size() == n * 2)
        available |= kChannelTexCoord1;
    if (cloth.GetTangents().size() == n * 4)
        available |= kChannelTangent;
    dynamic_array<uint32_t>& colors = cloth.GetColors();
    // Vertices without a colour get all bits set, which is full white, so colour can always be
    // supplied.
    if (colors.size() != n)
        colors.resize(n, 0xFFFFFFFFu);
    m_UnavailableChannels = requested & ~available;
    const uint32_t filled = requested & available;

    // Drawn vertices never reach past the render arrays.
    const uint32_t vertexCount = uint32_t(std::min<size_t>(cloth.GetNumRenderVertices(), n));
    VertexBufferData layout;
    std::memset(&layout, 0, sizeof(layout));
    uint32_t stride = 0;
    // Offsets are handed out in rising channel order. With position, normal, colour and the first
    // texture set they are 0, 12, 24 and 28, and the stride is 36. The copy loop below must write
    // the same channels in the same order with the same sizes.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((filled & (1u << c)) == 0)
            continue;
        ChannelInfo& channel = layout.channels[c];
        channel.stream = 0;
        channel.offset = uint8_t(stride);
        channel.format = uint8_t(VBO::GetDefaultChannelFormat(c));
        channel.dimension = uint8_t(VBO::GetDefaultChannelDimension(c));
        stride += uint32_t(VBO::GetDefaultChannelByteSize(c));
    }
    layout.streams[0].channelMask = filled;
    // Fits in a byte: all six channels together take 12 + 12 + 4 + 8 + 8 + 16 = 60.
    layout.streams[0].stride = uint8_t(stride);
    layout.vertexCount = vertexCount;
    layout.bufferSize = stride * vertexCount;

    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    m_VBO->UpdateVertexData(layout);
    IndexBufferData indices;
    indices.indices = cloth.GetRenderIndices().data();
    indices.count = std::min<uint32_t>(cloth.GetNumRenderIndices(), uint32_t(cloth.GetRenderIndices().size()));
    // Whole triangles only, and none past one that names a vertex the buffer
    // does not hold: the device would read beyond it.
    indices.count -= indices.count % 3;
    const uint16_t* drawn = cloth.GetRenderIndices().data();
    for (uint32_t i = 0; i < indices.count; ++i)
        if (drawn[i] >= vertexCount)
        {
            // Cuts back to the start of the triangle holding the bad index: at i = 7 this gives 7
            // - 1 = 6, which keeps two whole triangles.
            indices.count = i - i % 3;
            break;
        }
    indices.topologyMask = 1u << kPrimitiveTriangles;

    VertexStreamData mapped;
    if (vertexCount == 0 || !m_VBO->MapVertexStream(mapped, 0))
        return;
    const Vector3f* positions = cloth.GetRenderVertices().data();
    const Vector3f* normals = cloth.GetRenderNormals().data();
    const uint32_t* colorData = colors.data();
    const float* uv0 = cloth.GetUVs().data();
    const float* uv1 = cloth.GetUVs1().data();
    const float* tangents = cloth.GetTangents().data();
    uint8_t* out = mapped.buffer;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // The tests follow the bit order of the layout loop. Moving one would shift the data of
        // the channels after it in each vertex.
        if (filled & kChannelPosition)
            Put(out, &positions[i], 12);
        if (filled & kChannelNormal)
            Put(out, &normals[i], 12);
        if (filled & kChannelColor)
            Put(out, &colorData[i], 4);
        if (filled & kChannelTexCoord0)
            Put(out, &uv0[size_t(i) * 2], 8);
        if (filled & kChannelTexCoord1)
            Put(out, &uv1[size_t(i) * 2], 8);
        if (filled & kChannelTangent)
            Put(out, &tangents[size_t(i) * 4], 16);
    }
    m_VBO->UnmapVertexStream(0);
    // Holds what was written, not what was requested, because a later draw decides by it whether
    // the buffer will do.
    m_CachedChannels = filled;
    m_VBO->UpdateIndexData(indices);
    // The two counts are stored together after both uploads, since Render passes them as a pair.
    m_DrawnIndexCount = indices.count;
    m_DrawnVertexCount = vertexCount;
}

IMPLEMENT_CLASS_HAS_INIT(ClothRenderer)
