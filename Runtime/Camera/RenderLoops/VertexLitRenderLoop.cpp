/*
 * Draws a list of object records with vertex lighting in three steps on one loop object: Prepare
 * collects passes and lights, Sort orders the passes, and PerformRendering draws them. A pass
 * entry holds its record's index, which also finds the per-object data, so only the pass list is
 * sorted and the other two keep their order. While drawing, each pass is compared with the state
 * that opened the current run, and a difference flushes the batch and sets the device up again.
 * Custom renderables are invoked between queues and once more at the end.
 */
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderLoops/RenderableCursor.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueueUtility.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Vertex-lit sub-shader choices of the parsed shader, by lightmap state.
const int kVertexLitPath = 0;
const int kVertexLitLightmappedPath = 1;

// One entry per record at the same index, skipped records included. Those keep -1 in both
// lightsOffset and subShaderIndex, and no pass refers to them.
struct VertexLitObjectData
{
    float invScale;
    float lodFade;
    // An offset, not a pointer, because the light buffer may move as later objects append to it.
    size_t lightsOffset;
    int subShaderIndex;
};

// Compares contents, so two objects with separate blocks can still share a run. The order of the
// lights counts: the same two lights swapped are a different set.
bool SameLights(const VertexLightsBlock* a, const VertexLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->lightCount == b->lightCount &&
           std::memcmp(a->GetLights(), b->GetLights(), sizeof(const ActiveLight*) * size_t(a->lightCount)) == 0;
}

// What must agree for two passes to share a run. The lights pointer leads into the loop's light
// buffer, which gets no more blocks once drawing starts.
struct VertexLitState
{
    int rendererType = -1;
    int transformType = 0;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    const Tovix::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int passIndex = -1;
    const VertexLightsBlock* lights = nullptr;
    int lightmapIndex = 0;
    Vector4f lightmapST;
    uint32_t customPropertiesHash = 0;
    bool valid = false;

    bool Equals(const VertexLitState& o) const
    {
        // An invalid state equals nothing, not even itself, which forces a new run at the start
        // and after renderables. Fades closer than 0.0625 count as equal: 0.50 and 0.55 share a
        // run, 0.50 and 0.5625 do not.
        return valid && o.valid && rendererType == o.rendererType && transformType == o.transformType && material == o.material &&
               shader == o.shader && SameLights(lights, o.lights) && subShaderIndex == o.subShaderIndex && passIndex == o.passIndex &&
               std::fabs(invScale - o.invScale) < 0.000001f && std::fabs(lodFade - o.lodFade) < 0.0625f &&
               lightmapIndex == o.lightmapIndex && std::memcmp(&lightmapST, &o.lightmapST, sizeof(lightmapST)) == 0 &&
               customPropertiesHash == o.customPropertiesHash;
    }
};

// The low half of layering is the signed layer, the high half the signed order within it.
// 0x0002FFFF means layer -1, order 2.
int16_t SortingLayer(int32_t layering)
{
    return int16_t(uint32_t(layering) & 0xFFFF);
}

int16_t SortingOrder(int32_t layering)
{
    return int16_t(uint32_t(layering) >> 16);
}

// -1 when a draws first, 1 when b does, 0 when the distances do not tell.
// A distance that is not a number ranks behind every number.
int CompareDistance(float a, float b, bool largerFirst)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    // Any comparison with a not-a-number is false, so without this branch the last line would
    // return 1 for both argument orders, and std::sort needs a consistent order.
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    if (a == b)
        return 0;
    // For 5 and 3 the result is -1 with largerFirst and 1 without.
    return (largerFirst ? a > b : a < b) ? -1 : 1;
}

bool IsLightmapped(const LightmapSettings* settings, const BaseRenderer& renderer)
{
    if (settings == nullptr)
        return false;
    const uint32_t index = renderer.GetLightmapIndex();
    const TextureID* textures = settings->GetLightmapTextures();
    // The index is unsigned, so a negative one turns into a huge value and fails the count test
    // before the array is read. Textures lie in groups of three and the first decides: index 2
    // looks at entry 6.
    return index < uint32_t(settings->GetLightmapTexturesCount()) && textures[index * 3].m_ID != 0;
}

// Chooses which of the two lightmapped pass kinds Prepare collects; an object never gets both.
bool UsesRGBMLightmaps()
{
    return gGraphicsCaps.maxTexUnits >= 3 && gGraphicsCaps.supportsRGBM;
}

