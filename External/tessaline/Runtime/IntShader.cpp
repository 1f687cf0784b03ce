/*
 * Holds a shader's list of subshaders and decides which of them is used. ResolveFallback appends
 * another shader's subshaders, LinkShader removes the unsupported ones and gathers channels and
 * state-affecting properties, and PostLoad picks the active subshader and one per render path
 * under the LOD limit. The picks are stored as positions in the list, so PostLoad has to run again
 * after the list changes. Order in the list is preference: earlier subshaders win.
 */
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Runtime/ShaderAssetHooks.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace Tessaline
{
extern std::string g_LastParsedShaderName;

IntShader::IntShader()
    : m_RenderPathSubShaders{-1, -1, -1, -1}, m_ActiveSubShader(0), m_DefaultRenderQueue(2000), m_MaximumLOD(-1), m_IgnoreProjector(false),
      m_DefaultProperties(nullptr)
{
}

IntShader::~IntShader()
{
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* sub : m_SubShaders)
        delete sub;
}

void IntShader::SetDefaultProperties(PropertySheet* props)
{
    // Takes over the caller's reference to props; the one held before is released.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    m_DefaultProperties = props;
}

int IntShader::GetTag(int tagId, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(tagId);
    // The first subshader that has the tag answers, even if it is not the active one; -1 means
    // absent.
    for (const SubShader* sub : m_SubShaders)
    {
        const int value = sub->GetTag(tagId);
        if (value != -1)
            return value;
    }
    return -1;
}

int IntShader::GetRenderQueue(int subShaderIndex) const
{
    const int queue = m_SubShaders[subShaderIndex]->GetRenderQueue();
    return queue == -1 ? m_DefaultRenderQueue : queue;
}

const std::string* IntShader::GetDependency(const std::string& name) const
{
    for (const auto& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

PropertySheet* IntShader::MakeProperties() const
{
    return m_DefaultProperties ? new PropertySheet(*m_DefaultProperties) : new PropertySheet();
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumLOD)
        return;
    m_MaximumLOD = lod;
    // The choice of subshaders depends on the limit, so it is made again.
    PostLoad();
}

void IntShader::PostLoad()
{
    const int queueTag = GetShaderTagID("QUEUE");
    const int ignoreProjectorTag = GetShaderTagID("IGNOREPROJECTOR");
    const int trueId = GetShaderTagID("true");
    for (SubShader* sub : m_SubShaders)
        sub->PostLoad();
    // -1 means the shader has no limit of its own and follows the global one.
    const int limit = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    m_ActiveSubShader = -1;
    for (int& path : m_RenderPathSubShaders)
        path = -1;
    const int count = int(m_SubShaders.size());
    for (int p = 0; p < kRenderPathCount && count > 0; ++p)
    {
        for (int j = 0; j < count; ++j)
        {
            if (m_SubShaders[j]->GetLOD() > limit)
                continue;
            // The first subshader within the limit becomes active, whatever its render paths: LODs
            // 600, 300 and 200 with limit 400 give index 1.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = j;
            if (m_SubShaders[j]->GetRenderPathMask() & (1 << p))
            {
                m_RenderPathSubShaders[p] = j;
                break;
            }
        }
        // Paths 2 and up are dropped when a lower path chose an earlier subshader. If subshader 0
        // serves only path 0 and subshader 1 only path 2, path 2 goes back to -1.
        if (p >= 2 && m_RenderPathSubShaders[p] != -1)
            for (int k = 0; k < p; ++k)
                if (m_RenderPathSubShaders[k] != -1 && m_RenderPathSubShaders[k] < m_RenderPathSubShaders[p])
                {
                    m_RenderPathSubShaders[p] = -1;
                    break;
                }
    }
    // When nothing fits the limit the first subshader serves regardless. In an empty list index 0
    // is not valid either, hence the early return before the tag lookups.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_DefaultRenderQueue = 2000;
    m_IgnoreProjector = false;
    if (count == 0)
        return;
    const SubShader& active = GetActiveSubShader();
    const int queue = active.GetTag(queueTag);
    if (queue != -1)
    {
        const std::string text = GetShaderTagName(queue);
        int value = 2000;
        // On an unknown queue name the default stays 2000 and an error is logged.
        if (ParseQueueAndOffset(text.c_str(), value))
            m_DefaultRenderQueue = std::min(value, kMaxRenderQueue);
        else
            ErrorString(("Undefined Queue: '" + text + "'").c_str());
    }
    m_IgnoreProjector = active.GetTag(ignoreProjectorTag) == trueId;
}

void IntShader::ResolveFallback(ShaderDependencyList* dependencies, bool isBaked)
{
    if (m_FallbackName.empty())
        return;
    const IntShader* fallback = FindTessalineShader(m_FallbackName, dependencies, isBaked);
    // A shader still being built (or a cycle) has no runtime shader yet: not found.
    if (fallback == nullptr)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(), m_FallbackName.c_str());
        return;
    }
    // Appended after the shader's own, so they are picked only where none of its own fits.
    // LinkShader has to run later for them to be checked and collected too.
    for (const SubShader* sub : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(*sub));
}

void IntShader::LinkShader(ShaderDependencyList* dependencies, bool isBaked)
{
    for (const auto& dependency : m_Dependencies)
        if (FindTessalineShader(dependency.second, dependencies, isBaked) == nullptr)
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", g_LastParsedShaderName.c_str(), dependency.first.c_str(),
                           dependency.second.c_str());
    // Runs backwards so that erasing does not move entries still to be visited.
    for (int i = int(m_SubShaders.size()) - 1; i >= 0; --i)
    {
        if (m_SubShaders[i]->IsSubShaderSupported(m_DefaultProperties))
            continue;
        // Shared passes keep their programs: a pass cleans up with its last reference.
        delete m_SubShaders[i];
        m_SubShaders.erase(m_SubShaders.begin() + i);
    }
    for (SubShader* sub : m_SubShaders)
    {
        sub->CollectChannels(m_DefaultProperties);
        for (int p = 0; p < sub->GetValidPassCount(); ++p)
            sub->GetPass(p)->GetState().FindPropsAffectingStateBlocks(m_DefaultProperties, m_PropsAffectingStateBlocks);
    }
}

void IntShader::CreateStateBlocksForKey(uint32_t key, const PropertySheet* props)
{
    // Covers the passes of every subshader, not only the active one, so the blocks do not depend
    // on the current LOD choice.
    for (SubShader* sub : m_SubShaders)
        for (int p = 0; p < sub->GetValidPassCount(); ++p)
            sub->GetPass(p)->GetState().BuildDeviceStates(key, props);
}

void IntShader::MainThreadCleanup()
{
    for (SubShader* sub : m_SubShaders)
        sub->MainThreadCleanup();
}
}
