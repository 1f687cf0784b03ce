/*
 * Keeps a material's values twice: m_SavedProperties is the serialized set, and m_Properties is
 * the sheet for the current shader that drawing reads, built on first use. Setters write to both,
 * mark the recorded passes dirty and refresh the hashes that depend on the value. Applying a pass
 * unites the material's keywords into the global set, drops dirty recordings, then replays a
 * matching one or evaluates the pass and records it where allowed. Loading or changing the shader
 * throws the sheet away and builds it again from the saved values.
 */
#include "Runtime/Shaders/Assets/Material.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderState.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tovix
{
namespace
{
const int kHideAndDontSave = 13;
const ProfilerInformation gSetShadowCasterPass("Shader.SetShadowCasterPass", kProfilerRender);
const ProfilerInformation gSetShadowCollectorPass("Shader.SetShadowCollectorPass", kProfilerRender);

// A raw pointer, which the destructor clears when this material dies. The diffuse default below is
// kept by instance ID instead, so a destroyed one is noticed by the lookup.
Material* s_DefaultMaterial = nullptr;
int s_DefaultDiffuseMaterial = 0;
// While this is null, or when it returns null, GetInstantiatedMaterial makes a plain material
// instead.
ProceduralMaterialCloneFunc s_ProceduralClone = nullptr;
const int kProceduralMaterialClassID = 185;

// The material's keywords united into the global set for one application.
class ScopedMaterialKeywords
{
public:
    explicit ScopedMaterialKeywords(const ShaderKeywordSet& keywords) : m_Saved(g_ShaderKeywords) { g_ShaderKeywords |= keywords; }
    // Restores the whole saved set instead of removing the material's keywords: with A on globally
    // and a material that has A and B, removal would also turn off the global A.
    ~ScopedMaterialKeywords() { g_ShaderKeywords = m_Saved; }
    ScopedMaterialKeywords(const ScopedMaterialKeywords&) = delete;
    ScopedMaterialKeywords& operator=(const ScopedMaterialKeywords&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

// True only for names the sheet tags as colors, and only in linear color space. Other vectors go
// through unchanged.
bool ConvertsColor(const Tessaline::PropertySheet& sheet, Tessaline::FastPropertyName name)
{
    return GetActiveColorSpace() == kLinearColorSpace && sheet.GetColorTag(name);
}

// The result has no shader of its own, so the sheet built here belongs to the default shader. A
// caller that assigns m_Shader afterwards must rebuild or replace that sheet.
Material* CreateMaterialFromCode()
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    ObjectAllocationRootScope root(material);
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

// The list must be in ascending order, or the binary search can miss an ID that is there.
bool Contains(const std::vector<int>& sorted, int id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}
} // namespace

void SetProceduralMaterialCloneFunc(ProceduralMaterialCloneFunc func)
{
    s_ProceduralClone = func;
}

// A null sheet means "not built yet", and a queue of -1 means "use the shader's queue".
Material::Material(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Properties(nullptr), m_DisplayListsDirty(false), m_CustomRenderQueue(-1), m_Owner(0),
      m_ShadowCollectorHash(0), m_ShadowCasterHash(0), m_StateKeyHash(0)
{
}

Material::~Material()
{
    ReleaseProperties();
    InvalidateDisplayLists();
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
}

void Material::ReleaseProperties()
{
    if (m_Properties != nullptr)
    {
        // The sheet points at this material and its m_DisplayListsDirty flag, so both links are
        // cut before the reference is given up.
        m_Properties->SetOwner(nullptr, nullptr);
        m_Properties->Release();
    }
    m_Properties = nullptr;
}

// Can leave m_Properties null, when the shader has no Tessaline shader behind it. That is why
// callers test the pointer again afterwards.
void Material::EnsureProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
}

const Tessaline::PropertySheet& Material::GetProperties()
{
    EnsureProperties();
    // Returned when no sheet can be built, so callers get a reference in any case. A reference to
    // a real sheet ends with the next release or rebuild.
    static const Tessaline::PropertySheet empty;
    return m_Properties ? *m_Properties : empty;
}

void Material::BuildProperties()
{
    // Released before the shader is looked at, so without a usable shader the material is left
    // with no sheet, not with one for an earlier shader.
    ReleaseProperties();
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetTessalineShader() == nullptr)
        return;
    m_Properties = shader->MakeProperties();
    m_Properties->SetOwner(this, &m_DisplayListsDirty);
    // Gives the saved set an entry for the shader's properties. The setters update saved entries
    // but do not add them, so a property without one here would not be saved later.
    if (const Tessaline::PropertySheet* defaults = shader->GetTessalineShader()->GetDefaultProperties())
        m_SavedProperties.AddNewTessalineProps(*defaults);
    // Saved values go over those the shader put in the new sheet, and the hashes come last because
    // they are computed from the final values.
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    UpdateHashes();
}

// Later changes to the source do not reach this copy. The hashes are not touched, so the caller
// must update or copy them.
void Material::AdoptPropertiesCopy(const Tessaline::PropertySheet& source)
{
    ReleaseProperties();
    ObjectAllocationRootScope root(this);
    m_Properties = new Tessaline::PropertySheet(source);
    m_Properties->SetOwner(this, &m_DisplayListsDirty);
}

// Only the upper end is limited. Negative values pass and select the shader's own queue.
void Material::SetCustomRenderQueue(int queue)
{
    m_CustomRenderQueue = std::min(queue, Tessaline::kMaxRenderQueue);
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Sends the loaded value through the same upper limit as one set from code.
    SetCustomRenderQueue(m_CustomRenderQueue);
    // Needed before BuildProperties, whose hashes read the keyword set.
    BuildShaderKeywordSet();
    ReleaseProperties();
    m_DisplayListsDirty = true;
    BuildProperties();
}

void Material::CheckConsistency()
{
    Super::CheckConsistency();
    // Every pixel drawn with the material blends these: one NaN spreads to all.
    bool repaired = false;
    // An erased entry gets the shader's default back when the sheet is next built. erase returns
    // the next iterator, so only the other branch steps forward.
    for (auto it = m_SavedProperties.m_Colors.begin(); it != m_SavedProperties.m_Colors.end();)
    {
        const ColorRGBAf& c = it->second;
        if (IsFinite(c))
            ++it;
        else
        {
            it = m_SavedProperties.m_Colors.erase(it);
            repaired = true;
        }
    }
    for (auto it = m_SavedProperties.m_Floats.begin(); it != m_SavedProperties.m_Floats.end();)
    {
        // A float may stand for "none" as an infinity; NaN never means anything.
        if (!std::isnan(it->second))
            ++it;
        else
        {
            it = m_SavedProperties.m_Floats.erase(it);
            repaired = true;
        }
    }
    for (auto& entry : m_SavedProperties.m_TexEnvs)
    {
        // Repaired in place, not erased, because the entry also holds the texture. One bad
        // component resets the pair: a scale of (NaN, 4) becomes (1, 1).
        TovixPropertySheet::TovixTexEnv& env = entry.second;
        if (!std::isfinite(env.m_Scale.x) || !std::isfinite(env.m_Scale.y))
        {
            env.m_Scale = Vector2f(1.0f, 1.0f);
            repaired = true;
        }
        if (!std::isfinite(env.m_Offset.x) || !std::isfinite(env.m_Offset.y))
        {
            env.m_Offset = Vector2f(0.0f, 0.0f);
            repaired = true;
        }
    }
    if (repaired)
    {
        const std::string message = std::string("Material '") + GetName() +
                                    "' has saved properties that are not finite; they take the shader's defaults.";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    }
}

void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    m_DisplayListsDirty = true;
    m_SavedProperties.Clear();
    // GetShader falls back to the default shader, so a material without its own shader still gets
    // a sheet here.
    if (GetShader() != nullptr)
    {
        BuildShaderKeywordSet();
        BuildProperties();
    }
}

int Material::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_Properties ? m_Properties->GetMemoryUsage() : 0);
}

