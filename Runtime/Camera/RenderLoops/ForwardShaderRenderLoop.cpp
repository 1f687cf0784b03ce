/*
 * Draws one list of render objects with forward lighting in three steps, run in fixed order by
 * DoForwardShaderRenderLoop on an object that lives for one call. The first picks a sub-shader and
 * lights for each record, notes which lights need shadow maps and lists the passes to draw. The
 * second sorts that list by packing the ordering rules into integer keys, or by direct comparison
 * where they do not fit. The third draws the shadow maps, then the passes, setting state up again
 * just where it differs from the pass before. Passes name their records by index, so the object
 * list must not change in between.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/Camera/RenderLoops/RenderableCursor.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueueUtility.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowKeywords.h"
#include "Runtime/Camera/ShadowReceiverParams.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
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
ProfilerInformation gOpaquePrepare("RenderForwardOpaque.Prepare", kProfilerRender);
ProfilerInformation gOpaqueSort("RenderForwardOpaque.Sort", kProfilerRender);
ProfilerInformation gOpaqueRender("RenderForwardOpaque.Render", kProfilerRender);
ProfilerInformation gAlphaPrepare("RenderForwardAlpha.Prepare", kProfilerRender);
ProfilerInformation gAlphaSort("RenderForwardAlpha.Sort", kProfilerRender);
ProfilerInformation gAlphaRender("RenderForwardAlpha.Render", kProfilerRender);

// Path numbers for GetRenderPathSubShader. Forward is asked for first, and one of the two
// vertex-lit paths when a shader has no sub-shader for it.
const int kVertexLitPath = 0;
const int kVertexLitLightmappedPath = 1;
const int kForwardPath = 2;

// Lies at the same index as its record. Skipped records have one too, with subShaderIndex -1, but
// no pass leads to it.
struct ForwardObjectData
{
    float invScale;
    float lodFade;
    // A byte offset and not a pointer, because the light buffer may move while later records add
    // their blocks.
    uint32_t lightsOffset;
    int subShaderIndex;
};

// The returned pointer holds until the buffer next grows.
const ForwardLightsBlock* BlockAt(const LightBlockBuffer& buffer, uint32_t offset)
{
    return reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}

// Two missing blocks do not count as the same, so passes without lights do not share a set-up.
bool SameBlocks(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->vertexLightCount != b->vertexLightCount || a->addLightCount != b->addLightCount)
        return false;
    // The counts were found equal above, so both arrays have this length. Additive lights come
    // first and vertex lights after them; the pointers are compared, so the same lights in another
    // order count as different.
    const size_t lights = size_t(a->addLightCount + a->vertexLightCount);
    return std::memcmp(a->GetLights(), b->GetLights(), sizeof(const ActiveLight*) * lights) == 0 &&
           std::memcmp(a->sh, b->sh, sizeof(a->sh)) == 0 &&
           std::fabs(a->lastAddLightBlend - b->lastAddLightBlend) < 0.000001f &&
           std::fabs(a->lastVertexLightBlend - b->lastVertexLightBlend) < 0.000001f;
}

// What a pass needs from the device. Neighbouring passes with equal states share one set-up, so a
// value that affects the set-up has to be compared here, or objects would be drawn with their
// neighbour's.
struct ForwardState
{
    int rendererType = -1;
    int transformType = 0;
    float invScale = 0.0f;
    float lodFade = 0.0f;
    const Tovix::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShaderIndex = -1;
    int lightMode = -1;
    int passIndex = -1;
    const ForwardLightsBlock* lights = nullptr;
    bool receivesShadows = false;
    int lightmapIndex = 0;
    Vector4f lightmapST;
    uint32_t customPropertiesHash = 0;
    // False makes a state equal to nothing, which is how the draw loop forces a new set-up.
    bool valid = false;

    bool Equals(const ForwardState& o) const
    {
        // Level-of-detail fades may differ by just under 1/16: 0.50 and 0.55 share a set-up, 0.50
        // and 0.57 do not. The comparison is with the pass that was last set up, so small steps
        // cannot add up unnoticed.
        return valid && o.valid && rendererType == o.rendererType && transformType == o.transformType &&
               material == o.material && shader == o.shader && SameBlocks(lights, o.lights) &&
               subShaderIndex == o.subShaderIndex && lightMode == o.lightMode && passIndex == o.passIndex &&
               std::fabs(invScale - o.invScale) < 0.000001f && std::fabs(lodFade - o.lodFade) < 0.0625f &&
               receivesShadows == o.receivesShadows && lightmapIndex == o.lightmapIndex &&
               lightmapST.x == o.lightmapST.x && lightmapST.y == o.lightmapST.y && lightmapST.z == o.lightmapST.z &&
               lightmapST.w == o.lightmapST.w && customPropertiesHash == o.customPropertiesHash;
    }
};

int16_t SortingLayer(int32_t layering)
{
    // The layer is the low half and the order the high half, both signed: 0x0002FFFF is layer -1,
    // order 2.
    return int16_t(uint32_t(layering) & 0xFFFF);
}

int16_t SortingOrder(int32_t layering)
{
    return int16_t(uint32_t(layering) >> 16);
}

// -1 when a draws first, 1 when b does, 0 when the distances do not tell.
// Not-a-number ranks behind every number and equal to itself.
int CompareDistance(float a, float b, bool largerFirst)
{
    // Tested first because comparisons with not-a-number are false: it would otherwise rank behind
    // its partner in both directions, and the sort needs a consistent order.
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    if (a == b)
        return 0;
    return (largerFirst ? a > b : a < b) ? -1 : 1;
}

// Chooses which of the two lightmapped vertex-lit passes applies, the RGBM one or the other.
bool UsesRGBMLightmaps()
{
    return gGraphicsCaps.maxTexUnits >= 3 && gGraphicsCaps.supportsRGBM;
}

bool HasForwardAddPass(const Tessaline::SubShader& sub)
{
    // The light mode sits above the low 16 bits of the pass options; the low bits name the render
    // options the pass requires.
    for (int p = 0; p < sub.GetValidPassCount(); ++p)
        if ((sub.GetPass(p)->GetPassOptions() >> 16) == Tessaline::kPassForwardAdd)
            return true;
    return false;
}

float Linearised(float c)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(c) : c;
}

// Handles a single list: Prepare, Sort and PerformRendering are called once each, in this order.
// It keeps references to the context and the list, so both have to outlive it.
class ForwardShaderRenderLoop
{
public:
    ForwardShaderRenderLoop(RenderLoopContext& context, const RenderObjectDataContainer& objects)
        : m_Context(context), m_Objects(objects)
    {
    }

    void Prepare(bool opaque);
    void Sort(bool opaque) { SortForwardPasses(m_Passes.data(), m_Passes.size(), m_Objects.data(), opaque); }
    void PerformRendering(RenderTexture* handedOverShadowMap, bool disableDynamicBatching, bool sRGBWrite,
                          bool clearFirst);

private:
    void InvokeRenderables(int upToQueue)
    {
        m_Renderables.InvokeUpTo(m_Context.renderQueueStart, upToQueue, m_Context.cullResults);
    }
    void LightCandidates(const VisibleNode& node, const uint32_t*& indices, uint32_t& count) const;
    void DrawAddPasses(const RenderObjectData& record, const ForwardObjectData& object, const ForwardState& state,
                       bool softShadows);
    void GatherShadows(uint32_t recordIndex, const VisibleNode& node, const ForwardLightsBlock& block,
                       const Tessaline::SubShader& sub);
    bool ReceivesShadows(const VisibleNode& node) const;
    const ForwardShadowMap* AdditionalShadowMap(const ActiveLight* light) const;

    RenderLoopContext& m_Context;
    const RenderObjectDataContainer& m_Objects;
    std::vector<ForwardObjectData, stl_allocator<ForwardObjectData, kMemTempAllocId>> m_ObjectData;
    LightBlockBuffer m_LightBuffer;
    std::vector<RenderPassData, stl_allocator<RenderPassData, kMemTempAllocId>> m_Passes;
    // There is one main map per list. It goes to the first shadowed main light met; a null light
    // means that none was found.
    ForwardShadowMap m_MainShadowMap;
    std::vector<ForwardShadowMap, stl_allocator<ForwardShadowMap, kMemTempAllocId>> m_AdditionalShadowMaps;
    ShadowReceivers m_ShadowReceivers;
    std::vector<int> m_SubShaders; // per record, for the collector
    // Decided in Prepare for the whole list; the flag below it follows when PerformRendering has
    // dealt with the maps.
    bool m_ShadowsOn = false;
    bool m_ShadowsRendered = false;
    // The light whose main map can be sampled. Stays null if drawing the map failed, and objects
    // are then drawn without it.
    const ActiveLight* m_ShadowedMainLight = nullptr;
    BatchRenderer m_BatchRenderer;
    RenderableCursor m_Renderables;
};

void ForwardShaderRenderLoop::LightCandidates(const VisibleNode& node, const uint32_t*& indices, uint32_t& count) const
{
    indices = nullptr;
    count = 0;
    const CullResults* cull = m_Context.cullResults;
    // Node n owns the indices from offsets[n] up to offsets[n + 1], so one more offset than nodes
    // is needed. With offsets 0, 2, 2, 5 node 1 has no lights and node 2 has three, starting at
    // index 2.
    if (cull == nullptr || cull->nodes.empty() || cull->forwardLightOffsets.size() != cull->nodes.size() + 1)
        return;
    // The node's number comes from its address. Whole numbers are used because the node may lie
    // outside this array, in which case it gets no lights.
    const uintptr_t first = reinterpret_cast<uintptr_t>(cull->nodes.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(&node);
    const size_t n = (at - first) / sizeof(VisibleNode);
    if (at < first || n >= cull->nodes.size())
        return;
    const uint32_t begin = cull->forwardLightOffsets[n];
    count = cull->forwardLightOffsets[n + 1] - begin;
    indices = cull->forwardLightIndices.data() + begin;
}

const ShadowCullData* ShadowData(const RenderLoopContext& context)
{
    // The context holds an untyped pointer, so whoever fills it in must pass a ShadowCullData; the
    // cast cannot check that.
    return static_cast<const ShadowCullData*>(context.shadowCullData);
}

bool ShadowsOnForList(const RenderLoopContext& context, bool opaque)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Transparent lists get no shadows. For opaque ones the cull data, the platform, the quality
    // level and a shadow distance above zero all have to agree.
    return opaque && ShadowData(context) != nullptr && CheckPlatformSupportsShadows() && quality != nullptr &&
           quality->GetCurrent().shadows != 0 && quality->GetShadowDistanceForRendering() > 0.0f;
}

MinMaxAABB Grown(const MinMaxAABB& box, float by)
{
    // Moves each face outwards, so a box from 0 to 1 grown by 0.01 runs from -0.01 to 1.01 and a
    // flat box gains some depth.
    const Vector3f d(by, by, by);
    return MinMaxAABB(box.GetMin() - d, box.GetMax() + d);
}

bool ForwardShaderRenderLoop::ReceivesShadows(const VisibleNode& node) const
{
    const ShadowCullData* data = ShadowData(m_Context);
    // Stays false until the maps have been dealt with, so the answer is of use in the draw loop
    // but not during Prepare.
    return m_ShadowsRendered && node.renderer->GetReceiveShadows() && data != nullptr &&
           IsObjectWithinShadowRange(*data, node.transformInfo.worldAABB);
}

const ForwardShadowMap* ForwardShaderRenderLoop::AdditionalShadowMap(const ActiveLight* light) const
{
    // The pointer leads into the vector and is lost when another map is appended.
    for (const ForwardShadowMap& map : m_AdditionalShadowMaps)
        if (map.light == light)
            return &map;
    return nullptr;
}

void ForwardShaderRenderLoop::GatherShadows(uint32_t recordIndex, const VisibleNode& node,
                                            const ForwardLightsBlock& block, const Tessaline::SubShader& sub)
{
    const ShadowCullData& data = *ShadowData(m_Context);
    const AABB& bounds = node.transformInfo.worldAABB;
    // Objects out of shadow range enter neither the list nor the bounds of a map.
    if (!IsObjectWithinShadowRange(data, bounds))
        return;
    // Recorded before the receive flag is looked at: the list holds every object in range, while
    // the bounds below grow just with those that take shadows.
    m_ShadowReceivers.records.push_back(recordIndex);
    if (!node.renderer->GetReceiveShadows())
        return;
    // Only the lights the cull marked as shadowed get maps: visible, casting
    // shadows and inside the shadow range.
    const ActiveLight* main = block.mainLight;
    if (main != nullptr && main->shadowedLight != nullptr)
    {
        // The first shadowed main light claims the map. If a later object has another main light,
        // its bounds are left out and its base pass is drawn without a main shadow.
        if (m_MainShadowMap.light == nullptr)
            m_MainShadowMap.light = main;
        if (m_MainShadowMap.light == main)
            m_MainShadowMap.receiverBounds.Encapsulate(MinMaxAABB(bounds));
    }
    // Additive lights get maps just for sub-shaders that ask for full forward shadows.
    if (!sub.GetFullForwardShadows() || block.addLightCount == 0)
        return;
    for (int j = 0; j < block.addLightCount; ++j)
    {
        const ActiveLight* add = block.GetLights()[j];
        if (add->shadowedLight == nullptr)
            continue;
        // The lookup is const, but the map found is a member of this object, which is not, so its
        // bounds may be widened in place.
        if (ForwardShadowMap* existing = const_cast<ForwardShadowMap*>(AdditionalShadowMap(add)))
        {
            existing->receiverBounds.Encapsulate(MinMaxAABB(bounds));
            continue;
        }
        if (add->lightType == kLightSpot || add->lightType == kLightPoint)
        {
            // Its nearest lit point lies beyond the shadow distance: no map.
            const Vector3f& position = add->light->GetWorldPosition();
            // View space looks along -z, so the sign is turned to get the distance in front of the
            // camera. At 70 with range 10 and shadow distance 50 the light is dropped (60 > 50);
            // at 55 it stays (45).
            const float inFront = -m_Context.worldToCamera.MultiplyPoint3(position).z;
            if (inFront - add->light->GetRange() > data.shadowDistance)
                continue;
        }
        ForwardShadowMap entry;
        entry.light = add;
        entry.receiverBounds = MinMaxAABB(bounds);
        m_AdditionalShadowMaps.push_back(entry);
    }
}

// Fills the per-record data, the light buffer, the shadow lists and the passes in one walk over
// the records. A record without a usable sub-shader or pass stays in the list but is not drawn.
void ForwardShaderRenderLoop::Prepare(bool opaque)
{
    const size_t count = m_Objects.size();
    m_ShadowsOn = ShadowsOnForList(m_Context, opaque);
    // Sized for all records at once, so a skipped record still has an entry, 0.
    m_SubShaders.assign(count, 0);
    m_ObjectData.reserve(count);
    m_Passes.reserve(count);
    // An estimate with room for four light pointers per record. Growing beyond it does no harm,
    // since blocks are found by offset.
    m_LightBuffer.reserve(count * (sizeof(ForwardLightsBlock) + 4 * sizeof(void*)));
    const int options = GetCurrentRenderOptions();
    const bool rgbm = UsesRGBMLightmaps();
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (GetRenderSettingsPtr() != nullptr)
        ambient = GetRenderSettings().GetAmbientLight();
    ambient = ColorRGBAf(Linearised(ambient.r), Linearised(ambient.g), Linearised(ambient.b), ambient.a);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == kDualLightmapsMode;
    // Gives the reference below something to refer to when there are no cull results.
    static const ActiveLights kNoLights;
    const ActiveLights& activeLights = m_Context.cullResults != nullptr ? m_Context.cullResults->activeLights : kNoLights;

    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectData& record = m_Objects[i];
        const VisibleNode& node = *record.visibleNode;
        const bool lightmapped = node.renderer->IsLightmappedForRendering();
        // Appended before the first continue, so that the index here keeps step with the record's.
        m_ObjectData.push_back(ForwardObjectData{node.transformInfo.invScale, node.lodFade, 0, -1});

        const Tessaline::IntShader* parsed = record.shader->GetTessalineShader();
        if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
            continue;
        // A sub-shader fixed by the record is taken as forward; just -1 lets the loop choose one
        // and fall back to vertex lighting.
        int subShader = record.subShaderIndex;
        bool vertexFallback = false;
        if (subShader == -1)
        {
            subShader = parsed->GetRenderPathSubShader(kForwardPath);
            if (subShader < 0)
            {
                subShader = parsed->GetRenderPathSubShader(lightmapped ? kVertexLitLightmappedPath : kVertexLitPath);
                vertexFallback = true;
            }
        }
        if (subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;
        const Tessaline::SubShader& sub = parsed->GetSubShader(subShader);
        // Without an additive pass the sub-shader cannot draw extra lights one by one, and the
        // light choice is told so.
        const bool baseOnly = !vertexFallback && !HasForwardAddPass(sub);

        ForwardObjectData& object = m_ObjectData.back();
        object.subShaderIndex = subShader;
        // Taken before the call below appends the block, so it is where that block begins.
        object.lightsOffset = uint32_t(m_LightBuffer.size());
        const uint32_t* indices = nullptr;
        uint32_t lightCount = 0;
        LightCandidates(node, indices, lightCount);
        LightManager::FindForwardLightsForObject(m_LightBuffer, indices, lightCount, activeLights, node, lightmapped,
                                                 dualLightmaps, vertexFallback, pixelLightCount, baseOnly, ambient);
        // Good for this record; the next one may move the buffer.
        const ForwardLightsBlock& block = *BlockAt(m_LightBuffer, object.lightsOffset);
        m_SubShaders[i] = subShader;
        if (m_ShadowsOn)
            GatherShadows(uint32_t(i), node, block, sub);

        int eligible[kFwdPassIndexMask + 1];
        int modes[kFwdPassIndexMask + 1];
        int eligibleCount = 0;
        // Stops at the highest index the mask can hold, which also keeps the two arrays from
        // overflowing.
        for (int p = 0; p < sub.GetValidPassCount() && p <= kFwdPassIndexMask; ++p)
        {
            const int passOptions = sub.GetPass(p)->GetPassOptions();
            // Skips a pass that requires an option which is not on: required 0x3 with 0x1 on
            // leaves 0x2, so it is left out.
            if ((passOptions & ~options & 0xFFFF) != 0)
                continue;
            const int lightMode = passOptions >> 16;
            bool ok = false;
            if (vertexFallback)
            {
                // A lightmapped object takes one of the two lightmapped passes, depending on RGBM,
                // and any other object the plain vertex pass. Passes for all modes are drawn
                // either way.
                switch (lightMode)
                {
                    case Tessaline::kPassAlways: ok = true; break;
                    case Tessaline::kPassVertex: ok = !lightmapped; break;
                    case Tessaline::kPassVertexLM: ok = lightmapped && !rgbm; break;
                    case Tessaline::kPassVertexLMRGBM: ok = lightmapped && rgbm; break;
                    default: break;
                }
            }
            else
                ok = lightMode == Tessaline::kPassAlways || lightMode == Tessaline::kPassForwardBase ||
                     (lightMode == Tessaline::kPassForwardAdd && block.addLightCount > 0);
            // An additive pass is listed once however many lights there are; DrawAddPasses repeats
            // it for each.
            if (ok)
            {
                eligible[eligibleCount] = p;
                modes[eligibleCount++] = lightMode;
            }
        }
        // Marks every pass of an object that has two or more, which later keeps it out of dynamic
        // batches.
        const uint32_t multiPass = eligibleCount >= 2 ? kFwdMultiPassFlag : 0;
        // The first flag goes to the first eligible pass, not to pass 0. With base, caster and
        // additive passes at 0, 1 and 2 and one additive light, the entries are 0, flagged first,
        // and 2, both marked multi-pass.
        for (int k = 0; k < eligibleCount; ++k)
            m_Passes.push_back(RenderPassData{int32_t(i), uint32_t(eligible[k]) | (uint32_t(modes[k]) << kFwdLightModeShift) |
                                                              multiPass | (k == 0 ? kFwdFirstPassFlag : 0)});
    }
}

// Draws the object once per additive light with the same pass, past the batch renderer, because
// the light's values change between the draws.
void ForwardShaderRenderLoop::DrawAddPasses(const RenderObjectData& record, const ForwardObjectData& object,
                                            const ForwardState& state, bool softShadows)
{
    GfxDevice& device = GetGfxDevice();
    const ForwardLightsBlock& block = *state.lights;
    const VisibleNode& node = *record.visibleNode;
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    for (int j = 0; j < block.addLightCount; ++j)
    {
        const ActiveLight& active = *block.GetLights()[j];
        // The last light alone is faded: with three lights the factors are 1, 1 and
        // lastAddLightBlend.
        const float fade = j == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f;
        LightManager::SetupForwardAddLight(active.light, fade);
        const bool local = active.lightType == kLightSpot || active.lightType == kLightPoint;
        // Spot and point lights touch part of the screen, so drawing is cut to their rectangle.
        // Directional lights are not cut.
        if (local)
            SetLightScissorRect(active.screenRect, m_Context.renderRect, false, device);
        bool shadowed = false;
        if (state.receivesShadows && active.shadowedLight != nullptr)
        {
            const ForwardShadowMap* map = AdditionalShadowMap(&active);
            // A light may have no map because it lay too far off or its map could not be drawn; it
            // then shines without shadows.
            if (map != nullptr && map->texture != nullptr)
            {
                SetLightShadowProps(*m_Context.camera, *active.light, map->texture, map->shadowMatrix, false);
                SetShadowsKeywords(active.lightType, active.light->GetShadows(), active.lightType == kLightDirectional,
                                   softShadows);
                shadowed = true;
            }
        }
        // Comes after the light, its shadow values and the keywords, so the pass is set with those
        // of this light. A null result leaves out this light's draw.
        const ChannelAssigns* channels =
            record.material->SetPassWithShader(state.passIndex, record.shader, object.subShaderIndex);
        if (channels != nullptr)
        {
            SetupObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            node.renderer->Render(record.subsetIndex, *channels);
        }
        // Turned off again at once, or the next light would be drawn with shadow keywords though
        // it has no map.
        if (shadowed)
            SetNoShadowsKeywords();
        if (local)
            ClearScissorRect(scissorWasOn, savedScissor, device);
    }
}

void ForwardShaderRenderLoop::PerformRendering(RenderTexture* handedOverShadowMap, bool disableDynamicBatching,
                                               bool sRGBWrite, bool clearFirst)
{
    GfxDevice& device = GetGfxDevice();
    m_Renderables.Reset();
    SetNoShadowsKeywords();
    int savedScissor[4];
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    const bool softShadows = GetSoftShadowsEnabled();
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualInForward = lightmapSettings != nullptr && lightmapSettings->GetUseDualLightmapsInForward();

    const ActiveLight* mainLight = m_MainShadowMap.light;
    // A map handed in by the caller is used just where the device supports the collector pass;
    // otherwise the loop draws its own.
    const bool useHandedOver = handedOverShadowMap != nullptr && gGraphicsCaps.hasShadowCollectorPass;
    bool mainRendered = false;
    if (mainLight != nullptr || !m_AdditionalShadowMaps.empty())
    {
        // Lights are noted in these members just when shadows are on for the list, which includes
        // that the cull data is not null.
        ShadowCameraData cameraData(*ShadowData(m_Context));
        if (mainLight != nullptr)
        {
            if (useHandedOver)
            {
                m_MainShadowMap.texture = handedOverShadowMap;
                m_ShadowedMainLight = mainLight;
            }
            else
            {
                m_MainShadowMap.receiverBounds = Grown(m_MainShadowMap.receiverBounds, 0.01f);
                RenderLightShadowMaps(m_Context, m_Objects, m_ShadowReceivers, m_MainShadowMap, cameraData, softShadows,
                                      dualInForward, clearFirst);
                // A null texture means the map could not be drawn. The flag also marks the texture
                // as this loop's own, to be released at the end.
                mainRendered = m_MainShadowMap.texture != nullptr;
                m_ShadowedMainLight = mainRendered ? mainLight : nullptr;
            }
        }
        for (ForwardShadowMap& entry : m_AdditionalShadowMaps)
        {
            entry.receiverBounds = Grown(entry.receiverBounds, 0.01f);
            // Every additional map starts from a fresh copy of the camera data, not from what
            // drawing the previous one left in it.
            ShadowCameraData additionalData(*ShadowData(m_Context));
            RenderLightShadowMaps(m_Context, m_Objects, m_ShadowReceivers, entry, additionalData, softShadows, false,
                                  clearFirst);
        }
        // The maps were drawn into other targets and with their own keywords, so both are put back
        // before the colour passes.
        m_Context.camera->SetupRender(kRenderFlagSetRenderTarget);
        SetNoShadowsKeywords();
        // Set even if the main map failed, since additional maps may exist; each light's own map
        // is tested again before use.
        m_ShadowsRendered = true;
    }

    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
    device.SetSRGBWrite(sRGBWrite);
    // The clear waits until the camera's target is set again, so it does not hit a shadow map.
    if (clearFirst)
        m_Context.camera->ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    ForwardState previous;
    // Outlives the single pass: those that share a set-up draw with the result of the last
    // SetPassWithShader, and if that was null they are all skipped.
    const ChannelAssigns* channels = nullptr;
    int lastQueue = m_Context.renderQueueStart;
    StartRenderLoop();
    for (const RenderPassData& pass : m_Passes)
    {
        const RenderObjectData& record = m_Objects[size_t(pass.roIndex)];
        const ForwardObjectData& object = m_ObjectData[size_t(pass.roIndex)];
        const VisibleNode& node = *record.visibleNode;
        BaseRenderer& renderer = *node.renderer;

        // Renderables of the queues passed so far go between the objects. Layers sort before
        // queues, so the queue can fall again; just a new highest value counts: starting at 10,
        // the queues 10, 20, 15, 25 trigger it at 20 and 25.
        if (record.queueIndex > lastQueue)
        {
            m_BatchRenderer.Flush();
            EndRenderLoop();
            if (!m_Context.dontRenderRenderables)
                InvokeRenderables(record.queueIndex);
            StartRenderLoop();
            // Other drawing has happened in between, so the device can no longer be assumed to
            // hold the previous pass's state.
            previous.valid = false;
            lastQueue = record.queueIndex;
        }

        ForwardState state;
        state.valid = true;
        state.rendererType = renderer.GetRendererType();
        state.transformType = node.transformInfo.transformType;
        state.invScale = object.invScale;
        state.lodFade = object.lodFade;
        state.material = record.material;
        state.shader = record.shader;
        state.subShaderIndex = object.subShaderIndex;
        state.lightMode = int((pass.data >> kFwdLightModeShift) & 0xFF);
        state.passIndex = int(pass.data & kFwdPassIndexMask);
        // The buffer stopped growing after Prepare, so this pointer holds through the whole loop.
        state.lights = BlockAt(m_LightBuffer, object.lightsOffset);
        state.receivesShadows = ReceivesShadows(node);
        state.lightmapIndex = renderer.GetLightmapIndex();
        // Objects in a static batch get the identity scale and offset, so their own values do not
        // split the batch.
        state.lightmapST = record.staticBatchIndex != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.GetLightmapST();
        state.customPropertiesHash = renderer.GetCustomPropertiesHash();

        // Keeps objects out of dynamic batches if they have several passes, if batching is off or
        // if they cast shadows while there is a main map. Static batches are exempt.
        const bool breakBatch = record.staticBatchIndex == 0 &&
                                ((pass.data & kFwdMultiPassFlag) != 0 || disableDynamicBatching ||
                                 (m_ShadowedMainLight != nullptr && renderer.GetCastShadows()));
        bool setUp = true;
        if (state.lightMode != Tessaline::kPassForwardAdd && state.Equals(previous))
        {
            // The set-up still fits, so it is kept; just the objects gathered so far are drawn
            // before this one is added.
            if (breakBatch)
                m_BatchRenderer.Flush();
            setUp = false;
        }
        else
        {
            // Gathered objects belong to the old state, so they have to be drawn before any of it
            // changes.
            m_BatchRenderer.Flush();
            previous = state;
        }

        SetupAmbientForRenderLoop();
        SetObjectScale(device, object.lodFade, object.invScale);
        renderer.ApplyCustomProperties(*record.material, record.shader->GetTessalineShader(), object.subShaderIndex);

        if (state.lightMode == Tessaline::kPassForwardAdd)
        {
            DrawAddPasses(record, object, state, softShadows);
            // The next pass sets its own state up again.
            previous.valid = false;
            continue;
        }
        if (setUp)
        {
            switch (state.lightMode)
            {
                case Tessaline::kPassVertex:
                case Tessaline::kPassVertexLM:
                case Tessaline::kPassVertexLMRGBM:
                    // The batch renderer is given the world matrix with each object, so the
                    // device's own starts as identity.
                    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, state.lightmapIndex, state.lightmapST, true);
                    // The vertex lights lie behind the additive ones in the block, hence the
                    // offset.
                    LightManager::SetupVertexLights(state.lights->vertexLightCount,
                                                    state.lights->GetLights() + state.lights->addLightCount);
                    break;
                case Tessaline::kPassForwardBase:
                    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
                    LightManager::SetupForwardBaseLights(*state.lights);
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, state.lightmapIndex, state.lightmapST, false);
                    // The main map belongs to one light; an object whose main light is another
                    // must not sample it.
                    if (state.receivesShadows && m_ShadowedMainLight != nullptr &&
                        m_ShadowedMainLight == state.lights->mainLight)
                    {
                        const Light& light = *m_ShadowedMainLight->light;
                        SetLightShadowProps(*m_Context.camera, light, m_MainShadowMap.texture,
                                            m_MainShadowMap.shadowMatrix, false);
                        SetShadowsKeywords(m_ShadowedMainLight->lightType, light.GetShadows(), true, softShadows);
                    }
                    break;
                default:
                {
                    // Passes for all modes are unlit here: lights are turned off and the harmonics
                    // set to zero, so nothing remains from a lit pass before them.
                    device.DisableLights(0);
                    const float zero[9][3] = {};
                    SetSHConstants(zero, device.GetBuiltinParamValues());
                    if (lightmaps != nullptr)
                        SetupObjectLightmaps(*lightmaps, state.lightmapIndex, state.lightmapST, false);
                    break;
                }
            }
            // Set last, when lights, lightmaps and shadow keywords are in place.
            channels = record.material->SetPassWithShader(state.passIndex, record.shader, object.subShaderIndex);
        }
        if (channels != nullptr)
            m_BatchRenderer.Add(&renderer, record.subsetIndex, channels, node.transformInfo.worldMatrix,
                                node.transformInfo.transformType);
        // The keywords were needed up to SetPassWithShader. They go off here so that a following
        // pass does not start with them.
        if (state.lightMode == Tessaline::kPassForwardBase)
            SetNoShadowsKeywords();
    }
    m_BatchRenderer.Flush();
    EndRenderLoop();
    SetNoShadowsKeywords();
    ClearScissorRect(scissorWasOn, savedScissor, device);

    // A handed-over map stays with its owner.
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // Maps go back to the pool after the last flush, because the draws before it still sample
    // them.
    if (pool != nullptr)
    {
        if (mainRendered)
            pool->ReleaseTempBuffer(m_MainShadowMap.texture);
        for (ForwardShadowMap& entry : m_AdditionalShadowMaps)
            if (entry.texture != nullptr)
                pool->ReleaseTempBuffer(entry.texture);
    }
    // Renderables up to the last queue of the range still have to run, even if the list was empty.
    // The range's end is exclusive, hence the - 1.
    if (!m_Context.dontRenderRenderables)
        InvokeRenderables(m_Context.renderQueueEnd - 1);
    device.SetSRGBWrite(false);
    // Set again because the renderables ran after the loop's own draws.
    device.SetViewMatrix(m_Context.worldToCamera.GetPtr());
}

} // namespace

namespace
{
// Rules 7 to 9 of both orders: source material, shader, material.
inline int CompareMaterials(const RenderObjectData& a, const RenderObjectData& b)
{
    // Source materials are compared just when both objects are outside static batches.
    if (a.staticBatchIndex == 0 && b.staticBatchIndex == 0 && a.sourceMaterialIndex != b.sourceMaterialIndex)
        return a.sourceMaterialIndex < b.sourceMaterialIndex ? -1 : 1;
    // Ordered by instance ID rather than by address, so the result does not depend on where the
    // objects lie in memory.
    if (a.shader != b.shader)
        return a.shader->GetInstanceID() < b.shader->GetInstanceID() ? -1 : 1;
    if (a.material != b.material)
        return a.material->GetInstanceID() < b.material->GetInstanceID() ? -1 : 1;
    return 0;
}
} // namespace

// The plain form of the rules that PassFields and the two field lists express as keys. A rule
// changed in one has to change in the other, or the order would depend on whether the keys
// happened to fit.
bool ForwardPassOrder::operator()(const RenderPassData& pa, const RenderPassData& pb) const
{
    const RenderObjectData& a = records[pa.roIndex];
    const RenderObjectData& b = records[pb.roIndex];
    if (a.layering != b.layering)
    {
        if (SortingLayer(a.layering) != SortingLayer(b.layering))
            return SortingLayer(a.layering) < SortingLayer(b.layering);
        return SortingOrder(a.layering) < SortingOrder(b.layering);
    }
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;

    const bool firstA = (pa.data & kFwdFirstPassFlag) != 0;
    const bool firstB = (pb.data & kFwdFirstPassFlag) != 0;
    const int passA = int(pa.data & kFwdPassIndexMask);
    const int passB = int(pb.data & kFwdPassIndexMask);
    // Read as unsigned, so a priority of -1 counts as 65535.
    const uint16_t priorityA = uint16_t(a.distanceSortPriority);
    const uint16_t priorityB = uint16_t(b.distanceSortPriority);

    if (opaque)
    {
        // In each opaque queue all first passes are drawn before any further pass of any object.
        if (firstA != firstB)
            return firstA;
        if (a.lightmapIndex != b.lightmapIndex)
            return a.lightmapIndex < b.lightmapIndex;
        // The larger index goes first, so objects with a positive batch index come before those
        // with 0, which are in no batch.
        if (a.staticBatchIndex != b.staticBatchIndex)
            return a.staticBatchIndex > b.staticBatchIndex;
        if (const int byMaterial = CompareMaterials(a, b))
            return byMaterial < 0;
        if (passA != passB)
            return passA < passB;
        // Distance counts late for opaque objects, after everything that saves set-ups, and the
        // larger value goes first.
        if (const int byDistance = CompareDistance(a.distance, b.distance, true))
            return byDistance < 0;
        if (priorityA != priorityB)
            return priorityA > priorityB;
        // Record order settles the last tie, so two entries of different records never compare as
        // equal.
        return pa.roIndex < pb.roIndex;
    }

    // For transparent objects distance comes right after the queue, smaller values first, even if
    // that means more set-ups.
    if (const int byDistance = CompareDistance(a.distance, b.distance, false))
        return byDistance < 0;
    if (priorityA != priorityB)
        return priorityA < priorityB;
    if (firstA != firstB)
        return firstA;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (const int byMaterial = CompareMaterials(a, b))
        return byMaterial < 0;
    if (passA != passB)
        return passA < passB;
    return pa.roIndex < pb.roIndex;
}

namespace
{
// The rules of both orders as unsigned fields, most significant first: a
// smaller value draws first. Each key is the fields' offsets from their
// smallest value in the list, packed in as few bits as the list's range
// needs, with the pass's position in the lowest bits.
enum PassField
{
    kFieldLayer,
    kFieldOrder,
    kFieldQueue,
    kFieldNotFirst,
    kFieldLightmap,
    kFieldStaticBatch, // larger first
    kFieldSourceMaterial,
    kFieldShader,
    kFieldMaterial,
    kFieldPass,
    kFieldDistance,
    kFieldPriority,
    kFieldRecord,
    kFieldCount
};

// Both lists name each field exactly once and differ in where distance and priority stand: near
// the end here, right after the queue below.
const PassField kOpaqueFields[kFieldCount] = {
    kFieldLayer,  kFieldOrder,    kFieldQueue, kFieldNotFirst, kFieldLightmap, kFieldStaticBatch, kFieldSourceMaterial,
    kFieldShader, kFieldMaterial, kFieldPass,  kFieldDistance, kFieldPriority, kFieldRecord};
const PassField kTransparentFields[kFieldCount] = {
    kFieldLayer,       kFieldOrder,          kFieldQueue,  kFieldDistance, kFieldPriority, kFieldNotFirst, kFieldLightmap,
    kFieldStaticBatch, kFieldSourceMaterial, kFieldShader, kFieldMaterial, kFieldPass,     kFieldRecord};

uint64_t SignedRank16(int16_t v)
{
    // Flipping the sign bit makes signed order unsigned: -32768 becomes 0, -1 becomes 0x7FFF and 0
    // becomes 0x8000.
    return uint64_t(uint16_t(v) ^ 0x8000u);
}

uint64_t SignedRank32(int32_t v)
{
    return uint64_t(uint32_t(v) ^ 0x80000000u);
}

// An object's instance ID in order; the null object ranks first.
uint64_t IDRank(const Object* object)
{
    // The + 1 leaves 0 free for null, so a rank can need 33 bits.
    return object == nullptr ? 0 : SignedRank32(object->GetInstanceID()) + 1;
}

// Numbers in order (the two zeros equal), every not-a-number after them.
uint64_t DistanceRank(float d, bool largerFirst)
{
    // One above the largest 32-bit value, so it comes last whichever way the numbers are ordered.
    if (std::isnan(d))
        return uint64_t(1) << 32;
    // Negative zero also passes this test and becomes positive zero, whose bits differ.
    if (d == 0.0f)
        d = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    // Negative numbers are inverted, as their bits grow with magnitude; the others get the top
    // bit. So -1 becomes 0x407FFFFF, 0 becomes 0x80000000 and 1 becomes 0xBF800000.
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return largerFirst ? uint64_t(~bits) : uint64_t(bits);
}

struct PassFields
{
    uint64_t value[kFieldCount];

    PassFields(const RenderPassData& pass, const RenderObjectData& r, bool opaque)
    {
        value[kFieldLayer] = SignedRank16(SortingLayer(r.layering));
        value[kFieldOrder] = SignedRank16(SortingOrder(r.layering));
        value[kFieldQueue] = SignedRank16(r.queueIndex);
        value[kFieldNotFirst] = (pass.data & kFwdFirstPassFlag) != 0 ? 0 : 1;
        value[kFieldLightmap] = r.lightmapIndex;
        // Subtracting turns the order round: index 1 gives 0x7FFFFFFE and index 0 gives
        // 0x7FFFFFFF, so 1 draws first.
        value[kFieldStaticBatch] = 0xFFFFFFFFu - SignedRank32(r.staticBatchIndex);
        // Source materials tell only between objects outside static batches;
        // the batch index, compared before, is then equal.
        value[kFieldSourceMaterial] = r.staticBatchIndex == 0 ? r.sourceMaterialIndex : 0;
        value[kFieldShader] = IDRank(r.shader);
        value[kFieldMaterial] = IDRank(r.material);
        value[kFieldPass] = pass.data & kFwdPassIndexMask;
        value[kFieldDistance] = DistanceRank(r.distance, opaque);
        const uint64_t priority = uint16_t(r.distanceSortPriority);
        // Opaque lists put the higher priority first, transparent ones the lower.
        value[kFieldPriority] = opaque ? 0xFFFFu - priority : priority;
        value[kFieldRecord] = SignedRank32(pass.roIndex);
    }
};

// The bits needed for the values 0 to range: none for 0, three for 5. A field that is equal in the
// whole list therefore costs nothing.
int BitWidth(uint64_t range)
{
    int bits = 0;
    for (; range != 0; range >>= 1)
        ++bits;
    return bits;
}

// Twice the room for lists whose fields do not fit 64 bits; the type is a compiler extension.
__extension__ typedef unsigned __int128 PassKey;

template<class Key>
void FillPassKeys(const RenderPassData* passes, size_t count, const RenderObjectData* records, bool opaque,
                  const PassField* order, const uint64_t* low, const int* width, int positionBits, Key* keys)
{
    for (size_t i = 0; i < count; ++i)
    {
        const PassFields f(passes[i], records[passes[i].roIndex], opaque);
        Key key = 0;
        // Fields are shifted in from the most significant down. If a list's queues run from 5 to
        // 7, the field takes two bits and queue 7 is stored as 2. The caller has checked that the
        // sum of widths fits the key, so no bit is pushed out.
        for (int k = 0; k < kFieldCount; ++k)
            if (width[order[k]] != 0)
                key = (key << width[order[k]]) | Key(f.value[order[k]] - low[order[k]]);
        keys[i] = (key << positionBits) | Key(i);
    }
}

// Sorting the keys sorts the passes; the lowest bits say where each was.
template<class Key>
void SortByKeys(RenderPassData* passes, size_t count, const RenderObjectData* records, bool opaque,
                const PassField* order, const uint64_t* low, const int* width, int positionBits)
{
    // The position makes each key unique, so it does not matter that std::sort may reorder equal
    // elements.
    std::vector<Key, stl_allocator<Key, kMemTempAllocId>> keys(count);
    FillPassKeys(passes, count, records, opaque, order, low, width, positionBits, keys.data());
    std::sort(keys.begin(), keys.end());
    // The passes are written back over themselves, so they are read from a copy.
    std::vector<RenderPassData, stl_allocator<RenderPassData, kMemTempAllocId>> unsorted(passes, passes + count);
    const Key positionMask = (Key(1) << positionBits) - 1;
    for (size_t i = 0; i < count; ++i)
        passes[i] = unsorted[size_t(keys[i] & positionMask)];
}
} // namespace

// Measures the range of each field first, then picks the smallest key that holds them all: 64
// bits, 128 bits or, beyond that, the comparison itself.
void SortForwardPasses(RenderPassData* passes, size_t count, const RenderObjectData* records, bool opaque)
{
    // Besides having nothing to sort, an empty list would make count - 1 below wrap round.
    if (count < 2)
        return;
    uint64_t low[kFieldCount], high[kFieldCount];
    bool recordsInOrder = true;
    for (size_t i = 0; i < count; ++i)
    {
        const PassFields f(passes[i], records[passes[i].roIndex], opaque);
        for (int k = 0; k < kFieldCount; ++k)
        {
            low[k] = i == 0 ? f.value[k] : std::min(low[k], f.value[k]);
            high[k] = i == 0 ? f.value[k] : std::max(high[k], f.value[k]);
        }
        // Several passes of one record may follow each other, so equal indices count as in order.
        recordsInOrder = recordsInOrder && (i == 0 || passes[i - 1].roIndex <= passes[i].roIndex);
    }
    int width[kFieldCount];
    // The pass's position takes part of the key as well: 1000 passes need 10 bits.
    int total = BitWidth(count - 1);
    for (int k = 0; k < kFieldCount; ++k)
    {
        width[k] = BitWidth(high[k] - low[k]);
        total += width[k];
    }
    // Passes listed by record already break the last ties by their position.
    if (recordsInOrder)
    {
        // Leaving the record out can bring a list down to the smaller key without changing the
        // result.
        total -= width[kFieldRecord];
        width[kFieldRecord] = 0;
    }
    const PassField* order = opaque ? kOpaqueFields : kTransparentFields;
    const int positionBits = BitWidth(count - 1);
    if (total <= 64)
        SortByKeys<uint64_t>(passes, count, records, opaque, order, low, width, positionBits);
    else if (total <= 128)
        SortByKeys<PassKey>(passes, count, records, opaque, order, low, width, positionBits);
    else
        std::sort(passes, passes + count, ForwardPassOrder{records, opaque});
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* handedOverShadowMap, bool linear,
                               bool clearFirst)
{
    GPUSectionScope section(opaque ? kGPUSectionOpaque : kGPUSectionTransparent);
    // Holds everything for this one call; its temporary arrays go when the function returns.
    ForwardShaderRenderLoop loop(context, objects);
    {
        // The braces end the sample before sorting starts, so the three steps are timed apart.
        ProfilerScope sample(opaque ? gOpaquePrepare : gAlphaPrepare, nullptr);
        loop.Prepare(opaque);
    }
    {
        ProfilerScope sample(opaque ? gOpaqueSort : gAlphaSort, nullptr);
        loop.Sort(opaque);
    }
    ProfilerScope sample(opaque ? gOpaqueRender : gAlphaRender, nullptr);
    RenderTexture* target = context.camera->GetCurrentTargetTexture();
    // Conversion on write needs the linear mode and a target that takes it; no target texture
    // counts as one that does.
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    loop.PerformRendering(handedOverShadowMap, disableDynamicBatching, sRGBWrite, clearFirst);
}
