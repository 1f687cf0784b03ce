#pragma once
// One alternative implementation of a shader: its passes, tags, level of
// detail and what is derived from the passes after loading.

#include "External/tessaline/Library/ParserShader.h"

#include <vector>

namespace Tessaline
{
class Pass;
class PropertySheet;

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();

    // A copy for a fallback: the passes are shared.
    static SubShader* CreateFromSubShader(const SubShader& source);

    // Takes over the caller's reference.
    void AddPass(Pass* pass);
    void InsertDefaultPass(Pass* pass);
    void FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const;
    void CollectChannels(const PropertySheet* props);
    // May remove passes; unsupported shadow passes move behind the count.
    bool IsSubShaderSupported(const PropertySheet* props);
    void PostLoad();
    void MainThreadCleanup();

    int GetTotalPassCount() const { return int(m_Passes.size()); }
    // The passes rendering walks.
    int GetValidPassCount() const { return m_PassCount; }
    Pass* GetPass(int i) const { return m_Passes[i]; }
    ParserTagMap& GetTags() { return m_Tags; }
    const ParserTagMap& GetTags() const { return m_Tags; }
    int GetTag(int tagId) const;
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    std::vector<int>& GetReferencedPropertyIds() { return m_ReferencedIds; }
    int GetRenderPathMask() const { return m_RenderPathMask; }
    int GetRenderQueue() const { return m_RenderQueue; }
    int GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    bool HasForwardAddPass() const { return m_HasForwardAddPass; }
    bool GetFullForwardShadows() const { return m_FullForwardShadows; }
    bool GetOnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft; }
    bool GetCastsShadows() const { return m_CastsShadows; }
    int GetUsedChannels() const { return m_UsedChannels; }

private:
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;
    int FindLightModePass(int passType) const;

    std::vector<Pass*> m_Passes;
    int m_PassCount = 0;
    ParserTagMap m_Tags;
    int m_UsedChannels = 0;
    std::vector<int> m_ReferencedIds;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAddPass = false;
    bool m_FullForwardShadows = false;
    bool m_OnlyShadowPassesLeft = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    int m_RenderQueue = -1;
};
}