// ---- Properties -------------------------------------------------------------

void Material::PropertyChanged(Tessaline::FastPropertyName name)
{
    // A recorded list holds the values it was recorded with, so after a change it must not be
    // replayed. The lists themselves are freed at the next pass application.
    m_DisplayListsDirty = true;
    UpdateHashesOnPropertyChange(name);
}

void Material::SetFloat(Tessaline::FastPropertyName name, float value)
{
    EnsureProperties();
    // Only an existing saved entry is updated. A name the saved set does not know lives in the
    // sheet alone and is gone when the sheet is rebuilt.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (m_Properties)
        m_Properties->SetFloat(name, value);
    PropertyChanged(name);
}

void Material::SetColor(Tessaline::FastPropertyName name, const ColorRGBAf& color)
{
    EnsureProperties();
    auto saved = m_SavedProperties.m_Colors.find(name);
    // The saved color stays as the caller gave it. Only the copy for the sheet is converted, so
    // rebuilding from saved values does not start from a converted color.
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (m_Properties)
    {
        ColorRGBAf c = color;
        if (ConvertsColor(*m_Properties, name))
        {
            c.r = GammaToLinearSpace(c.r);
            c.g = GammaToLinearSpace(c.g);
            c.b = GammaToLinearSpace(c.b);
        }
        m_Properties->SetVector(name, c.r, c.g, c.b, c.a);
    }
    PropertyChanged(name);
}

