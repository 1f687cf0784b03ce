/*
 * Finds the shaders a terrain needs and builds its pass and basemap materials from them. Both
 * material getters start with LoadSplatShaders, which throws every material away when the
 * template's instance ID differs from the last one; only then do they look at what is left and
 * create what is missing. The PPtr members are the lasting record, while m_AllocatedMaterials is a
 * raw-pointer view that GetMaterials fills anew. Terrain textures are bound after the template's
 * properties are copied, because the copy may overwrite the same properties.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const int kRuntimeHideFlags = 13;
const char* const kSplatNameStrings[4] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
const char* const kSplatNormalNameStrings[4] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};

Tessaline::FastPropertyName Name(const char* text)
{
    return Tessaline::MakeFastPropertyName(text);
}

Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

void CopyTemplate(Tovix::Material& material, Tovix::Material& materialTemplate)
{
    material.CopyPropertiesFromMaterial(materialTemplate);
    material.SetShaderKeywords(materialTemplate.GetShaderKeywords());
}
} // namespace

// Goes through all 32 slots, since the number of passes made earlier is not stored. The raw view
// is cleared together with the PPtr, so no slot keeps the address of a destroyed material.
void SplatMaterials::DestroyMaterials()
{
    for (int i = 0; i < kMaxPasses; ++i)
    {
        DestroySingleObject(m_Materials[i].Get());
        m_Materials[i] = PPtr<Tovix::Material>();
        m_AllocatedMaterials[i] = nullptr;
    }
    DestroySingleObject(m_BaseMapMaterial.Get());
    m_BaseMapMaterial = PPtr<Tovix::Material>();
}

void SplatMaterials::Cleanup()
{
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = PPtr<Shader>();
    DestroyMaterials();
    // 0 is also the ID used for "no template", but the shaders are null now, so the next
    // LoadSplatShaders looks them up again even when it gets no template.
    m_CurrentTemplateID = 0;
}

Shader* SplatMaterials::GetBaseMapShader() const { return m_BaseMapShader.Get(); }
Shader* SplatMaterials::GetFirstPassShader() const { return m_FirstPassShader.Get(); }
Shader* SplatMaterials::GetAddPassShader() const { return m_AddPassShader.Get(); }

void SplatMaterials::LoadSplatShaders(Tovix::Material* materialTemplate)
{
    const int templateID = materialTemplate != nullptr ? materialTemplate->GetInstanceID() : 0;
    // Returning early needs all three shaders alive as well as an unchanged template. If a script
    // destroyed one, its PPtr gives null and the lookups below run again, while the existing
    // materials stay.
    if (templateID == m_CurrentTemplateID && m_BaseMapShader.Get() != nullptr && m_FirstPassShader.Get() != nullptr &&
        m_AddPassShader.Get() != nullptr)
        return;
    if (templateID != m_CurrentTemplateID)
    {
        m_BaseMapShader = m_FirstPassShader = m_AddPassShader = PPtr<Shader>();
        DestroyMaterials();
        m_CurrentTemplateID = templateID;
    }
    // The template's own shader draws the first pass and names its partners as dependencies.
    // Whatever is still null afterwards is looked up by name below.
    if (materialTemplate != nullptr)
        if (Shader* shader = materialTemplate->GetShaderPPtr().Get())
        {
            m_FirstPassShader = shader;
            m_AddPassShader = shader->GetDependency("AddPassShader");
            m_BaseMapShader = shader->GetDependency("BaseMapShader");
        }
    if (m_BaseMapShader.Get() == nullptr)
        m_BaseMapShader = FindShader("Diffuse");
    if (m_FirstPassShader.Get() == nullptr)
        m_FirstPassShader = FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader.Get() == nullptr)
        m_AddPassShader = FindShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    // Both splat passes fall back to Diffuse so that something can still be drawn. If Diffuse is
    // found, the next call returns early and the error is logged once; if not, a shader stays null
    // and the error comes back on each call.
    if (m_FirstPassShader.Get() == nullptr || m_AddPassShader.Get() == nullptr)
    {
        if (m_FirstPassShader.Get() == nullptr)
            m_FirstPassShader = FindShader("Diffuse");
        if (m_AddPassShader.Get() == nullptr)
            m_AddPassShader = FindShader("Diffuse");
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
    }
}

Tovix::Material* SplatMaterials::GetSplatBaseMaterial(Tovix::Material* materialTemplate)
{
    LoadSplatShaders(materialTemplate);
    TerrainData* data = m_TerrainData.Get();
    Texture2D* basemap = data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr;
    Tovix::Material* material = m_BaseMapMaterial.Get();
    // A null _MainTex is taken to mean that the basemap this material was made with is gone, so
    // the material is made again.
    if (material != nullptr && material->GetTexture(Name("_MainTex")) == nullptr)
    {
        DestroySingleObject(material);
        material = nullptr;
    }
    Shader* shader = m_BaseMapShader.Get();
    if (material == nullptr && shader != nullptr)
    {
        material = Tovix::Material::CreateMaterial(*shader, kRuntimeHideFlags);
        material->SetTexture(Name("_MainTex"), basemap);
    }
    // Stored even when null: if no shader was found, the member must not go on naming the material
    // destroyed above.
    m_BaseMapMaterial = material;
    if (material != nullptr && materialTemplate != nullptr)
    {
        CopyTemplate(*material, *materialTemplate);
        // Set a second time because the copy may have put the template's own _MainTex in place of
        // the basemap.
        material->SetTexture(Name("_MainTex"), basemap);
    }
    return material;
}

// One loop walks the layers. The first layer of each group of four prepares the pass material,
// then SetupSplat binds every layer to its slot in that material.
Tovix::Material** SplatMaterials::GetMaterials(Tovix::Material* materialTemplate, int& count)
{
    LoadSplatShaders(materialTemplate);
    TerrainData* data = m_TerrainData.Get();
    SplatDatabase* splats = data != nullptr ? &data->GetSplatDatabase() : nullptr;
    const int layers = splats != nullptr ? int(splats->GetSplatPrototypes().size()) : 0;
    // Rounds up to whole passes: 5 layers give (5 + 3) / 4 = 2. No layers count as one, so a bare
    // terrain still gets a pass, and 200 layers would need 50 passes but are cut to 32, which
    // leaves out layers from 128 on.
    const int passes = std::min((std::max(layers, 1) + 3) / 4, int(kMaxPasses));
    count = 0;
    // Resolved again on each call, so a material destroyed since the last one shows up as null
    // here and is recreated in the loop.
    for (int pass = 0; pass < kMaxPasses; ++pass)
        m_AllocatedMaterials[pass] = m_Materials[pass].Get();
    for (int i = 0; i < passes * 4 && i < std::max(layers, 1); ++i)
    {
        const int pass = i / 4;
        Tovix::Material*& material = m_AllocatedMaterials[pass];
        if (i % 4 == 0)
        {
            // Set before the material exists: if there is no shader to make it from, the pass is
            // still counted and its entry is null, so callers have to check each entry.
            count = pass + 1;
            if (material == nullptr)
            {
                Shader* shader = i < 4 ? m_FirstPassShader.Get() : m_AddPassShader.Get();
                if (shader == nullptr)
                    continue;
                material = Tovix::Material::CreateMaterial(*shader, kRuntimeHideFlags);
                // Pass 0 keeps the shader's queue and pass 3 lands three later, which makes the
                // add passes draw on top of the first pass in order.
                material->SetCustomRenderQueue(material->GetActualRenderQueue() + pass);
                m_Materials[pass] = material;
            }
            if (materialTemplate != nullptr)
                CopyTemplate(*material, *materialTemplate);
            if (material->HasProperty(Name("_MainTex")))
                material->SetTexture(Name("_MainTex"), splats != nullptr ? splats->GetBasemap() : nullptr);
            // A shader that does not declare four splats gets the template and basemap only. This
            // pass is already in the count, so it is drawn, but no later pass is prepared.
            if (material->GetTag("SplatCount", false, "") != "4")
                return m_AllocatedMaterials; // a single pass without layer set-up
            material->SetTexture(Name("_Control"), splats != nullptr ? splats->GetAlphaTexture(pass) : nullptr);
        }
        if (material != nullptr)
            SetupSplat(*material, i - 4 * pass, i, true);
    }
    return m_AllocatedMaterials;
}

void SplatMaterials::SetupSplat(Tovix::Material& material, int slot, int layerIndex, bool withNormalMaps)
{
    // The slot indexes the four-entry name tables above, so anything outside 0 to 3 must stop
    // here.
    if (slot < 0 || slot > 3)
        return;
    TerrainData* data = m_TerrainData.Get();
    const std::vector<SplatPrototype>* splats = data != nullptr ? &data->GetSplatDatabase().GetSplatPrototypes() : nullptr;
    const Tessaline::FastPropertyName layerName = Name(kSplatNameStrings[slot]);
    const Tessaline::FastPropertyName normalName = Name(kSplatNormalNameStrings[slot]);
    const bool hasLayer = material.HasProperty(layerName);
    const bool hasNormal = withNormalMaps && material.HasProperty(normalName);
    if (splats != nullptr && layerIndex < int(splats->size()))
    {
        const SplatPrototype& splat = (*splats)[size_t(layerIndex)];
        const Vector3f size = data->GetHeightmap().GetSize();
        // The scale is the number of tiles across the terrain: 500 units wide with 25-unit tiles
        // gives 20. The offset comes out in tiles: 5 units become 5 / 500 * 20 = 0.2. The tile's y
        // goes with the terrain's z.
        const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
        const Vector2f offset(splat.tileOffset.x / size.x * scale.x, splat.tileOffset.y / size.z * scale.y);
        if (hasLayer)
        {
            material.SetTexture(layerName, splat.texture.Get());
            material.SetTextureScale(layerName, scale);
            material.SetTextureOffset(layerName, offset);
        }
        if (hasNormal)
            material.SetTexture(normalName, splat.normalMap.Get());
        return;
    }
    // No layer for this slot: clear the textures so that those of a removed layer do not stay
    // bound.
    if (hasLayer)
        material.SetTexture(layerName, nullptr);
    if (hasNormal)
        material.SetTexture(normalName, nullptr);
}
