/*
 * Works out a pass's light mode and options, checks that the device can run it, decides which mesh
 * channels feed it and puts its state on the device. IsPassSupported also creates the texture
 * combiners that ApplyPass hands over, so it comes before a draw that runs without a fragment
 * program. CollectPassChannels completes m_Channels, which ApplyPass returns when no vertex
 * program supplies channels of its own. ComputePassValuesHash condenses the pass, its keywords and
 * its parameter values into one number.
 */
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/MurmurHash/MurmurHash2.h"
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Runtime/GrabPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace Tessaline
{
extern std::string g_LastParsedShaderName;

// The order must match ShaderPassType, because FindLightModeType returns the index found here as
// the enum value: VERTEXLM sits at index 2, which is kPassVertexLM.
const char* const kPassLightModeTypeNames[kPassLightModeCount] = {"ALWAYS",      "VERTEX",       "VERTEXLM",       "VERTEXLMRGBM",
                                                                  "FORWARDBASE", "FORWARDADD",   "PREPASSBASE",    "PREPASSFINAL",
                                                                  "SHADOWCASTER", "SHADOWCOLLECTOR"};

namespace
{
int TagId(const char* name)
{
    return GetShaderTagID(name);
}
}

int FindLightModeType(int tagValueId)
{
    if (tagValueId == -1)
        return -1;
    const std::string text = GetShaderTagName(tagValueId);
    // Whole names are compared without regard to case, so "ForwardBase" gives 4 and "Vertex" gives
    // 1 without being mistaken for VERTEXLM.
    for (int i = 0; i < kPassLightModeCount; ++i)
        if (strcasecmp(text.c_str(), kPassLightModeTypeNames[i]) == 0)
            return i;
    return -1;
}

Pass::Pass(PassType type)
    : m_UsedVertexComponents(0), m_Type(type), m_RefCount(1), m_PassOptions(0), m_GrabTextureName(-1)
{
}

Pass::~Pass()
{
    MainThreadCleanup();
}

void Pass::Release()
{
    // The count starts at 1 for the creator and the destructor is private, so holders give a pass
    // back here instead of deleting it.
    if (--m_RefCount == 0)
        delete this;
}

void Pass::MainThreadCleanup()
{
    m_State.MainThreadCleanup();
    if (m_TextureCombiners.IsValid())
        GetGfxDevice().DeleteTextureCombiners(m_TextureCombiners);
}

int Pass::GetTag(int tagId) const
{
    auto it = m_Tags.find(tagId);
    return it == m_Tags.end() ? -1 : it->second;
}

ShaderPassType Pass::SetupPassOptions()
{
    const int lightModeTag = TagId("LIGHTMODE");
    const int requireOptionsTag = TagId("REQUIREOPTIONS");
    // Without a LIGHTMODE tag the lighting flag decides, so the state must be filled in before
    // this runs. An unknown tag value logs an error and falls back to kPassAlways, even with
    // lighting on.
    int lightMode = m_State.lighting ? kPassVertex : kPassAlways;
    const int value = GetTag(lightModeTag);
    if (value != -1)
    {
        lightMode = FindLightModeType(value);
        if (lightMode == -1)
        {
            ErrorString(("Invalid lightMode: " + GetShaderTagName(value)).c_str());
            lightMode = kPassAlways;
        }
    }
    bool softVegetation = false;
    const int options = GetTag(requireOptionsTag);
    if (options != -1)
    {
        std::string text = GetShaderTagName(options);
        // Upper case on both sides makes the search ignore case. It looks for a substring, so the
        // option may stand among others in the same tag.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        softVegetation = text.find("SOFTVEGETATION") != std::string::npos;
    }
    // The light mode takes the bits from 16 up and soft vegetation takes bit 0: a ForwardBase pass
    // with it gives (4 << 16) + 1 = 262145.
    m_PassOptions = (lightMode << 16) + (softVegetation ? 1 : 0);
    return ShaderPassType(lightMode);
}

bool Pass::IsPassSupported(const PropertySheet* props)
{
    if (m_Type == kPassUse)
        return false;
    if (m_Type == kPassGrab)
        return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotRT > 0 && gGraphicsCaps.hasGrabPass;
    // Only a pass lacking both programs needs fixed-function support; having either one is enough
    // to get past this test.
    if (!m_State.HasVertexProgram() && !m_State.HasFragmentProgram() && !gGraphicsCaps.hasFixedFunction)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                       g_LastParsedShaderName.c_str(), m_Name.c_str());
        return false;
    }
    if (!m_State.IsShaderStateSupported())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' shader state not supported\n", g_LastParsedShaderName.c_str(), m_Name.c_str());
        return false;
    }
    // Combiners are created once and kept, so a repeated call answers from the handle and does not
    // look at props again.
    if (m_TextureCombiners.IsValid())
        return true;
    const bool vertexColorOrLighting = m_State.lighting || m_State.HasVertexProgram() ||
                                       (m_Channels.GetTargetMap() & (1u << kVertexCompColor)) != 0 || m_State.colorMaterial != 0;
    m_TextureCombiners = GetGfxDevice().CreateTextureCombiners(int(m_TextureBindings.size()), m_TextureBindings.data(), props,
                                                               vertexColorOrLighting, m_State.separateSpecular);
    if (m_TextureCombiners.IsValid())
        return true;
    printf_console("WARNING: Shader ");
    printf_console("Unsupported: '%s' - Invalid texture combiner\n", g_LastParsedShaderName.c_str());
    return false;
}

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* props, Shader* shader)
{
    if (m_Type == kPassUse)
        return nullptr;
    if (m_Type == kPassGrab)
    {
        ApplyGrabPass(m_GrabTextureName);
        return nullptr;
    }
    const ChannelAssigns* programChannels = m_State.ApplyShaderState(stateKey, props, shader);
    GfxDevice& device = GetGfxDevice();
    // This has to follow ApplyShaderState, which sets the programs for the draw. Combiners do the
    // texturing only when no fragment program is active.
    if (!device.IsShaderActive(kShaderFragment))
        device.SetTextureCombiners(m_TextureCombiners, props);
    return programChannels ? programChannels : &m_Channels;
}

