#pragma once
// One rendering step of a sub-shader. A normal pass carries its render
// state, programs and fixed-function texture stages; a grab pass copies the
// camera's picture so far into a global texture; a use pass only stands for
// passes of another shader while building and never renders. Passes are
// shared between sub-shaders and counted (main thread only).

#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Runtime/ShaderState.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>
#include <vector>

class Shader;
class ShaderKeywordSet;

namespace Tessaline
{
class PropertySheet;

enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex,
    kPassVertexLM,
    kPassVertexLMRGBM,
    kPassForwardBase,
    kPassForwardAdd,
    kPassPrePassBase,
    kPassPrePassFinal,
    kPassShadowCaster,
    kPassShadowCollector,
    kPassLightModeCount
};

extern const char* const kPassLightModeTypeNames[kPassLightModeCount];

// The ShaderPassType a LightMode tag value names, or -1.
int FindLightModeType(int tagValueId);

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassUse = 1,
        kPassGrab = 2
    };

    explicit Pass(PassType type);

    Pass* Retain()
    {
        ++m_RefCount;
        return this;
    }
    void Release();
    void MainThreadCleanup();

    bool IsPassSupported(const PropertySheet* props);
    ShaderPassType SetupPassOptions();
    // The channels to feed the draw, or null (use and grab passes).
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const PropertySheet* props, Shader* shader);
    int CollectPassChannels(const PropertySheet* props);
    void BuildDefaultChannels(const PropertySheet* props);
    uint32_t ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* props, Shader* shader);
    // Forgets the frame's grab textures without giving them back (the
    // temporary pool was emptied). In GrabPass.cpp.
    static void DidClearAllTempRenderTextures();

    PassType GetType() const { return m_Type; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    ParserTagMap& GetTags() { return m_Tags; }
    const ParserTagMap& GetTags() const { return m_Tags; }
    // -1 when the pass has no such tag.
    int GetTag(int tagId) const;
    int GetPassOptions() const { return m_PassOptions; }
    void AddUsedVertexComponents(int mask) { m_UsedVertexComponents |= mask; }
    int GetUsedVertexComponents() const { return m_UsedVertexComponents; }
    std::vector<TextureBinding>& GetTextureBindings() { return m_TextureBindings; }
    PropertyNamesSet& GetPropertyNames() { return m_PropertyNames; }
    void SetGrabTextureName(int name) { m_GrabTextureName = name; }
    int GetGrabTextureName() const { return m_GrabTextureName; }
    int GetRefCount() const { return m_RefCount; }

private:
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    ShaderState m_State;
    ChannelAssigns m_Channels;
    int m_UsedVertexComponents;
    std::string m_Name;
    PassType m_Type;
    std::vector<TextureBinding> m_TextureBindings;
    TextureCombinersHandle m_TextureCombiners;
    int m_RefCount;
    int m_PassOptions;
    ParserTagMap m_Tags;
    int m_GrabTextureName;
    PropertyNamesSet m_PropertyNames;
};
}
