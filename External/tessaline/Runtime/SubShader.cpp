/*
 * Owns an ordered list of passes, one reference per entry, split by m_PassCount: rendering walks
 * the front part, and unsupported shadow passes wait behind it, still owned. Passes come from
 * AddPass, InsertDefaultPass or a copy of another sub-shader. IsSubShaderSupported then filters
 * and reorders the list and decides whether the sub-shader can be used. PostLoad derives the
 * render path mask, shadow pass indices and queue from what is left. It has to follow the
 * filtering, because the indices it stores are positions in the list.
 */
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Tessaline
{
// A sub-shader holds no shader name, so the warnings below borrow this one; it fits only while
// support is checked before another shader is parsed.
extern std::string g_LastParsedShaderName;

// Walks the whole list, not just the counted part, since passes behind the count hold a reference
// too.
SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

// Render path mask, queue and forward-add flags are not copied; they start at their defaults until
// PostLoad runs on the copy.
SubShader* SubShader::CreateFromSubShader(const SubShader& source)
{
    SubShader* copy = new SubShader();
    for (Pass* pass : source.m_Passes)
        copy->m_Passes.push_back(pass->Retain());
    // Counts the whole list, including passes the source had behind its own count;
    // IsSubShaderSupported on the copy separates them again.
    copy->m_PassCount = int(source.m_Passes.size());
    copy->m_Tags = source.m_Tags;
    copy->m_UsedChannels = source.m_UsedChannels;
    copy->m_LOD = source.m_LOD;
    copy->m_CastsShadows = source.m_CastsShadows;
    copy->m_ShadowCasterPass = source.m_ShadowCasterPass;
    copy->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
    return copy;
}

// Call before any pass has moved behind the count: the raised count would otherwise take in the
// first of those instead of the new pass.
void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_PassCount;
}

// Unlike AddPass, the caller keeps its own reference. Every other pass moves up one index, so
// shadow pass indices taken earlier no longer fit.
void SubShader::InsertDefaultPass(Pass* pass)
{
    m_Passes.insert(m_Passes.begin(), pass->Retain());
    ++m_PassCount;
}

int SubShader::GetTag(int tagId) const
{
    auto it = m_Tags.find(tagId);
    return it == m_Tags.end() ? -1 : it->second;
}

// Appends to out without clearing it; the caller must release each pass it receives.
void SubShader::FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
        if (pass->GetName() == name)
            out.push_back(pass->Retain());
}

void SubShader::CollectChannels(const PropertySheet* props)
{
    // Starting from zero drops the channels of passes removed since the last call.
    m_UsedChannels = 0;
    for (Pass* pass : m_Passes)
        m_UsedChannels |= pass->CollectPassChannels(props);
}

namespace
{
bool IsShadowPass(const Pass& pass, int lightModeTag, int casterId, int collectorId)
{
    // A pass without the tag gives -1 and is no shadow pass.
    const int value = pass.GetTag(lightModeTag);
    return value != -1 && (value == casterId || value == collectorId);
}
}

