/*
 * Keeps the registered lights in a ring linked through the lights themselves, picks for each drawn
 * object the lights that matter most to it, and hands that choice to the graphics device. The Find
 * methods rank culled light indices by importance and append a header block, followed by a run of
 * ActiveLight pointers, to a byte buffer. The Setup methods read such a block, or lights given
 * singly, and write shader parameters and keywords. Those pointers lead into the ActiveLights
 * array, so it must neither grow nor die between the two steps.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Indexed by render mode. The steps of 1000 rank mode 1 ahead of mode 0 and mode 2 behind it, as
// long as plain importances stay well below 1000. CanBlendAt relies on the same step to tell the
// bands apart.
const float kRenderModeSortBias[3] = {0.0f, 1000.0f, -1000.0f};

namespace
{
ProfilerInformation gFindForwardLightsProfile("FFWD Lights", kProfilerRender);

// SetupForwardBaseLights packs one light into each component of a Vector4f and uses arrays of
// four, so a larger value here would overrun them.
const int kMaxForwardVertexLights = 4;
const int kMaxVertexLitLights = 8;

float Linearised(float c)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(c) : c;
}

struct ForwardParamIndices
{
    int shAr, shAg, shAb, shBr, shBg, shBb, shC;
    int lightPosX, lightPosY, lightPosZ, lightAtten;
    int lightColor[4];
    int worldSpaceLightPos, lightColor0, lightMatrix0;
    ShaderKeyword vertexLightOn;

    ForwardParamIndices()
        : shAr(FindVectorBuiltinParam("tovix_SHAr")), shAg(FindVectorBuiltinParam("tovix_SHAg")), shAb(FindVectorBuiltinParam("tovix_SHAb"))
        , shBr(FindVectorBuiltinParam("tovix_SHBr")), shBg(FindVectorBuiltinParam("tovix_SHBg")), shBb(FindVectorBuiltinParam("tovix_SHBb"))
        , shC(FindVectorBuiltinParam("tovix_SHC")), lightPosX(FindVectorBuiltinParam("tovix_4LightPosX0"))
        , lightPosY(FindVectorBuiltinParam("tovix_4LightPosY0")), lightPosZ(FindVectorBuiltinParam("tovix_4LightPosZ0"))
        , lightAtten(FindVectorBuiltinParam("tovix_4LightAtten0"))
        , lightColor{FindVectorBuiltinParam("tovix_LightColor0"), FindVectorBuiltinParam("tovix_LightColor1"),
                     FindVectorBuiltinParam("tovix_LightColor2"), FindVectorBuiltinParam("tovix_LightColor3")}
        , worldSpaceLightPos(FindVectorBuiltinParam("_WorldSpaceLightPos0")), lightColor0(FindVectorBuiltinParam("_LightColor0"))
        , lightMatrix0(FindMatrixBuiltinParam("_LightMatrix0")), vertexLightOn(keywords::Create("VERTEXLIGHT_ON"))
    {
    }
};

const ForwardParamIndices& Params()
{
    // Built on the first call and then reused, so the lookups by name happen once and the
    // per-object code works with plain indices.
    static const ForwardParamIndices indices;
    return indices;
}

// Grows the buffer and returns the start of the new bytes. The resize may move the storage, so a
// pointer from an earlier call must not be used after the next one.
template<class T> T* AppendTo(LightBlockBuffer& dest, size_t bytes)
{
    const size_t offset = dest.size();
    dest.resize(offset + bytes);
    return reinterpret_cast<T*>(dest.data() + offset);
}

Vector3f LightDirectionTowards(const Light& light)
{
    return -light.GetForward();
}
} // namespace

// ---- The list

bool LightManager::IsProbeLit(const VisibleNode& node)
{
    const BaseRenderer* base = node.renderer;
    if (base == nullptr || base->GetRendererType() == kRendererIntermediate)
        return false;
    const Renderer* renderer = dynamic_cast<const Renderer*>(base);
    if (renderer == nullptr || !renderer->GetUseLightProbes())
        return false;
    // An empty probe set counts as none. After a true result FindForwardLightsForObject uses the
    // renderer and the probes without testing them again, so these checks must stay at least this
    // strict.
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetPositionsSize() > 0;
}

void LightManager::AddLight(Light* light)
{
    // Unlinking first means a light added twice moves to the tail instead of appearing twice in
    // the ring.
    RemoveLight(light);
    if (m_Head == nullptr)
    {
        light->m_ListPrev = light->m_ListNext = light;
        m_Head = light;
        return;
    }
    // The head's previous link is the tail, so no separate tail pointer is kept. Adding C to A, B
    // gives B.next = C, C.next = A and A.prev = C.
    Light* tail = m_Head->m_ListPrev;
    light->m_ListPrev = tail;
    light->m_ListNext = m_Head;
    tail->m_ListNext = light;
    m_Head->m_ListPrev = light;
}

void LightManager::RemoveLight(Light* light)
{
    // A null link marks a light that is in no ring, which makes a second removal a no-op. The
    // reset at the end of this method keeps that mark true.
    if (light->m_ListNext == nullptr)
        return;
    // A light that is its own successor is the only one left, so the ring becomes empty.
    if (light->m_ListNext == light)
        m_Head = nullptr;
    else
    {
        light->m_ListPrev->m_ListNext = light->m_ListNext;
        light->m_ListNext->m_ListPrev = light->m_ListPrev;
        if (m_Head == light)
            m_Head = light->m_ListNext;
    }
    light->m_ListPrev = light->m_ListNext = nullptr;
}

void LightManager::Clear()
{
    // Each pass unlinks the head and promotes its successor until none is left. The lights are not
    // deleted, and their null links let them be added again.
    while (m_Head != nullptr)
        RemoveLight(m_Head);
}

Light* LightManager::GetNextLight(const Light* light) const
{
    // Turns the ring into a walk that ends in null when it comes back to the head. Removing the
    // current light clears its link and would end the walk early, so fetch the next one before
    // removing.
    return light->m_ListNext == m_Head ? nullptr : light->m_ListNext;
}

int LightManager::GetLightCount() const
{
    int count = 0;
    for (Light* l = m_Head; l != nullptr; l = GetNextLight(l))
        ++count;
    return count;
}

std::vector<Light*> LightManager::GetLights(int type, int layer) const
{
    std::vector<Light*> lights;
    // Layers wrap at 32 (layer 33 tests bit 1); a wider shift would be undefined.
    const uint32_t bit = 1u << (unsigned(layer) & 31u);
    for (Light* l = m_Head; l != nullptr; l = GetNextLight(l))
        if (l->GetType() == type && (l->GetCullingMask() & bit) != 0)
            lights.push_back(l);
    return lights;
}

LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

LightManager* GetLightManagerPtr()
{
    return &GetLightManager();
}

// ---- Per-object choice

void SortLights(CulledLightArray& out, const uint32_t* lightIndices, uint32_t lightCount,
                const ActiveLights& activeLights, const Vector3f& objectCenter)
{
    out.resize(lightCount);
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        const ActiveLight& active = activeLights.lights[lightIndices[i]];
        const Light& light = *active.light;
        const ColorRGBAf& c = light.GetColor();
        // The score starts as the colour's brightness times intensity: white at intensity 2 scores
        // 2.0. Other lights than directional ones then lose importance with their squared distance
        // from the object's centre.
        float importance = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light.GetIntensity();
        if (light.GetType() == kLightDirectional)
        {
            // A directional light with shadows at score 1 becomes 16 and so outranks one without
            // shadows at score 10.
            if (light.GetShadows() != 0)
                importance *= 16.0f;
        }
        else
            // Beyond 1.8e19 the square is +inf, which attenuates to nothing, as so far a light does.
            importance *= light.AttenuateApprox(SqrMagnitude(light.GetWorldPosition() - objectCenter));
        // The clamp keeps an unexpected render mode from reading outside the table of three.
        importance += kRenderModeSortBias[std::clamp(light.GetRenderMode(), 0, 2)];
        // The index into activeLights.lights travels with the score, because sorting destroys the
        // link to the position in lightIndices.
        out[i] = CulledLight{lightIndices[i], importance};
    }
    // Not-a-number ranks last, so that the order stays a strict weak one.
    std::sort(out.begin(), out.end(), [](const CulledLight& a, const CulledLight& b) {
        if (std::isnan(a.importance))
            return false;
        if (std::isnan(b.importance))
            return true;
        return a.importance > b.importance;
    });
}

// Weight of the light at this position, falling to 0 as it nears its successor's importance, so
// that two lights swapping ranks do not pop. Importances 3, 2, 1 give (2 - 1) / (3 - 1 + 0.001),
// about 0.5. The 0.001 avoids dividing by zero when all three are equal. Both neighbours must
// exist, which CanBlendAt checks.
float CalculateLightBlend(const CulledLight* sorted, int position)
{
    const float before = sorted[position - 1].importance;
    const float here = sorted[position].importance;
    const float after = sorted[position + 1].importance;
    return std::clamp((here - after) / (before - after + 0.001f), 0.0f, 1.0f);
}

namespace
{
bool CanBlendAt(const CulledLight* sorted, int position, int count)
{
    return position > 0 && position < count - 1 &&
           sorted[position - 1].importance - sorted[position + 1].importance < 1000.0f;
}
} // namespace

void LightManager::FindForwardLightsForObject(LightBlockBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount,
                                              const ActiveLights& activeLights, const VisibleNode& node,
                                              bool lightmapped, bool dualLightmaps, bool vertexLitOnly,
                                              int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient)
{
    ProfilerScope sample(gFindForwardLightsProfile, nullptr);
    // A node without a renderer is treated as being on layer 0.
    const int layerMask = node.renderer != nullptr ? 1 << node.renderer->GetLayer() : 1;
    const bool probeLit = LightManager::IsProbeLit(node);
    const bool probesReplaceAuto = probeLit && !dualLightmaps;

    uint32_t n = lightCount;
    if (!vertexLitOnly)
    {
        // Counts the leading on-screen lights and stops at the first off-screen one, which relies
        // on the indices listing off-screen lights last. Vertex-lit objects skip this and keep
        // them all.
        n = 0;
        while (n < lightCount && !activeLights.lights[lightIndices[n]].isOffscreen)
            ++n;
    }
    CulledLightArray sorted;
    SortLights(sorted, lightIndices, n, activeLights, node.transformInfo.worldAABB.GetCenter());

    const size_t blockOffset = dest.size();
    {
        // Reserves the header ahead of the pointers with harmless defaults. The vertex-lit path
        // only fills in its count, while the forward path overwrites the whole block at the end.
        ForwardLightsBlock* block = AppendTo<ForwardLightsBlock>(dest, sizeof(ForwardLightsBlock));
        std::memset(block->sh, 0, sizeof(block->sh));
        block->mainLight = nullptr;
        block->addLightCount = 0;
        block->vertexLightCount = 0;
        block->lastAddLightBlend = 1.0f;
        block->lastVertexLightBlend = 1.0f;
    }
    // Recomputes the header's address from its offset, since appending the pointers may have moved
    // the buffer.
    auto blockAt = [&dest, blockOffset]() { return reinterpret_cast<ForwardLightsBlock*>(dest.data() + blockOffset); };

    if (vertexLitOnly)
    {
        // The count is held to the lights available, the device limit and the fixed cap: 12 lights
        // on a device allowing 16 give 8.
        const int count = std::min({int(n), gGraphicsCaps.maxLights, kMaxVertexLitLights});
        const ActiveLight** tail = AppendTo<const ActiveLight*>(dest, sizeof(const ActiveLight*) * size_t(count));
        for (int i = 0; i < count; ++i)
            tail[i] = &activeLights.lights[sorted[size_t(i)].lightIndex];
        blockAt()->vertexLightCount = count;
        return;
    }

    ForwardLightsBlock work;
    std::memset(work.sh, 0, sizeof(work.sh));
    work.mainLight = nullptr;
    work.lastAddLightBlend = 1.0f;
    work.lastVertexLightBlend = 1.0f;

    if (activeLights.hasMainLight)
    {
        // The candidate for main light sits at index 0. It is passed over here when its culling
        // mask lacks the object's layer or when it has a cookie.
        const ActiveLight& main = activeLights.lights[0];
        if ((main.cullingMask & uint32_t(layerMask)) != 0 && !main.hasCookie &&
            !(probesReplaceAuto && main.lightmappingForRender == kLightmappingAuto))
            work.mainLight = &main;
    }
    // SetSHConstants multiplies the first coefficient by 1 / (2 * 1.7724539), which undoes this
    // factor. An ambient of 0.2 is stored as about 0.709 and reaches the shader as 0.2 again.
    work.sh[0][0] = ambient.r * 3.5449078f;
    work.sh[0][1] = ambient.g * 3.5449078f;
    work.sh[0][2] = ambient.b * 3.5449078f;

    std::vector<const ActiveLight*, stl_allocator<const ActiveLight*, kMemTempAllocId>> addLights;
    // The extra slot gives the fading pixel light room to be inserted in front of four vertex
    // lights before the count is cut back.
    const ActiveLight* vertexLights[kMaxForwardVertexLights + 1];
    int vertexCount = 0;
    int lastAuto = -1;
    for (uint32_t k = 0; k < n; ++k)
    {
        const ActiveLight& active = activeLights.lights[sorted[k].lightIndex];
        const Light& light = *active.light;
        // On a lightmapped object a realtime-only light is not absorbed by the main slot; it goes
        // on to the per-pixel test below.
        const bool realtimeOnLightmapped = lightmapped && active.lightmappingForRender == kLightmappingRealtimeOnly;
        if (&active == &activeLights.lights[0] && work.mainLight != nullptr && !realtimeOnLightmapped)
            continue;
        if (work.mainLight == nullptr && active.lightType == kLightDirectional &&
            active.lightRenderMode != kLightRenderModeNotImportant && !active.hasCookie && !realtimeOnLightmapped)
        {
            work.mainLight = &active;
            continue;
        }
        // Important lights go per pixel regardless of pixelLightCount but still use up its budget.
        // With a budget of 2, one important and two auto lights, the first auto light gets the
        // last place and the second does not. disableAddLights turns both kinds away.
        bool perPixel = false;
        if (active.lightRenderMode == kLightRenderModeImportant)
            perPixel = !disableAddLights;
        else if (active.lightRenderMode == kLightRenderModeAuto)
            perPixel = int(addLights.size()) < pixelLightCount && !disableAddLights;
        if (perPixel)
        {
            addLights.push_back(&active);
            // Remembers the sorted position of an auto light that took the last place in the
            // budget, as it is the one that may have to fade. It stays -1 when there is none, and
            // CanBlendAt then refuses it.
            if (int(addLights.size()) == pixelLightCount && active.lightRenderMode != kLightRenderModeImportant)
                lastAuto = int(k);
            continue;
        }
        // What is left over is dropped on lightmapped objects, which get neither vertex lights nor
        // light folded into the harmonics here.
        if (lightmapped)
            continue;
        // Vertex slots hold a position, which a directional light lacks, so it goes into the
        // harmonics, as do further lights once four slots are taken.
        if (active.lightType == kLightDirectional || vertexCount >= kMaxForwardVertexLights)
            AddLightToSH(node, light, work, 1.0f);
        else
            vertexLights[vertexCount++] = &active;
    }

    const int addCount = int(addLights.size());
    int lastVertex = addCount + vertexCount - 1;
    if (CanBlendAt(sorted.data(), lastAuto, int(n)))
    {
        // The last pixel light is drawn at weight b. Without lightmaps the missing 1 - b is given
        // back below, through the harmonics for a directional light or a vertex slot for others,
        // so the total brightness holds.
        const float b = CalculateLightBlend(sorted.data(), lastAuto);
        work.lastAddLightBlend = b;
        if (!lightmapped)
        {
            const ActiveLight& faded = activeLights.lights[sorted[size_t(lastAuto)].lightIndex];
            if (faded.lightType == kLightDirectional)
                AddLightToSH(node, *faded.light, work, 1.0f - b);
            else
            {
                // The fading light must land in slot 0, because SetupForwardBaseLights applies the
                // 1 - b weight there. The others move up by one, from the end so that none is
                // overwritten.
                const int before = vertexCount;
                for (int i = vertexCount; i > 0; --i)
                    vertexLights[i] = vertexLights[i - 1];
                vertexLights[0] = addLights.back();
                ++vertexCount;
                if (vertexCount == kMaxForwardVertexLights + 1)
                {
                    // Five lights do not fit, so the last one falls off and the blend position
                    // steps back: with addCount 2 and four earlier vertex lights it goes from 5 to
                    // 4.
                    vertexCount = kMaxForwardVertexLights;
                    lastVertex = addCount + before - 2;
                }
            }
        }
    }
    if (vertexCount > 0)
    {
        work.lastVertexLightBlend = 1.0f;
        if (CanBlendAt(sorted.data(), lastVertex, int(n)))
            work.lastVertexLightBlend = CalculateLightBlend(sorted.data(), lastVertex);
    }

    if (probeLit)
    {
        // The cast cannot fail here, as probeLit already required it to succeed.
        const Renderer* renderer = static_cast<const Renderer*>(dynamic_cast<const Renderer*>(node.renderer));
        const Vector3f position = renderer->GetLightProbeInterpolationPosition(node.transformInfo.worldAABB);
        float coefficients[kLightProbeCoefficientCount];
        int hint = -1;
        GetLightProbes()->GetInterpolatedLightProbe(position, const_cast<Renderer*>(renderer), coefficients, hint);
        // The coefficients come as colour triples, so index 7 is channel 1 of coefficient 2. They
        // are added to the ambient and folded lights already present.
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            work.sh[i / 3][i % 3] += coefficients[i];
    }

    work.addLightCount = addCount;
    work.vertexLightCount = vertexCount;
    // Pixel lights come first and vertex lights after them. SetupForwardBaseLights finds the
    // vertex lights by skipping addLightCount pointers, so this order must hold.
    const ActiveLight** tail = AppendTo<const ActiveLight*>(dest, sizeof(const ActiveLight*) * size_t(addCount + vertexCount));
    for (int i = 0; i < addCount; ++i)
        tail[i] = addLights[size_t(i)];
    for (int i = 0; i < vertexCount; ++i)
        tail[addCount + i] = vertexLights[i];
    std::memcpy(blockAt(), &work, sizeof(ForwardLightsBlock));
}

void LightManager::FindVertexLightsForObject(LightBlockBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount,
                                             const ActiveLights& activeLights, const VisibleNode& node)
{
    CulledLightArray sorted;
    SortLights(sorted, lightIndices, lightCount, activeLights, node.transformInfo.worldAABB.GetCenter());
    const int count = std::min({int(lightCount), gGraphicsCaps.maxLights, kMaxVertexLitLights});
    VertexLightsBlock* block = AppendTo<VertexLightsBlock>(dest, sizeof(VertexLightsBlock));
    // The count is written before the next append, which may move the block.
    block->lightCount = count;
    const ActiveLight** tail = AppendTo<const ActiveLight*>(dest, sizeof(const ActiveLight*) * size_t(count));
    for (int i = 0; i < count; ++i)
        tail[i] = &activeLights.lights[sorted[size_t(i)].lightIndex];
}

// Adds one light to the nine colour coefficients as if it came from a single direction, scaled by
// weight. It accumulates, so the caller must have cleared the block's coefficients first.
void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight)
{
    const AABB& worldAABB = node.transformInfo.worldAABB;
    Vector3f d(0.0f, 0.0f, 0.0f);
    float g = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        d = LightDirectionTowards(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - worldAABB.GetCenter();
        // Distances and extents may pass 1.8e19 (world boxes reach 3.4e38):
        // the direction and the ratio are taken without overflow; a square
        // that is +inf attenuates to nothing.
        const float sqrDistance = SqrMagnitude(toLight);
        const double distance = MagnitudeNoOverflow(toLight);
        // A light practically at the centre has no usable direction. The vector stays zero, so the
        // linear terms add nothing.
        if (distance > 0.00001)
            d = DivideNoOverflow(toLight, distance);
        const float invScale = node.transformInfo.invScale;
        // Dividing by the inverse scale brings the local extent to world size; a zero inverse
        // scale is taken as 1.
        const Vector3f extent = node.transformInfo.localAABB.GetExtent() / (invScale != 0.0f ? invScale : 1.0f);
        const float r2 = SqrMagnitude(extent);
        const double wideR2 = SqrMagnitudeWide(extent), range2 = double(light.GetRange()) * light.GetRange();
        // Dims a light that reaches only part of a large object. Range 5 against an extent of
        // length 10 gives 25 / 100, a quarter of the strength.
        if (wideR2 > range2)
            g *= float(range2 / wideR2);
        // The distance is never taken as less than the object's own extent, so a light inside its
        // bounds does not flare up.
        g *= light.AttenuateApprox(std::max(r2, sqrDistance));
    }
    const ColorRGBAf& c = light.GetColor();
    const float k[3] = {Linearised(c.r) * g * 2.0f * weight * 2.956793f, Linearised(c.g) * g * 2.0f * weight * 2.956793f,
                        Linearised(c.b) * g * 2.0f * weight * 2.956793f};
    // The order and signs must match SetSHConstants, which negates coefficients 1, 3, 5 and 7
    // again on upload.
    const float basis[9] = {0.2820948f,
                            -0.48860252f * d.y,
                            0.48860252f * d.z,
                            -0.48860252f * d.x,
                            1.0925485f * d.x * d.y,
                            -1.0925485f * d.y * d.z,
                            0.9461747f * (d.z * d.z - 1.0f / 3.0f),
                            -1.0925485f * d.x * d.z,
                            0.54627424f * (d.x * d.x - d.y * d.y)};
    for (int i = 0; i < 9; ++i)
        for (int ch = 0; ch < 3; ++ch)
            block.sh[i][ch] += k[ch] * basis[i];
}

void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params)
{
    const float s = 1.7724539f;
    const float A = 1.0f / (2.0f * s);
    const float B = 2.236068f / (16.0f * s);
    const float C = 1.7320508f / (3.0f * s);
    const float D = 3.8729835f / (8.0f * s);
    const float E = D / 2.0f;
    const ForwardParamIndices& p = Params();
    const int aIndex[3] = {p.shAr, p.shAg, p.shAb};
    const int bIndex[3] = {p.shBr, p.shBg, p.shBb};
    for (int c = 0; c < 3; ++c)
    {
        // Coefficient 6 holds z * z - 1/3. Its z * z part goes into the third component of the
        // next vector as 3 * B, and its constant part is folded in here as -B.
        params.SetVectorParam(aIndex[c], Vector4f(-C * sh[3][c], -C * sh[1][c], C * sh[2][c], A * sh[0][c] - B * sh[6][c]));
        params.SetVectorParam(bIndex[c], Vector4f(D * sh[4][c], -D * sh[5][c], 3.0f * B * sh[6][c], -D * sh[7][c]));
    }
    params.SetVectorParam(p.shC, Vector4f(E * sh[8][0], E * sh[8][1], E * sh[8][2], 1.0f));
}

void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const ForwardParamIndices& p = Params();
    SetSHConstants(block.sh, params);

    // Slots without a light keep a black colour, so they add nothing when fewer than four lights
    // are present.
    float posX[4] = {0, 0, 0, 0}, posY[4] = {0, 0, 0, 0}, posZ[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
    Vector4f colors[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    const ActiveLight* const* vertexLights = block.GetLights() + block.addLightCount;
    const int count = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *vertexLights[i]->light;
        const Vector3f& pos = light.GetWorldPosition();
        float f = 2.0f * light.GetIntensity();
        // Slot 0 takes the share that the last pixel light gave up. This test comes first, so a
        // single vertex light in that case gets this weight and not lastVertexLightBlend.
        if (i == 0 && block.lastAddLightBlend != 1.0f)
            f *= 1.0f - block.lastAddLightBlend;
        else if (i == count - 1)
            f *= block.lastVertexLightBlend;
        const ColorRGBAf& c = light.GetColor();
        posX[i] = pos.x;
        posY[i] = pos.y;
        posZ[i] = pos.z;
        atten[i] = Light::CalcQuadFac(light.GetRange());
        colors[i] = Vector4f(Linearised(c.r) * f, Linearised(c.g) * f, Linearised(c.b) * f, c.a * f);
    }
    if (count > 0)
    {
        params.SetVectorParam(p.lightPosX, Vector4f(posX[0], posX[1], posX[2], posX[3]));
        params.SetVectorParam(p.lightPosY, Vector4f(posY[0], posY[1], posY[2], posY[3]));
        params.SetVectorParam(p.lightPosZ, Vector4f(posZ[0], posZ[1], posZ[2], posZ[3]));
        params.SetVectorParam(p.lightAtten, Vector4f(atten[0], atten[1], atten[2], atten[3]));
        for (int i = 0; i < 4; ++i)
            params.SetVectorParam(p.lightColor[i], colors[i]);
        // The keyword is global and outlasts this object, so each call sets it one way or the
        // other.
        g_ShaderKeywords.Enable(p.vertexLightOn);
    }
    else
        g_ShaderKeywords.Disable(p.vertexLightOn);

    if (block.mainLight == nullptr)
    {
        params.SetVectorParam(p.lightColor0, Vector4f(0, 0, 0, 0));
        return;
    }
    const Light& main = *block.mainLight->light;
    const Vector3f dir = LightDirectionTowards(main);
    // A fourth component of 0 marks a direction; SetupForwardAddLight writes 1 with a position for
    // spot and point lights.
    params.SetVectorParam(p.worldSpaceLightPos, Vector4f(dir.x, dir.y, dir.z, 0.0f));
    main.GetMatrix(main.GetWorldToLocalMatrix(), params.GetWritableMatrixParam(p.lightMatrix0));
    main.SetLightKeyword();
    main.SetPropsToTessaline(1.0f);
}

void LightManager::SetupForwardAddLight(Light* light, float fade)
{
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const ForwardParamIndices& p = Params();
    if (light->GetType() == kLightDirectional)
    {
        const Vector3f dir = LightDirectionTowards(*light);
        params.SetVectorParam(p.worldSpaceLightPos, Vector4f(dir.x, dir.y, dir.z, 0.0f));
    }
    else
    {
        const Vector3f& pos = light->GetWorldPosition();
        params.SetVectorParam(p.worldSpaceLightPos, Vector4f(pos.x, pos.y, pos.z, 1.0f));
    }
    light->GetMatrix(light->GetWorldToLocalMatrix(), params.GetWritableMatrixParam(p.lightMatrix0));
    light->SetLightKeyword();
    // The fade goes in with the light's own properties, whereas the main light is always passed 1.
    light->SetPropsToTessaline(fade);
}

void LightManager::SetupVertexLights(int count, const ActiveLight* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    // Clamped again because the count comes from the caller. Each light brings its visibilityFade,
    // which matters since the vertex-lit path keeps off-screen lights.
    const int n = std::min(count, gGraphicsCaps.maxLights);
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    device.DisableLights(n);
}