// Serves a single draw of one list. Prepare appends and nothing empties the vectors, so a second
// call would collect each pass twice. The context and the records are held by reference and must
// outlive the loop.
class ForwardVertexRenderLoop
{
public:
    ForwardVertexRenderLoop(RenderLoopContext& context, const RenderObjectDataContainer& objects) : m_Context(context), m_Objects(objects)
    {
    }

    void Prepare();
    void Sort(bool opaque)
    {
        std::sort(m_Passes.begin(), m_Passes.end(), VertexLitPassOrder{m_Objects.data(), opaque});
    }
    void PerformRendering(bool sRGBWrite, bool clearFirst);

private:
    void InvokeRenderables(int upToQueue)
    {
        m_Renderables.InvokeUpTo(m_Context.renderQueueStart, upToQueue, m_Context.cullResults);
    }
    void AppendVertexLights(const CullResults* cull, const VisibleNode& node);

    RenderLoopContext& m_Context;
    const RenderObjectDataContainer& m_Objects;
    std::vector<VertexLitObjectData, stl_allocator<VertexLitObjectData, kMemTempAllocId>> m_ObjectData;
    LightBlockBuffer m_LightBuffer;
    std::vector<RPDataVLit> m_Passes;
    BatchRenderer m_BatchRenderer;
    RenderableCursor m_Renderables;
};

void ForwardVertexRenderLoop::Prepare()
{
    const size_t count = m_Objects.size();
    m_ObjectData.reserve(count);
    m_Passes.reserve(count);
    m_LightBuffer.reserve(count * 16);
    const int options = GetCurrentRenderOptions();
    const CullResults* cull = m_Context.cullResults;
    const bool rgbm = UsesRGBMLightmaps();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectData& record = m_Objects[i];
        const VisibleNode& node = *record.visibleNode;
        const bool lightmapped = IsLightmapped(lightmaps, *node.renderer);
        // Pushed before any of the skips below, so that index i means the same object here and in
        // the record list.
        m_ObjectData.push_back(VertexLitObjectData{node.transformInfo.invScale, node.lodFade, size_t(-1), -1});

        const Tessaline::IntShader* parsed = record.shader->GetTessalineShader();
        if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
            continue;
        int subShader = record.subShaderIndex;
        // An index of -1 means the record brings no sub-shader of its own, and the lightmap state
        // picks one.
        if (subShader == -1)
            subShader = parsed->GetRenderPathSubShader(lightmapped ? kVertexLitLightmappedPath : kVertexLitPath);
        // Covers a failed lookup as well as an index carried by the record; the object then draws
        // nothing.
        if (subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;
        m_ObjectData.back().subShaderIndex = subShader;
        // Taken before the append, so it marks where this object's block starts.
        m_ObjectData.back().lightsOffset = m_LightBuffer.size();
        AppendVertexLights(cull, node);

        const Tessaline::SubShader& sub = parsed->GetSubShader(subShader);
        int eligible[kVLitPassIndexMask + 1];
        int eligibleCount = 0;
        // Stopping at index 255 keeps the number within the 8 bits of the pass entry and within
        // the 256 slots of eligible.
        for (int p = 0; p < sub.GetValidPassCount() && p <= kVLitPassIndexMask; ++p)
        {
            const int passOptions = sub.GetPass(p)->GetPassOptions();
            // The low 16 bits are options the pass requires. If it needs 0101 and only 0001 is on,
            // 0100 remains and the pass is skipped.
            if ((passOptions & ~options & 0xFFFF) != 0)
                continue;
            const int lightMode = passOptions >> 16;
            bool ok = false;
            // A lightmapped object gets no plain vertex pass and an unlit-mapped one no lightmap
            // pass, while passes that always draw suit both. Any other light mode is left out.
            switch (lightMode)
            {
                case Tessaline::kPassAlways: ok = true; break;
                case Tessaline::kPassVertex: ok = !lightmapped; break;
                case Tessaline::kPassVertexLM: ok = lightmapped && !rgbm; break;
                case Tessaline::kPassVertexLMRGBM: ok = lightmapped && rgbm; break;
                default: break;
            }
            if (ok)
                eligible[eligibleCount++] = p;
        }
        // Passes 2 and 5 of one object become 0x30002 and 0x20005; a lone pass 2 becomes 0x10002.
        const uint32_t multiPass = eligibleCount >= 2 ? kVLitMultiPassFlag : 0;
        for (int k = 0; k < eligibleCount; ++k)
            m_Passes.push_back(RPDataVLit{int32_t(i), uint32_t(eligible[k]) | multiPass | (k == 0 ? kVLitFirstPassFlag : 0)});
    }
}