bool SubShader::IsSubShaderSupported(const PropertySheet* props)
{
    const int lightModeTag = GetShaderTagID("LIGHTMODE");
    const int casterId = GetShaderTagID("SHADOWCASTER");
    const int collectorId = GetShaderTagID("SHADOWCOLLECTOR");
    const int rgbmId = GetShaderTagID("VertexLMRGBM");
    if (m_Passes.empty())
        return true;

    // Supported passes keep their order in front; unsupported shadow passes
    // go behind the pass count, where rendering does not walk.
    std::vector<Pass*> kept;
    std::vector<Pass*> unsupportedShadow;
    bool removedWithWarning = false;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        Pass* pass = m_Passes[i];
        // Passes already behind the count are not tested again, so a repeated call leaves them
        // there.
        if (i < size_t(m_PassCount) && pass->IsPassSupported(props))
        {
            kept.push_back(pass);
            continue;
        }
        if (i >= size_t(m_PassCount) || IsShadowPass(*pass, lightModeTag, casterId, collectorId))
        {
            unsupportedShadow.push_back(pass);
            continue;
        }
        // With fixed function, one unsupported pass rejects the sub-shader, except an RGBM
        // lightmap pass, which is dropped silently. Without it, the pass is removed and the
        // verdict waits until after the loop.
        if (gGraphicsCaps.hasFixedFunction)
        {
            if (pass->GetTag(lightModeTag) == rgbmId)
            {
                pass->Release();
                continue;
            }
            // The whole sub-shader goes: keep the list as it was for its destructor.
            for (size_t j = i; j < m_Passes.size(); ++j)
                kept.push_back(m_Passes[j]);
            // Starting at i keeps the failing pass too, and the shadow passes set aside are
            // appended, so each unreleased pass is listed exactly once.
            m_Passes = kept;
            m_Passes.insert(m_Passes.end(), unsupportedShadow.begin(), unsupportedShadow.end());
            m_PassCount = int(m_Passes.size());
            return false;
        }
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' removed.\n", g_LastParsedShaderName.c_str(), pass->GetName().c_str());
        pass->Release();
        removedWithWarning = true;
    }
    // Taken before the shadow passes are appended: supported A, unsupported caster S, supported B
    // becomes A, B, S with a count of 2.
    m_PassCount = int(kept.size());
    m_Passes = kept;
    m_Passes.insert(m_Passes.end(), unsupportedShadow.begin(), unsupportedShadow.end());

    if (!removedWithWarning)
        return true;
    if (m_Passes.empty())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - All passes removed\n", g_LastParsedShaderName.c_str());
        return false;
    }
    // Stays true when the count is 0 and only unsupported shadow passes remain behind it.
    bool onlyShadow = true;
    for (int i = 0; i < m_PassCount; ++i)
        if (!IsShadowPass(*m_Passes[i], lightModeTag, casterId, collectorId))
            onlyShadow = false;
    if (onlyShadow)
    {
        m_OnlyShadowPassesLeft = true;
        return true;
    }
    printf_console("WARNING: Shader ");
    printf_console("Unsupported: '%s' - Has unsupported passes\n", g_LastParsedShaderName.c_str());
    return false;
}

// Stops at the count, so an unsupported shadow pass is not chosen; -1 means none.
int SubShader::FindLightModePass(int passType) const
{
    const int lightModeTag = GetShaderTagID("LIGHTMODE");
    for (int i = 0; i < m_PassCount; ++i)
        if (FindLightModeType(m_Passes[i]->GetTag(lightModeTag)) == passType)
            return i;
    return -1;
}

void SubShader::PostLoad()
{
    const int shadowSupportTag = GetShaderTagID("SHADOWSUPPORT");
    const int forceNoShadowTag = GetShaderTagID("ForceNoShadowCasting");
    const int trueId = GetShaderTagID("true");
    const int queueTag = GetShaderTagID("QUEUE");
    m_RenderPathMask = 0;
    m_FullForwardShadows = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupPassOptions())
        {
            case kPassVertex: m_RenderPathMask |= 1; break;
            case kPassVertexLM:
            case kPassVertexLMRGBM: m_RenderPathMask |= 2; break;
            case kPassForwardBase: m_RenderPathMask |= 4; break;
            case kPassPrePassBase:
            case kPassPrePassFinal: m_RenderPathMask |= 8; break;
            case kPassForwardAdd:
                m_HasForwardAddPass = true;
                if (pass->GetState().GetSupportsFullForwardShadows() || pass->GetTag(shadowSupportTag) != -1)
                    m_FullForwardShadows = true;
                break;
            case kPassAlways: hasAlways = true; break;
            default: break;
        }
    }
    // Passes that are merely "always" serve the vertex (1) and forward (4) paths, hence 5.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
    m_ShadowCasterPass = FindLightModePass(kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(kPassShadowCollector);
    if (GetTag(forceNoShadowTag) == trueId)
        m_CastsShadows = false;
    // Stays -1 when the tag is absent or its text does not parse.
    m_RenderQueue = -1;
    const int queue = GetTag(queueTag);
    if (queue != -1)
    {
        const std::string text = GetShaderTagName(queue);
        int value = -1;
        if (ParseQueueAndOffset(text.c_str(), value))
            m_RenderQueue = std::min(value, kMaxRenderQueue);
        else
            ErrorString(("Undefined Queue: '" + text + "'").c_str());
    }
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}
}
