#pragma once
// The runtime form of one parsed shader: its sub-shaders (best first), the
// default property values, fallback and dependency names, and what is chosen
// after loading: the active sub-shader under the level-of-detail limit, the
// sub-shader of each rendering path, the render queue and the projector flag.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;
class ShaderErrors;
struct ShaderDependencyList;

namespace Tessaline
{
class PropertySheet;
class SubShader;
struct ParserShader;

enum
{
    kRenderPathCount = 4 // vertex-lit, vertex-lit lightmapped, forward, deferred lighting
};

class IntShader
{
public:
    IntShader();
    ~IntShader();

    static IntShader* CreateFromParsedShader(const ParserShader& parsed, ShaderDependencyList* dependencies, bool isBaked,
                                             ShaderErrors& errors, Shader* owner);

    // The value id, or -1; activeOnly: the active sub-shader's tag, else the
    // first sub-shader that has it.
    int GetTag(int tagId, bool activeOnly) const;
    int GetRenderQueue(int subShaderIndex) const;
    const std::string* GetDependency(const std::string& name) const;
    PropertySheet* MakeProperties() const;
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const { return m_MaximumLOD; }
    void PostLoad();
    void ResolveFallback(ShaderDependencyList* dependencies, bool isBaked);
    void LinkShader(ShaderDependencyList* dependencies, bool isBaked);
    void CreateStateBlocksForKey(uint32_t key, const PropertySheet* props);
    void MainThreadCleanup();

    int GetSubShaderCount() const { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
    void AddSubShader(SubShader* sub) { m_SubShaders.push_back(sub); }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    const SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetRenderPathSubShader(int path) const { return m_RenderPathSubShaders[path]; }
    int GetDefaultRenderQueue() const { return m_DefaultRenderQueue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    const std::vector<int>& GetPropsAffectingStateBlocks() const { return m_PropsAffectingStateBlocks; }
    const PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes over one reference.
    void SetDefaultProperties(PropertySheet* props);
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    void SetCustomEditorName(const std::string& name) { m_CustomEditorName = name; }
    std::vector<std::pair<std::string, std::string>>& GetDependencies() { return m_Dependencies; }

private:
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    std::vector<SubShader*> m_SubShaders;
    int m_RenderPathSubShaders[kRenderPathCount];
    int m_ActiveSubShader;
    int m_DefaultRenderQueue;
    int m_MaximumLOD;
    bool m_IgnoreProjector;
    std::vector<int> m_PropsAffectingStateBlocks;
    PropertySheet* m_DefaultProperties;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
};
}