void ForwardVertexRenderLoop::AppendVertexLights(const CullResults* cull, const VisibleNode& node)
{
    // The node's slice of the per-object light lists; none without a light cull.
    const uint32_t* indices = nullptr;
    uint32_t lightCount = 0;
    // The offsets need one entry more than the nodes, because a slice ends where the next begins.
    // Offsets 0, 2, 5 give node 1 three lights starting at 2.
    if (cull != nullptr && !cull->nodes.empty() && cull->forwardLightOffsets.size() == cull->nodes.size() + 1)
    {
        // Addresses are compared as integers since the node may lie outside this array. If it lies
        // before it, the subtraction wraps, and the check on at discards the result.
        const uintptr_t first = reinterpret_cast<uintptr_t>(cull->nodes.data());
        const uintptr_t at = reinterpret_cast<uintptr_t>(&node);
        const size_t n = (at - first) / sizeof(VisibleNode);
        if (at >= first && n < cull->nodes.size())
        {
            const uint32_t begin = cull->forwardLightOffsets[n];
            lightCount = cull->forwardLightOffsets[n + 1] - begin;
            indices = cull->forwardLightIndices.data() + begin;
        }
    }
    static const ActiveLights kNoLights;
    // Called even when there are no lights, because PerformRendering reads a block at the object's
    // offset.
    LightManager::FindVertexLightsForObject(m_LightBuffer, indices, lightCount, cull != nullptr ? cull->activeLights : kNoLights,
                                            node);
}

void ForwardVertexRenderLoop::PerformRendering(bool sRGBWrite, bool clearFirst)
{
    GfxDevice& device = GetGfxDevice();
    m_Renderables.Reset();
    // Records in the starting queue do not count as a step up, so they cause no renderables call
    // of their own.
    int lastQueue = m_Context.renderQueueStart;
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    if (clearFirst)
        m_Context.camera->ClearNoSkybox(false);

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    VertexLitState previous;
    const ChannelAssigns* channels = nullptr;
    StartRenderLoop();
    for (const RPDataVLit& pass : m_Passes)
    {
        const RenderObjectData& record = m_Objects[pass.roIndex];
        const VertexLitObjectData& object = m_ObjectData[pass.roIndex];
        const VisibleNode& node = *record.visibleNode;
        BaseRenderer& renderer = *node.renderer;

        // Only a rise counts. Layers sort ahead of queues, so the queue can fall again: 2000,
        // 3000, 2000 triggers nothing at the third. The flush comes first so that pending geometry
        // is drawn before the renderables.
        if (record.queueIndex > lastQueue)
        {
            m_BatchRenderer.Flush();
            EndRenderLoop();
            if (!m_Context.dontRenderRenderables)
                InvokeRenderables(record.queueIndex);
            StartRenderLoop();
            // Renderables leave the device in their own state.
            previous.valid = false;
            lastQueue = record.queueIndex;
        }

        VertexLitState state;
        state.valid = true;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformInfo.transformType;
        state.invScale = object.invScale;
        state.lodFade = object.lodFade;
        state.material = record.material;
        state.shader = record.shader;
        state.subShaderIndex = object.subShaderIndex;
        state.passIndex = int(pass.data & kVLitPassIndexMask);
        state.lights = reinterpret_cast<const VertexLightsBlock*>(m_LightBuffer.data() + object.lightsOffset);
        state.lightmapIndex = renderer.GetLightmapIndex();
        // Records of a static batch all use the identity scale and offset, so this value does not
        // split their run.
        state.lightmapST = record.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapST();
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();

        bool newRun = false;
        // A multi-pass object outside a static batch starts a new run for each of its passes, even
        // when the state matches the one before.
        if ((record.staticBatchIndex == 0 && (pass.data & kVLitMultiPassFlag) != 0) || !state.Equals(previous))
        {
            m_BatchRenderer.Flush();
            // This stays the first state of the run, so small differences cannot add up: with
            // fades 0.50, 0.55, 0.60 the third starts a new run, though it is only 0.05 from the
            // second.
            previous = state;
            newRun = true;
        }

        // The world matrix stays identity because each object's own matrix is handed to the batch
        // with Add.
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        SetupAmbientForRenderLoop();
        SetObjectScale(device, object.lodFade, object.invScale);
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), object.subShaderIndex);
        if (newRun)
        {
            if (lightmaps != nullptr)
                SetupObjectLightmaps(*lightmaps, state.lightmapIndex, state.lightmapST, true);
            LightManager::SetupVertexLights(state.lights->lightCount, state.lights->GetLights());
            channels = record.material->SetPassWithShader(state.passIndex, record.shader, object.subShaderIndex);
        }
        // The channels hold for the whole run, so a null result leaves every object of that run
        // undrawn.
        if (channels != nullptr)
            m_BatchRenderer.Add(&renderer, record.subsetIndex, channels, node.transformInfo.worldMatrix, node.transformInfo.transformType);
    }
    // The last run is still pending when the loop ends and has to be drawn before the renderables
    // that follow.
    m_BatchRenderer.Flush();
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    // Outside the loop, so renderables are invoked even when the list has no passes.
    if (!m_Context.dontRenderRenderables)
        InvokeRenderables(m_Context.renderQueueEnd - 1);
}

} // namespace