// Alpha (component 3) is coverage: it stays unconverted, as in SetColor.
void Material::SetColorIndexed(Tessaline::FastPropertyName name, int component, float value)
{
    // Components 0 to 3 are r, g, b and a, and any other index is ignored.
    if (component < 0 || component > 3)
        return;
    EnsureProperties();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[component] = value;
    if (m_Properties)
    {
        const float converted = component < 3 && ConvertsColor(*m_Properties, name) ? GammaToLinearSpace(value) : value;
        m_Properties->SetVectorIndexed(name, component, converted);
    }
    PropertyChanged(name);
}

void Material::SetTexture(Tessaline::FastPropertyName name, Texture* texture)
{
    EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    // Reads m_Shader directly, without the default shader as a fallback: a material with no shader
    // of its own gets the saved entry updated and nothing else.
    Shader* shader = m_Shader;
    if (shader == nullptr || shader->GetTessalineShader() == nullptr || m_Properties == nullptr)
        return;
    m_Properties->SetTexture(name, texture);
    PropertyChanged(name);
}

void Material::SetTextureOffset(Tessaline::FastPropertyName name, const Vector2f& offset)
{
    EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (m_Properties)
        m_Properties->SetTextureOffset(name, offset.x, offset.y);
    PropertyChanged(name);
}

void Material::SetTextureScale(Tessaline::FastPropertyName name, const Vector2f& scale)
{
    EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (m_Properties)
        m_Properties->SetTextureScale(name, scale.x, scale.y);
    PropertyChanged(name);
}

void Material::SetTextureScaleAndOffsetIndexed(Tessaline::FastPropertyName name, int index, float value)
{
    // Indices 0 and 1 are scale x and y, 2 and 3 are offset x and y. Index 3, for example, picks
    // m_Offset since 3 is not below 2, then y since 3 is odd.
    if (index < 0 || index > 3)
        return;
    EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& part = index < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (index % 2 == 0 ? part.x : part.y) = value;
    }
    if (m_Properties)
        m_Properties->SetTextureScaleAndOffsetIndexed(name, index, value);
    PropertyChanged(name);
}

// Goes to the sheet only: matrices have no saved entry, so rebuilding the sheet loses the value.
void Material::SetMatrix(Tessaline::FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsureProperties();
    if (m_Properties)
        m_Properties->SetValueProp(name, 16, matrix.GetPtr());
    PropertyChanged(name);
}

void Material::SetComputeBuffer(Tessaline::FastPropertyName name, ComputeBufferID buffer)
{
    EnsureProperties();
    if (m_Properties)
        m_Properties->SetComputeBuffer(name, buffer);
    // Only the recordings are dropped. Unlike the other setters, this one leaves the hashes as
    // they are.
    m_DisplayListsDirty = true;
}

float Material::GetFloat(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    return m_Properties ? *m_Properties->GetFloat(name) : 0.0f;
}

