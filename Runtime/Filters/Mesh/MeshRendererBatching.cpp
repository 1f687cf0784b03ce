// How a queued run of mesh renderers is drawn: index ranges of one combined
// mesh (static batch), world-space copies in the device's dynamic buffer
// (dynamic batch), or one draw each.

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace
{
const int kMaxDynamicBatchVertices = 300;
const int kMaxDynamicBatchAttributes = 900;
const uint32_t kMaxBatchVertices = 65535;
const uint32_t kMaxDynamicBatchIndices = 32000;
const uint32_t kTangentChannelMask = 1u << 5;

// What Resolve finds out about one instance. The pointers are borrowed, and subMesh points into
// the mesh, so a Drawable must not outlive the draw it was made for. After a failed Resolve the
// fields may be only partly set.
struct Drawable
{
    MeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    VBO* vbo = nullptr;
    const SubMesh* subMesh = nullptr;
    uint32_t channels = 0; // the buffer's channels among the used ones
};

// Resolves an instance; false when it has nothing to draw.
bool Resolve(const BatchInstanceData& instance, uint32_t usedChannels, Drawable& out)
{
    out.renderer = static_cast<MeshRenderer*>(instance.renderer);
    out.mesh = out.renderer->GetMeshUsedForRendering();
    if (out.mesh == nullptr || out.mesh->GetSubMeshCount() == 0)
        return false;
    out.vbo = out.mesh->GetSharedVBO(usedChannels);
    if (out.vbo == nullptr)
        return false;
    const uint32_t count = out.mesh->GetSubMeshCount();
    out.subMesh = &out.mesh->GetSubMesh(std::min(uint32_t(std::max(instance.subsetIndex, 0)), count - 1));
    out.channels = out.mesh->GetSharedVBOChannels() & usedChannels;
    return true;
}

// Indices a sub-mesh adds to a run. Strips are joined by repeating indices, and three are set
// aside for that: a strip of 10 costs 13, while a triangle list of 30 costs 30.
uint32_t JoinCost(const SubMesh& sub)
{
    return sub.indexCount + (sub.topology == kPrimitiveTriangleStrip ? 3 : 0);
}

// The per-mesh test, plus the vertex block a dynamic batch reads: a mesh
// whose CPU vertices were released after upload has nothing to copy.
bool QualifiesForDynamicBatch(const Drawable& d, unsigned usedChannels)
{
    // Counts the sub-mesh's vertices, not the mesh's: a 200-vertex part of a 5000-vertex mesh
    // passes the size test with up to four channels.
    return MeshRenderer::CanUseDynamicBatching(*d.mesh, usedChannels, int(d.subMesh->vertexCount)) &&
           d.mesh->GetVertexData().m_Data != nullptr;
}

// Carries out one of three ways to draw a slice of the run; begin and end are positions in the
// full instance array. The constructor reads instances[0], so the array must not be empty, and
// that first renderer's property block stands for the whole array.
class RunDrawer
{
public:
    RunDrawer(const BatchInstanceData* instances, const ChannelAssigns& channels)
        : m_Instances(instances), m_Channels(channels), m_Device(GetGfxDevice()),
          m_InvScale(m_Device.GetBuiltinParamValues().GetInstanceVectorParam().w),
          m_Properties(static_cast<MeshRenderer*>(instances[0].renderer)->GetCustomProperties())
    {
    }

    void DrawIndividually(size_t begin, size_t end)
    {
        const uint32_t used = m_Channels.GetSourceMap();
        for (size_t i = begin; i < end; ++i)
        {
            Drawable d;
            if (!Resolve(m_Instances[i], used, d))
                continue;
            if (m_Properties != nullptr)
                m_Device.SetMaterialProperties(*m_Properties);
            m_Device.SetInverseScale(m_InvScale);
            SetupObjectMatrix(m_Instances[i].xform, m_Instances[i].xformType);
            DrawUtil::DrawVBOMeshRaw(*d.vbo, *d.mesh, m_Channels, m_Instances[i].subsetIndex);
        }
    }

    void DrawStatic(const Drawable& head, size_t begin, size_t end)
    {
        // One fetch serves the whole batch, since the caller lets in only instances that share the
        // head's static ID and vertex buffer. The batch is drawn with the first instance's matrix,
        // so the instances are expected to share their transform.
        IndexBufferData indices;
        head.mesh->GetIndexBufferData(indices);
        m_Device.BeginStaticBatching(m_Channels, head.subMesh->topology);
        const uint32_t count = head.mesh->GetSubMeshCount();
        for (size_t i = begin; i < end; ++i)
        {
            const SubMesh& sub = head.mesh->GetSubMesh(std::min(uint32_t(std::max(m_Instances[i].subsetIndex, 0)), count - 1));
            m_Device.StaticBatchMesh(sub.firstVertex, sub.vertexCount, indices, sub.firstByte, sub.indexCount);
        }
        m_Device.EndStaticBatching(*head.vbo, m_Instances[begin].xform, m_Instances[begin].xformType,
                                   int(head.mesh->GetAvailableChannelsForRendering()));
        // Inserted after the batch, so the mesh is tagged with a point that lies behind this use
        // of its data.
        head.mesh->SetCurrentCPUFence(m_Device.InsertCPUFence());
    }

    // run: the instances from begin on, resolved. False when the device gave
    // no room: the caller draws the run one by one.
    bool DrawDynamic(const std::vector<Drawable>& run, size_t begin, uint32_t vertices, uint32_t indices)
    {
        const Drawable& head = run.front();
        // The number is taken ahead of time because meshes are tagged inside the loop, before the
        // fence is inserted. InsertCPUFence at the end issues it, so no other fence may be
        // inserted in between. The early return below comes before any mesh is tagged.
        const uint32_t fence = m_Device.GetNextCPUFence();
        if (!m_Device.BeginDynamicBatching(m_Channels, head.channels, vertices, indices, head.subMesh->topology))
            return false;
        // Renderers of one mesh follow one another in a run: its data is
        // fetched again only when the mesh changes.
        const Mesh* fetched = nullptr;
        VertexBufferData vertexData = {};
        IndexBufferData indexData;
        for (size_t k = 0; k < run.size(); ++k)
        {
            const Drawable& d = run[k];
            const size_t i = begin + k;
            if (d.mesh != fetched)
            {
                // Cleared so that nothing from the previous mesh remains. Meshes A, A, B in a row
                // cause two fetches.
                vertexData = {};
                d.mesh->GetVertexBufferData(vertexData, head.channels);
                d.mesh->GetIndexBufferData(indexData);
                d.mesh->SetCurrentCPUFence(fence);
                fetched = d.mesh;
            }
            m_Device.DynamicBatchMesh(m_Instances[i].xform, vertexData, d.subMesh->firstVertex, d.subMesh->vertexCount, indexData,
                                      d.subMesh->firstByte, d.subMesh->indexCount);
        }
        int type = m_Instances[begin].xformType;
        // Each instance's scale is already in its copied vertices, so no single inverse scale fits
        // the batch. It is set to 1 below, and a uniform-scale type is passed on as non-uniform.
        if (type & kUniformScaleTransform)
            type = (type & ~3) | kNonUniformScaleTransform;
        m_Device.SetInverseScale(1.0f);
        m_Device.EndDynamicBatching(type);
        m_Device.InsertCPUFence();
        return true;
    }

private:
    const BatchInstanceData* m_Instances;
    const ChannelAssigns& m_Channels;
    // Has to be declared before m_InvScale, whose initializer reads from it.
    GfxDevice& m_Device;
    // The value in force when the run began. DrawDynamic sets 1 instead, so DrawIndividually puts
    // this back before each draw.
    float m_InvScale;
    const MaterialPropertyBlock* m_Properties;
};
} // namespace

