#pragma once
// The shader asset: shader description text and the runtime shader it parses
// into. A shader whose text does not parse, or that has nothing this device
// can run, shares the runtime shader of the built-in error shader (and
// answers IsSupported false). After a device loss every runtime shader is
// dropped and parsed again on re-creation.
//
// A shader is in one of three states: parsed (its own runtime shader),
// falling back (the error shader's, which only UnloadDefaultTessalineShader
// and CleanupShaders free) or dropped (none; m_NeedsParsing set). Without the
// error shader a fallback shader has no runtime shader at all, and then draws
// nothing. Main thread only, except AwakeFromLoadThreaded.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TextAsset.h"

#include <string>
#include <vector>

class ChannelAssigns;
class Shader;

namespace Tessaline
{
class IntShader;
class Pass;
class PropertySheet;
}

// The shaders a shader's text refers to (fallback, used passes, dependencies),
// in the order the parser met them.
struct ShaderDependencyList
{
    std::vector<PPtr<Shader>> shaders;
};

class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    const char* GetName() const override { return m_ShaderName.c_str(); }
    bool SetScript(const std::string& text) override;
    const std::string& GetScriptClassName() const override { return m_ShaderName; }

    void Parse(const char* text, size_t length);
    void PostLoad();
    Tessaline::PropertySheet* MakeProperties() const;
    // Null when the shader has no runtime shader (nothing is drawn).
    const ChannelAssigns* SetPass(int subShaderIndex, int passIndex, unsigned stateKey, const Tessaline::PropertySheet* props);
    bool CanPassBeRecorded(int subShaderIndex, int passIndex) const;
    static bool CanPassBeRecorded(const Tessaline::Pass* pass);
    Tessaline::Pass* GetShadowCasterPassToUse(int subShaderIndex) const;
    Tessaline::Pass* GetShadowCollectorPassToUse(int subShaderIndex) const;
    int GetActiveSubShaderIndex() const;
    // 0 without a runtime shader.
    int GetPassCount() const;
    bool IsSupported() const;
    int GetSubShaderWithTagValue(int tagId, int valueId) const;
    bool IsDependentOn(PPtr<Shader> shader) const;
    Shader* GetDependency(const std::string& name);
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const;

    Tessaline::IntShader* GetTessalineShader() const { return m_TessalineShader; }
    Tessaline::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Tessaline::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    const std::string& GetShaderName() const { return m_ShaderName; }
    ShaderDependencyList& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetNeedsParsing() const { return m_NeedsParsing; }

    static Shader* GetDefault();
    // Makes a parsed shader the error shader where the built-in resources do
    // not carry one (tools, tests); null forgets it.
    static void UseAsDefault(Shader* shader);
    static void LoadDefaultShaders();
    static Shader* GetScreenClearShader();
    static Tessaline::IntShader* GetDefaultTessalineShader();
    static void UnloadDefaultTessalineShader();
    static void LoadDefaultTessalineShader();
    static void DeleteAllShaders(std::vector<int>& shaders);
    static void RecreateAllShaders(const std::vector<int>& shaders);
    static void ReloadAllShaders();
    static void InvalidateAllDisplayLists();
    static void SetGLobalMaximumShaderLOD(int lod);
    static int GetGlobalMaximumShaderLOD();
    static void MarkShaderHasErrors(Shader* shader);
    static void HandleShadersWithErrors();

private:
    bool IsDependentOn(PPtr<Shader> shader, std::vector<int>& visiting) const;
    void DropRuntimeShader();
    void ClearShadowPasses();

    Tessaline::IntShader* m_TessalineShader;
    Tessaline::Pass* m_ShadowCasterPass;
    Tessaline::Pass* m_ShadowCollectorPass;
    std::string m_ShaderName;
    ShaderDependencyList m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
};

// Frees the error shader's runtime shader and shuts the shader library down.
void CleanupShaders();
// Installs what the runtime shaders need of this layer (name look-up, the
// error shader, program failures). Called by the class registration.
void InstallShaderAssetHooks();

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies.shaders, "m_Dependencies");
    if constexpr (TransferFunction::IsWriting())
    {
        // Shaders written by the player are always baked.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}
