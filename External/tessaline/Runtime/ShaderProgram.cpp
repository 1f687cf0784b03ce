/*
 * Holds the compiled variants of a shader stage and picks one for the keywords in force. A
 * SubProgram gets its GPU program from the device and owns its parameter objects. A Program takes
 * over sub-programs through AddSubProgram and hands them to the device for destruction when its
 * last reference goes. Lookups score the variants and cache the answer, so sub-programs are added
 * before the first lookup. Channel and shadow queries go over all stored variants, since any of
 * them may be picked later.
 */
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <bit>

namespace Tessaline
{
SubProgram::SubProgram(const std::string& text, ShaderErrors& errors) : m_Params{}, m_GpuProgram(nullptr)
{
    CreateGpuProgramOutput output;
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(text, output);
    // This allocates the parameter objects, so it has to come before slot 0 is filled. The null
    // slots from the initializer list let its DeleteParams call run on a new object.
    SetPerFogModeParamsEnabled(output.perFogModeParamsEnabled);
    if (output.params != nullptr)
        *m_Params[0] = *output.params;
    if (output.channelAssigns != nullptr)
        m_Channels = *output.channelAssigns;
    if (output.shaderErrors != nullptr)
    {
        errors.clear();
        for (const ShaderErrors::ShaderError& e : *output.shaderErrors)
            errors.AddShaderError(e);
    }
}

SubProgram::~SubProgram()
{
    GetGfxDevice().DestroyGpuProgram(m_GpuProgram);
    DeleteParams();
}

void SubProgram::DeleteParams()
{
    // Later slots may point to the same object as slot 0. Skipping those and deleting slot 0 last
    // frees each object once; deleting a null slot does nothing.
    for (int i = 1; i < kFogModeCount; ++i)
        if (m_Params[i] != m_Params[0])
            delete m_Params[i];
    delete m_Params[0];
    for (GpuProgramParameters*& p : m_Params)
        p = nullptr;
}

void SubProgram::SetPerFogModeParamsEnabled(bool perFogMode)
{
    DeleteParams();
    m_Params[0] = new GpuProgramParameters();
    for (int i = 1; i < kFogModeCount; ++i)
        m_Params[i] = perFogMode ? new GpuProgramParameters() : m_Params[0];
}

namespace
{
void BindTexGenChannels(ChannelAssigns& channels, const GpuProgramParameters& params, const PropertySheet* props)
{
    const GpuProgramParameters::TextureParameterList& textures = params.GetTextureParams();
    for (size_t j = 0; j < textures.size(); ++j)
    {
        TextureDimension dim;
        TexGenMode texGen;
        GetTexEnvInfoFromName(textures[j].m_Name, dim, texGen, props);
        // The position in the list picks the target: the texture at position 2 feeds coordinate
        // target 2. From position 8 on, only normals can still be bound.
        if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
            channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        else if (texGen != kTexGenObject && j < 8)
            channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + j));
    }
}
}

void SubProgram::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const
{
    BindTexGenChannels(channels, *m_Params[0], props);
}

Program::Program(int expectedCount, ShaderType type)
    : m_RefCount(1), m_GpuProgramID(-1), m_Type(type), m_HadSubPrograms(false), m_HasUnsupportedSubProgram(false), m_FullForwardShadows(false)
{
    m_SubPrograms.reserve(expectedCount);
    m_Keywords.reserve(expectedCount);
}

Program::~Program()
{
    GfxDevice& device = GetGfxDevice();
    for (SubProgram* sub : m_SubPrograms)
        device.DestroySubProgram(sub);
}

void Program::Release()
{
    // fetch_sub returns the count before the decrease, so 1 means this was the last reference. The
    // acquire-release order makes the other holders' writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void Program::AddSubProgram(SubProgram* subProgram, const ShaderKeywordSet& keywords)
{
    if (subProgram == nullptr)
        return;
    m_HadSubPrograms = true;
    const GpuProgram* gpu = subProgram->GetGpuProgram();
    // One variant the device cannot run marks the whole program, and good ones added later do not
    // clear the flag.
    if ((gpu == nullptr || !gpu->IsSupported()) && GetGfxDevice().GetRenderer() != kGfxRendererNull)
    {
        m_HasUnsupportedSubProgram = true;
        // The device may hold state of it and owns the context its objects live in.
        GetGfxDevice().DestroySubProgram(subProgram);
        return;
    }
    // Both lists grow together, because index i in one belongs to index i in the other.
    m_SubPrograms.push_back(subProgram);
    m_Keywords.push_back(keywords);
}

bool Program::IsSupported() const
{
    return (m_HadSubPrograms || m_GpuProgramID != -1) && !m_HasUnsupportedSubProgram;
}

SubProgram* Program::FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const
{
    const uint64_t w = wanted.GetMask();
    SubProgram* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        const uint64_t k = m_Keywords[i].GetMask();
        // Each wanted keyword the variant has adds 1, and each one it has beyond those costs 16.
        // For wanted {A, B}, variant {A} scores 1, {A, B} scores 2 and {A, B, C} scores 2 - 16 =
        // -14. An exact match beats every other set, and on a tie the variant added first stays.
        const int score = std::popcount(w & k) - 16 * std::popcount(k & ~w);
        if (best == nullptr || score > bestScore)
        {
            best = m_SubPrograms[i];
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& wanted)
{
    if (m_GpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    auto it = m_MatchCache.find(wanted);
    if (it != m_MatchCache.end())
        return it->second;
    SubProgram* result = FindBestMatchingSubProgram(wanted);
    // A null result is cached too; it arises when the program has an id but no sub-programs.
    m_MatchCache.emplace(wanted, result);
    return result;
}

void Program::ComputeSupportsShadows()
{
    const ShaderKeyword depth = keywords::Create("SHADOWS_DEPTH");
    const ShaderKeyword cube = keywords::Create("SHADOWS_CUBE");
    const ShaderKeyword screen = keywords::Create("SHADOWS_SCREEN");
    m_FullForwardShadows = false;
    for (const ShaderKeywordSet& set : m_Keywords)
        if (set.IsEnabled(depth) || set.IsEnabled(cube) || set.IsEnabled(screen))
            m_FullForwardShadows = true;
}

int Program::ComputeMeshComponentsAndShadows()
{
    ComputeSupportsShadows();
    int mask = 0;
    for (SubProgram* sub : m_SubPrograms)
        mask |= int(sub->GetChannels().GetSourceMap());
    return mask;
}

void Program::CollectFragmentChannels(ChannelAssigns& channels, const PropertySheet* props) const
{
    for (SubProgram* sub : m_SubPrograms)
        sub->CollectFragmentChannels(channels, props);
}
}