bool MeshRenderer::CanUseDynamicBatching(const Mesh& mesh, unsigned channels, int vertexCount)
{
    if (mesh.GetStreamCompression() != 0 || mesh.GetIndexBuffer().empty() || vertexCount > kMaxDynamicBatchVertices)
        return false;
    // The budget is vertices times channels: 300 vertices pass with three channels (900), while
    // four channels allow 225.
    return vertexCount * std::popcount(channels) <= kMaxDynamicBatchAttributes;
}

// Works greedily from the front: takes a head instance, extends the run while its neighbours
// match, draws the run, and starts again at the first one that did not match. The order of the
// instances is kept.
void MeshRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    if (count == 0)
        return;
    RunDrawer drawer(instances, channels);
    GfxDevice& device = GetGfxDevice();
    if (const MaterialPropertyBlock* block = static_cast<MeshRenderer*>(instances[0].renderer)->GetCustomProperties())
        device.SetMaterialProperties(*block);
    const uint32_t used = channels.GetSourceMap();
    const BuildSettings* settings = GetBuildSettingsPtr();
    const bool dynamicAllowed = settings == nullptr || settings->enableDynamicBatching;

    std::vector<Drawable> run;
    size_t cursor = 0;
    while (cursor < count)
    {
        Drawable head;
        if (!Resolve(instances[cursor], used, head))
        {
            // An instance that cannot be resolved also ends a run in the loops below, so it turns
            // up here as the next head and is skipped.
            ++cursor;
            continue;
        }
        const int type = instances[cursor].xformType;
        const int staticID = head.renderer->GetStaticBatchIndex();
        const GfxPrimitiveType topology = head.subMesh->topology;
        // The first strip has nothing before it to join and is charged one extra index, not three.
        // Three strips of 10 come to 11 + 13 + 13 = 37.
        uint32_t indexTotal = head.subMesh->indexCount + (topology == kPrimitiveTriangleStrip ? 1 : 0);
        uint32_t vertexTotal = head.subMesh->vertexCount;
        size_t end = cursor + 1;

        if (staticID != 0)
        {
            for (; end < count; ++end)
            {
                Drawable d;
                // The cheap comparisons come first, because Resolve may rebuild a scaled copy.
                if (instances[end].xformType != type || static_cast<MeshRenderer*>(instances[end].renderer)->GetStaticBatchIndex() != staticID ||
                    !Resolve(instances[end], used, d) || d.subMesh->topology != topology || d.vbo != head.vbo || d.channels != head.channels ||
                    indexTotal + JoinCost(*d.subMesh) > uint32_t(GfxDevice::GetMaxStaticBatchIndices()))
                    break;
                indexTotal += JoinCost(*d.subMesh);
            }
            // A single instance gains nothing from batching, and an empty index buffer leaves
            // DrawStatic no indices to hand over.
            if (end - cursor == 1 || head.mesh->GetIndexBuffer().empty())
                drawer.DrawIndividually(cursor, end);
            else
                drawer.DrawStatic(head, cursor, end);
        }
        else if (dynamicAllowed && QualifiesForDynamicBatch(head, used) && indexTotal <= kMaxDynamicBatchIndices - 1 &&
                 topology != kPrimitiveLineStrip)
        {
            // The run's instances are resolved once, here, for the batch too.
            run.clear();
            run.reserve(count - cursor);
            run.push_back(head);
            for (; end < count; ++end)
            {
                Drawable d;
                // Renderers with subset indices are left for the static branch. The totals are
                // tested before they grow: at 300 vertices each, 218 instances make 65400 and one
                // more would make 65700, over the vertex limit. The index limit may end the run
                // sooner.
                if (instances[end].xformType != type || !static_cast<MeshRenderer*>(instances[end].renderer)->GetSubsetIndices().empty() ||
                    !Resolve(instances[end], used, d) || d.subMesh->topology != topology || !QualifiesForDynamicBatch(d, used) ||
                    vertexTotal + d.subMesh->vertexCount > kMaxBatchVertices || indexTotal + JoinCost(*d.subMesh) > kMaxDynamicBatchIndices ||
                    d.channels != head.channels)
                    break;
                vertexTotal += d.subMesh->vertexCount;
                indexTotal += JoinCost(*d.subMesh);
                run.push_back(d);
            }
            if (vertexTotal == 0 || indexTotal == 0)
            {
                // Nothing to draw in the whole run.
            }
            else if (end - cursor == 1 || (gGraphicsCaps.buggyDynamicBatching && (used & kTangentChannelMask)))
                drawer.DrawIndividually(cursor, end);
            else if (!drawer.DrawDynamic(run, cursor, vertexTotal, indexTotal))
                drawer.DrawIndividually(cursor, end);
        }
        else
        {
            // Here end is still cursor + 1, so this draws the head alone.
            drawer.DrawIndividually(cursor, end);
        }
        cursor = end;
    }
}