ColorRGBAf Material::GetColor(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    if (m_Properties == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f& v = *m_Properties->GetVector(name);
    ColorRGBAf c(v.x, v.y, v.z, v.w);
    // Undoes the conversion in SetColor, so callers read back the space they wrote in, apart from
    // rounding.
    if (ConvertsColor(*m_Properties, name))
    {
        c.r = LinearToGammaSpace(c.r);
        c.g = LinearToGammaSpace(c.g);
        c.b = LinearToGammaSpace(c.b);
    }
    return c;
}

Matrix4x4f Material::GetMatrix(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    int count = 0;
    const float* values = m_Properties ? m_Properties->GetValueProp(name, &count) : nullptr;
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Anything but exactly 16 stored floats, such as a four-float vector or no value, gives the
    // identity matrix.
    if (values != nullptr && count == 16)
        std::copy(values, values + 16, matrix.GetPtr());
    return matrix;
}

// Reads the saved set, not the sheet. A texture set under a name without a saved entry is
// therefore not returned here.
Texture* Material::GetTexture(Tessaline::FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? nullptr : static_cast<Texture*>(saved->second.m_Texture);
}

Vector2f Material::GetTextureOffset(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    // The sheet has the first word, then the saved entry, then a zero offset.
    if (const Tessaline::TexEnv* texEnv = m_Properties ? m_Properties->GetTexEnv(name) : nullptr)
        return Vector2f(texEnv->GetOffsetX(), texEnv->GetOffsetY());
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? Vector2f(0, 0) : saved->second.m_Offset;
}

Vector2f Material::GetTextureScale(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    if (const Tessaline::TexEnv* texEnv = m_Properties ? m_Properties->GetTexEnv(name) : nullptr)
        return Vector2f(texEnv->GetScaleX(), texEnv->GetScaleY());
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // The fallback is 1, not 0 as for the offset, so an unknown name leaves texture coordinates
    // unscaled.
    return saved == m_SavedProperties.m_TexEnvs.end() ? Vector2f(1, 1) : saved->second.m_Scale;
}

bool Material::HasProperty(Tessaline::FastPropertyName name)
{
    EnsureProperties();
    return m_Properties != nullptr && m_Properties->HasProperty(name);
}

// ---- Shader, keywords, queue ---------------------------------------------

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        InvalidateDisplayLists();
        return;
    }
    // Assigned first because BuildProperties reads it through GetShader. The saved set is kept, so
    // a property that both shaders have under one name carries its value over.
    m_Shader = PPtr<Shader>(shader);
    BuildProperties();
    // The recordings belong to the former shader's passes and are dropped at once.
    InvalidateDisplayLists();
}

Shader* Material::GetShader() const
{
    if (Shader* shader = m_Shader)
        return shader;
    return Shader::GetDefault();
}

int Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    return shader ? shader->GetPassCount() : 0;
}

int Material::GetActualRenderQueue() const
{
    // Zero is a valid custom queue, so only negative values fall through to the shader's.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Shader* shader = GetShader();
    if (shader == nullptr || shader->GetTessalineShader() == nullptr)
        return 2000;
    return shader->GetTessalineShader()->GetDefaultRenderQueue();
}

std::string Material::GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const
{
    // Looks at the material's own shader only. Without one the answer is defaultValue, not a tag
    // of the default shader.
    const Shader* shader = m_Shader;
    if (shader == nullptr || shader->GetTessalineShader() == nullptr)
        return defaultValue;
    const int value = shader->GetTessalineShader()->GetTag(Tessaline::GetShaderTagID(tag), activeSubShaderOnly);
    return value >= 0 ? Tessaline::GetShaderTagName(value) : defaultValue;
}

// Leaves m_DisplayListsDirty alone, as the two functions below do: a recording remembers its
// keywords, and ReplayCachedPass drops it when they differ.
void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    m_ShaderKeywords = names;
    BuildShaderKeywordSet();
    UpdateHashes();
}

void Material::EnableKeyword(const std::string& name)
{
    // Keeps a name from being added twice, so that one erase in DisableKeyword undoes it.
    if (std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name) != m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.push_back(name);
    BuildShaderKeywordSet();
    UpdateHashes();
}

void Material::DisableKeyword(const std::string& name)
{
    auto it = std::find(m_ShaderKeywords.begin(), m_ShaderKeywords.end(), name);
    if (it == m_ShaderKeywords.end())
        return;
    m_ShaderKeywords.erase(it);
    BuildShaderKeywordSet();
    UpdateHashes();
}