void Pass::BuildDefaultChannels(const PropertySheet* props)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != 0)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    // Stages read the mesh's first coordinate set, except that sphere and cube modes need normals
    // and object mode gets by with the position bound above. The limit keeps kVertexCompTexCoord0
    // + i to eight targets.
    for (size_t i = 0; i < m_TextureBindings.size() && i < 8; ++i)
    {
        FastPropertyName name;
        name.index = m_TextureBindings[i].textureName;
        TextureDimension dim;
        TexGenMode texGen;
        shaderprops::GetTexEnvInfo(props, name, dim, texGen);
        if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        else if (texGen != kTexGenObject)
            m_Channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + i));
    }
    if (m_State.HasFragmentProgram() && !m_State.HasVertexProgram())
        m_State.GetProgram(kShaderFragment)->CollectFragmentChannels(m_Channels, props);
}

int Pass::CollectPassChannels(const PropertySheet* props)
{
    if (!m_Channels.IsEmpty())
    {
        if (m_State.HasVertexProgram())
            m_Channels.Unbind(kVertexCompTexCoord);
        else
        {
            // The shared coordinate target is spread over the stages that do not generate
            // coordinates: with three bindings and a generating second one, targets 0 and 2 get
            // the source. A stage without a texture entry in props gets none. The shared target is
            // then removed, so a second call finds nothing left to spread.
            const ShaderChannel all = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
            if (all != kShaderChannelNone)
            {
                for (size_t i = 0; i < m_TextureBindings.size() && i < 8; ++i)
                {
                    FastPropertyName name;
                    name.index = m_TextureBindings[i].textureName;
                    const TexEnv* texEnv = props ? props->GetTexEnv(name) : nullptr;
                    if (texEnv != nullptr && texEnv->GetTexGen() == kTexGenDisabled)
                        m_Channels.Bind(all, VertexComponent(kVertexCompTexCoord0 + i));
                }
                m_Channels.Unbind(kVertexCompTexCoord);
                m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
            }
        }
    }
    else
        BuildDefaultChannels(props);
    return m_UsedVertexComponents | int(m_Channels.GetSourceMap());
}

uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* props, Shader*)
{
    // Runs for every pass set, so the buffer is kept off the heap: on the
    // stack when small, else on the thread's temporary allocator.
    constexpr size_t kStackBufferBytes = 1984;
    // The pass address and keyword mask lead the buffer, so two passes with equal values still
    // hash apart, collisions aside. With 8-byte pointers the header is 16 bytes; value blocks of
    // 64 and 32 bytes then start at 16 and 80, for a size of 112. Because of the address the hash
    // means something within one run only.
    const size_t header = sizeof(Pass*) + sizeof(uint64_t);
    SubProgram* subs[kShaderTypeCount] = {};
    size_t size = header;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        Program* program = m_State.GetProgram(ShaderType(type));
        subs[type] = program ? program->GetMatchingSubProgram(g_ShaderKeywords) : nullptr;
        if (subs[type] != nullptr)
            size += size_t(subs[type]->GetParams(kFogDisabled).GetValuesSize());
    }
    alignas(16) uint8_t onStack[kStackBufferBytes];
    uint8_t* buffer = size <= kStackBufferBytes ? onStack : static_cast<uint8_t*>(TOVIX_MALLOC(kMemTempAlloc, size));
    std::memset(buffer, 0, size); // bytes a value block leaves unwritten must not change the hash
    const Pass* self = this;
    std::memcpy(buffer, &self, sizeof(self));
    const uint64_t mask = keywords.GetMask();
    std::memcpy(buffer + sizeof(self), &mask, sizeof(mask));
    size_t at = header;
    // The sub-programs found while sizing are used again here, so the blocks written match the
    // sizes that were added up.
    for (SubProgram* sub : subs)
    {
        if (sub == nullptr)
            continue;
        GpuProgramParameters& params = sub->GetParams(kFogDisabled);
        params.PrepareValues(props, buffer + at);
        at += size_t(params.GetValuesSize());
    }
    const uint32_t hash = MurmurHash2A(buffer, int(size), 0x9747B28C);
    if (buffer != onStack)
        TOVIX_FREE(kMemTempAlloc, buffer);
    return hash;
}
}