bool VertexLitPassOrder::operator()(const RPDataVLit& pa, const RPDataVLit& pb) const
{
    const RenderObjectData& a = records[pa.roIndex];
    const RenderObjectData& b = records[pb.roIndex];
    if (SortingLayer(a.layering) != SortingLayer(b.layering))
        return SortingLayer(a.layering) < SortingLayer(b.layering);
    if (SortingOrder(a.layering) != SortingOrder(b.layering))
        return SortingOrder(a.layering) < SortingOrder(b.layering);
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;

    const bool firstA = (pa.data & kVLitFirstPassFlag) != 0;
    const bool firstB = (pb.data & kVLitFirstPassFlag) != 0;
    const int passA = int(pa.data & kVLitPassIndexMask);
    const int passB = int(pb.data & kVLitPassIndexMask);
    const uint16_t priorityA = uint16_t(a.distanceSortPriority);
    const uint16_t priorityB = uint16_t(b.distanceSortPriority);
    // Where this is used the batch indices are already equal, so either both records are batched
    // or neither is, and the order stays consistent.
    const bool bothUnbatched = a.staticBatchIndex == 0 && b.staticBatchIndex == 0;
    const bool materialsDiffer = a.material != b.material;
    const int materialA = materialsDiffer ? a.material->GetInstanceID() : 0;
    const int materialB = materialsDiffer ? b.material->GetInstanceID() : 0;

    if (opaque)
    {
        // All first passes come before any later pass, across objects that share layer, order and
        // queue.
        if (firstA != firstB)
            return firstA;
        if (a.lightmapIndex != b.lightmapIndex)
            return a.lightmapIndex < b.lightmapIndex;
        if (a.staticBatchIndex != b.staticBatchIndex)
            return a.staticBatchIndex < b.staticBatchIndex;
        if (bothUnbatched && a.sourceMaterialIndex != b.sourceMaterialIndex)
            return a.sourceMaterialIndex < b.sourceMaterialIndex;
        if (materialA != materialB)
            return materialA < materialB;
        if (passA != passB)
            return passA < passB;
        // Distance ranks below the state keys here, which keeps equal states together for longer
        // runs. Larger values come first, the reverse of the transparent order.
        if (const int byDistance = CompareDistance(a.distance, b.distance, true))
            return byDistance < 0;
        if (priorityA != priorityB)
            return priorityA > priorityB;
        // With the pass index already compared, this separates any two distinct entries, so the
        // result does not depend on how std::sort treats ties.
        return pa.roIndex < pb.roIndex;
    }

    // Distance comes ahead of all state keys here, since the look of blended surfaces depends on
    // the order they are drawn in, even at the cost of shorter runs.
    if (const int byDistance = CompareDistance(a.distance, b.distance, false))
        return byDistance < 0;
    if (priorityA != priorityB)
        return priorityA < priorityB;
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex;
    if (bothUnbatched && a.sourceMaterialIndex != b.sourceMaterialIndex)
        return a.sourceMaterialIndex < b.sourceMaterialIndex;
    if (materialA != materialB)
        return materialA < materialB;
    if (passA != passB)
        return passA < passB;
    return pa.roIndex < pb.roIndex;
}

void DoForwardVertexRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque, bool linear, bool clearFirst)
{
    GPUSectionScope section(opaque ? kGPUSectionOpaque : kGPUSectionTransparent);
    ForwardVertexRenderLoop loop(context, objects);
    loop.Prepare();
    loop.Sort(opaque);
    RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // Without a target texture the linear flag alone decides; with one, the texture must also be
    // set to sRGB.
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(sRGBWrite, clearFirst);
}