// The set is derived from the list of names, so it is rebuilt from empty after each change to the
// list.
void Material::BuildShaderKeywordSet()
{
    m_ShaderKeywordSet.Reset();
    for (const std::string& name : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(keywords::Create(name));
}

// Takes values only: this material keeps its shader, keywords and queue. The other one is not
// const because its sheet may have to be built first.
void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties = other.m_SavedProperties;
    other.EnsureProperties();
    if (other.m_Properties != nullptr)
        AdoptPropertiesCopy(*other.m_Properties);
    else
        ReleaseProperties();
    m_DisplayListsDirty = true;
    UpdateHashes();
}

// The saved values stay, so the next use builds a sheet from them.
void Material::ClearProperties()
{
    ReleaseProperties();
    m_DisplayListsDirty = true;
}

void Material::AddDefaultShaderPropertiesToSavedProperties()
{
    // BuildProperties already adds the defaults when it makes a sheet, so this is for a material
    // whose sheet is not built.
    if (m_Properties != nullptr)
        return;
    const Shader* shader = m_Shader;
    if (shader != nullptr && shader->GetTessalineShader() != nullptr)
        if (const Tessaline::PropertySheet* defaults = shader->GetTessalineShader()->GetDefaultProperties())
            m_SavedProperties.AddNewTessalineProps(*defaults);
}

// ---- Hashes -----------------------------------------------------------------

void Material::UpdateHashes()
{
    // Zero is what stays when there is no own shader or no sheet, or for a shadow hash when the
    // shader lacks that pass.
    m_ShadowCasterHash = m_ShadowCollectorHash = m_StateKeyHash = 0;
    Shader* shader = m_Shader;
    if (shader == nullptr || m_Properties == nullptr || shader->GetTessalineShader() == nullptr)
        return;
    if (Tessaline::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, shader);
    if (Tessaline::Pass* collector = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, shader);
    Tessaline::IntShader& runtime = *shader->GetTessalineShader();
    m_StateKeyHash = Tessaline::ComputeStateBlockValuesHash(runtime.GetPropsAffectingStateBlocks(), m_Properties);
    // SetPass hands the shader just the key, so the state blocks for it are prepared whenever the
    // key is computed.
    runtime.CreateStateBlocksForKey(m_StateKeyHash, m_Properties);
}

// Recomputes a hash only if the property takes part in it, which spares most setters the work.
// Without a shader or sheet the hashes stay as they were.
void Material::UpdateHashesOnPropertyChange(Tessaline::FastPropertyName name)
{
    Shader* shader = m_Shader;
    if (shader == nullptr || m_Properties == nullptr || shader->GetTessalineShader() == nullptr)
        return;
    if (Tessaline::Pass* caster = shader->GetShadowCasterPass())
        if (Contains(caster->GetPropertyNames().names, name.index))
            m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, shader);
    if (Tessaline::Pass* collector = shader->GetShadowCollectorPass())
        if (Contains(collector->GetPropertyNames().names, name.index))
            m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, shader);
    Tessaline::IntShader& runtime = *shader->GetTessalineShader();
    // Searched linearly, so unlike the pass name lists this one need not be sorted.
    const std::vector<int>& stateProps = runtime.GetPropsAffectingStateBlocks();
    if (std::find(stateProps.begin(), stateProps.end(), name.index) != stateProps.end())
    {
        m_StateKeyHash = Tessaline::ComputeStateBlockValuesHash(stateProps, m_Properties);
        runtime.CreateStateBlocksForKey(m_StateKeyHash, m_Properties);
    }
}

// ---- Passes -----------------------------------------------------------------

CachedSubShader& Material::GetCachedSubShader(int subShaderIndex)
{
    // Grows on demand: index 2 on an empty vector makes three entries. The index must not be
    // negative, which callers test, and growth can move the entries, so do not keep a reference
    // across calls.
    if (m_CachedSubShaders.size() <= size_t(subShaderIndex))
        m_CachedSubShaders.resize(size_t(subShaderIndex) + 1);
    return m_CachedSubShaders[size_t(subShaderIndex)];
}

// Releases the lists but keeps the vectors and their entries for new recordings. Clearing the flag
// marks the caches as matching the current values.
void Material::InvalidateDisplayLists()
{
    for (CachedSubShader& cached : m_CachedSubShaders)
    {
        for (CachedPass& pass : cached.passes)
            pass.ReleaseDisplayList();
        cached.shadowCaster.ReleaseDisplayList();
        cached.shadowCollector.ReleaseDisplayList();
    }
    m_DisplayListsDirty = false;
}

