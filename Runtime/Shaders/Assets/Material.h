#pragma once
// A material binds a shader to property values and keywords. It keeps two
// views of its values: the saved sheet (what is stored, independent of the
// shader) and a runtime sheet built lazily from the shader's defaults with
// the saved values applied (what passes read). Setters change the runtime
// sheet, and the saved sheet only where it already has the name. Three hashes
// of the values the shadow passes and the fixed render states read are kept
// current. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Assets/MaterialPassCache.h"
#include "Runtime/Shaders/Assets/TovixPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>
#include <string>
#include <vector>

class ChannelAssigns;
class Shader;

namespace Tessaline
{
class Pass;
class PropertySheet;
}

namespace Tovix
{
class Texture;

class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kTransferVersion = 3 };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Saved colours with a NaN or infinite channel and NaN floats are dropped
    // (the shader's defaults take their place); a non-finite texture scale or
    // offset becomes (1, 1) or (0, 0).
    void CheckConsistency() override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    void SetFloat(Tessaline::FastPropertyName name, float value);
    void SetColor(Tessaline::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Tessaline::FastPropertyName name, int component, float value);
    void SetTexture(Tessaline::FastPropertyName name, Texture* texture);
    void SetTextureOffset(Tessaline::FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(Tessaline::FastPropertyName name, const Vector2f& scale);
    void SetTextureScaleAndOffsetIndexed(Tessaline::FastPropertyName name, int index, float value);
    void SetMatrix(Tessaline::FastPropertyName name, const Matrix4x4f& matrix);
    void SetComputeBuffer(Tessaline::FastPropertyName name, ComputeBufferID buffer);

    float GetFloat(Tessaline::FastPropertyName name);
    ColorRGBAf GetColor(Tessaline::FastPropertyName name);
    Matrix4x4f GetMatrix(Tessaline::FastPropertyName name);
    Texture* GetTexture(Tessaline::FastPropertyName name) const;
    Vector2f GetTextureOffset(Tessaline::FastPropertyName name);
    Vector2f GetTextureScale(Tessaline::FastPropertyName name);
    bool HasProperty(Tessaline::FastPropertyName name);
    void ApplyMaterialPropertyDrawers() {}
    bool ShaderHasErrors() const { return false; }

    // Null keeps the material's properties and only clears the reference.
    void SetShader(Shader* shader);
    // The resolved shader, else the error shader.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    int GetPassCount() const;
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    // Above kMaxRenderQueue the queue is kept at it.
    void SetCustomRenderQueue(int queue);
    std::string GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const;

    void SetShaderKeywords(const std::vector<std::string>& names);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    void BuildShaderKeywordSet();
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }

    void CopyPropertiesFromMaterial(Material& other);
    void ClearProperties();
    void BuildProperties();
    // The runtime sheet, built first when missing.
    const Tessaline::PropertySheet& GetProperties();
    bool HasRuntimeProperties() const { return m_Properties != nullptr; }
    // Null until built.
    Tessaline::PropertySheet* GetRuntimePropertiesIfBuilt() { return m_Properties; }
    TovixPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TovixPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    void UpdateHashes();
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    uint32_t GetStateKeyHash() const { return m_StateKeyHash; }

    // One pass of the material's (or another) shader with the material's
    // values and keywords united into the global keywords. Null when the
    // shader has nothing to draw with. The material's own passes are
    // recorded once where the device can, and replayed while the keywords,
    // fog mode and values they read stay the same.
    const ChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0, bool allowRecording = true);
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex);
    // Drops every recorded pass; the cache keeps its shape.
    void InvalidateDisplayLists();
    const std::vector<CachedSubShader>& GetCachedSubShaders() const { return m_CachedSubShaders; }
    bool GetDisplayListsDirty() const { return m_DisplayListsDirty; }

    int GetOwner() const { return m_Owner; }

    static Material* CreateMaterial(Shader& shader, int hideFlags);
    // Null when the text yields no shader object.
    static Material* CreateMaterial(const std::string& shaderText, int hideFlags);
    static Material* CreateMaterial(const Material& material, int hideFlags);
    // A copy owned by the object; the material itself when it already is one.
    static Material* GetInstantiatedMaterial(Material* material, const Object* owner);
    static Material* GetDefault();
    static Material* GetDefaultDiffuseMaterial();

private:
    void EnsureProperties();
    void ReleaseProperties();
    void PropertyChanged(Tessaline::FastPropertyName name);
    void UpdateHashesOnPropertyChange(Tessaline::FastPropertyName name);
    void AdoptPropertiesCopy(const Tessaline::PropertySheet& source);
    void AddDefaultShaderPropertiesToSavedProperties();
    // Cached only for the material's own shader.
    const ChannelAssigns* ApplyShadowPass(Shader* shader, bool caster, bool cached, int subShaderIndex);
    CachedSubShader& GetCachedSubShader(int subShaderIndex);

    PPtr<Shader> m_Shader;
    Tessaline::PropertySheet* m_Properties;
    bool m_DisplayListsDirty;
    int m_CustomRenderQueue;
    int m_Owner;
    TovixPropertySheet m_SavedProperties;
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash;
    uint32_t m_ShadowCasterHash;
    uint32_t m_StateKeyHash;
    std::vector<CachedSubShader> m_CachedSubShaders;
};

// The procedural materials' own copy for renderer instances; installed by
// their class registration, null before.
typedef Material* (*ProceduralMaterialCloneFunc)(const Material& source);
void SetProceduralMaterialCloneFunc(ProceduralMaterialCloneFunc func);
} // namespace Tovix

template<class TransferFunction>
void Tovix::Material::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kTransferVersion);
    if constexpr (TransferFunction::IsWriting())
        AddDefaultShaderPropertiesToSavedProperties();
    Super::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