namespace
{
// Replays the entry when it was recorded under the current keywords (and,
// when checked, fog mode); otherwise drops its list. True when replayed.
bool ReplayCachedPass(CachedPass& entry, bool checkFogMode)
{
    if (entry.displayList == nullptr)
        return false;
    // The global set already includes the material's keywords here, as it did when the entry was
    // stored, so the two can be compared directly.
    if (entry.keywords == g_ShaderKeywords && (!checkFogMode || entry.fogMode == int(Tessaline::g_GlobalFogMode)))
    {
        entry.displayList->Call();
        return true;
    }
    // Leaves the entry empty, so that StoreRecording does not overwrite a list still held.
    entry.ReleaseDisplayList();
    return false;
}

// Ends a recording into the entry; a refused recording leaves it empty.
void StoreRecording(CachedPass& entry, const ChannelAssigns* channels)
{
    GfxDisplayList* list = nullptr;
    // The entry stays empty, so the next application evaluates the pass and tries to record again.
    if (!GetGfxDevice().EndRecording(&list) || list == nullptr)
        return;
    entry.displayList = list;
    entry.channels = channels;
    entry.keywords = g_ShaderKeywords;
    entry.fogMode = int(Tessaline::g_GlobalFogMode);
}
} // namespace

const ChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex, bool allowRecording)
{
    // Stays in force to the end of the function, so replay test, evaluation and recording all see
    // the same keywords.
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    EnsureProperties();
    // Must come before the replay below, or a list with old property values would be applied.
    if (m_DisplayListsDirty)
        InvalidateDisplayLists();
    if (shader == nullptr || m_Properties == nullptr)
        return nullptr;
    // Evaluates the pass with no cache. Negative indices take this way too, since they cannot
    // index the cache.
    if (!allowRecording || passIndex < 0 || subShaderIndex < 0)
        return shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties);

    std::vector<CachedPass>& passes = GetCachedSubShader(subShaderIndex).passes;
    if (passes.size() <= size_t(passIndex))
        passes.resize(size_t(passIndex) + 1);
    CachedPass& entry = passes[size_t(passIndex)];
    if (ReplayCachedPass(entry, true))
        return entry.channels;
    // The pass is recorded while it is being applied. The flag makes sure EndRecording runs only
    // where BeginRecording succeeded.
    const bool recording = shader->CanPassBeRecorded(subShaderIndex, passIndex) && GetGfxDevice().BeginRecording();
    const ChannelAssigns* channels = shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties);
    if (recording)
        StoreRecording(entry, channels);
    return channels;
}

const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    // Cache entries are told apart by subshader and pass index, not by shader. Pass 0 of another
    // shader would share an entry with pass 0 of this one, so another shader is evaluated every
    // time.
    Shader* own = m_Shader;
    if (shader != nullptr && shader == own)
        return SetPass(passIndex, subShaderIndex, true);
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    EnsureProperties();
    if (shader == nullptr || m_Properties == nullptr)
        return nullptr;
    return shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties);
}

const ChannelAssigns* Material::ApplyShadowPass(Shader* shader, bool caster, bool cached, int subShaderIndex)
{
    ProfilerScope sample(caster ? gSetShadowCasterPass : gSetShadowCollectorPass, this);
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    EnsureProperties();
    if (m_DisplayListsDirty)
        InvalidateDisplayLists();
    if (shader == nullptr || m_Properties == nullptr)
        return nullptr;
    // May be null when the shader offers no such pass for this subshader. The material then
    // applies nothing and returns null.
    Tessaline::Pass* pass = caster ? shader->GetShadowCasterPassToUse(subShaderIndex) : shader->GetShadowCollectorPassToUse(subShaderIndex);
    if (pass == nullptr)
        return nullptr;
    // Stays null when caching is off or the index is negative. The pass is then applied without
    // replay or recording.
    CachedPass* entry = nullptr;
    if (cached && subShaderIndex >= 0)
    {
        CachedSubShader& sub = GetCachedSubShader(subShaderIndex);
        entry = caster ? &sub.shadowCaster : &sub.shadowCollector;
        // Shadow passes do not compare the fog mode, so a change of fog alone keeps their
        // recordings.
        if (ReplayCachedPass(*entry, false))
            return entry->channels;
    }
    const bool recording = entry != nullptr && Shader::CanPassBeRecorded(pass) && GetGfxDevice().BeginRecording();
    const ChannelAssigns* channels = pass->ApplyPass(m_StateKeyHash, m_Properties, shader);
    if (recording)
        StoreRecording(*entry, channels);
    return channels;
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShaderIndex)
{
    return ApplyShadowPass(GetShader(), true, true, subShaderIndex);
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShaderIndex)
{
    return ApplyShadowPass(GetShader(), false, true, subShaderIndex);
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, int subShaderIndex)
{
    Shader* own = m_Shader;
    // Only the material's own shader may use the cached shadow entries, for the same reason as in
    // SetPassWithShader.
    return ApplyShadowPass(shader, true, shader != nullptr && shader == own, subShaderIndex);
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShaderIndex)
{
    Shader* own = m_Shader;
    return ApplyShadowPass(shader, false, shader != nullptr && shader == own, subShaderIndex);
}

// ---- Creation ---------------------------------------------------------------

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = CreateMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = PPtr<Shader>(&shader);
    // Replaces the sheet that CreateMaterialFromCode built for the default shader.
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const std::string& shaderText, int hideFlags)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return nullptr;
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(shaderText);
    shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The material only refers to the new shader. Destroying the material does not destroy it.
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::CreateMaterial(const Material& source, int hideFlags)
{
    Material* material = CreateMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // Only shader, name and saved values carry over. Keywords, custom queue and values held in the
    // source's sheet alone, such as matrices, do not; GetInstantiatedMaterial copies those.
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object* owner)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    if (material == nullptr)
        return nullptr;
    const int ownerID = owner ? owner->GetInstanceID() : 0;
    // A material with owner 0, asked for by an object with ID 42, is copied and the copy gets
    // owner 42. Asking again with that copy returns it unchanged. A null owner counts as 0, so an
    // unowned material is returned as it is.
    if (material->m_Owner == ownerID)
        return material;
    Material* copy = nullptr;
    if (material->GetClassID() == kProceduralMaterialClassID)
        copy = s_ProceduralClone ? s_ProceduralClone(*material) : nullptr;
    if (copy == nullptr)
        copy = CreateMaterialFromCode();
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = ownerID;
    // Copying the live sheet also keeps values that the saved set has no entry for.
    if (material->m_Properties != nullptr)
        copy->AdoptPropertiesCopy(*material->m_Properties);
    else
        copy->ReleaseProperties(); // the sheet made at creation was the error shader's: build it from the copy's own at first use
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // Shader, keywords and values are the same as in the source, so the hashes are copied, not
    // computed again.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    return copy;
}

// Has no shader of its own, so GetShader resolves it to the default shader at each use.
Material* Material::GetDefault()
{
    if (s_DefaultMaterial == nullptr)
    {
        s_DefaultMaterial = CreateMaterialFromCode();
        s_DefaultMaterial->SetHideFlags(kHideAndDontSave);
    }
    return s_DefaultMaterial;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    // Null when the remembered material was destroyed or none was made yet, and then a new one is
    // made below.
    if (Material* remembered = dynamic_cast<Material*>(Object::IDToPointer(s_DefaultDiffuseMaterial)))
        return remembered;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Diffuse");
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterialFromCode();
    material->SetHideFlags(kHideAndDontSave);
    if (shader != nullptr)
    {
        material->SetName(shader->GetName());
        material->m_Shader = PPtr<Shader>(shader);
    }
    // After m_Shader is set, so the sheet is for the diffuse shader, or for the default one if the
    // mapper had none.
    material->BuildProperties();
    s_DefaultDiffuseMaterial = material->GetInstanceID();
    return material;
}

IMPLEMENT_OBJECT_SERIALIZE(Material)
IMPLEMENT_CLASS_REGISTRATION_(Material, false)
Object* Material::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ProduceObjectOfType<Material>(label, mode);
}
} // namespace Tovix

// Outside the namespace: the class registration of the core calls it by name.
void RegisterClass_Material()
{
    RegisterInitializeClassCallback(ClassID(Material), &Tovix::Material::RegisterClass, nullptr, nullptr, nullptr);
}
