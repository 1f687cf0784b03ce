/*
 * Holds the state that all renderers share and passes per-object values on to materials and the
 * device. Transform data is computed lazily: the dirty flags make the next getter call the
 * subclass's UpdateTransformInfo. Property overrides come from a block that the subclass owns;
 * they are hashed after a change and copied into a material by ApplyCustomProperties.
 * SetObjectScale stands apart and sets device and keyword state.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const uint32_t kCustomPropertiesHashSeed = 0x9747b28c;
// Compared with == below, so a caller must pass this very float value to turn the fade off.
const float kLodFadeNone = 0.999f;

bool SubShaderReads(const Tessaline::SubShader& subShader, int name)
{
    for (int i = 0; i < subShader.GetTotalPassCount(); ++i)
    {
        const std::vector<int>& names = subShader.GetPass(i)->GetPropertyNames().names;
        // The binary search relies on each pass keeping its name list sorted.
        if (std::binary_search(names.begin(), names.end(), name))
            return true;
    }
    return false;
}

bool SubShaderReadsAnything(const Tessaline::SubShader& subShader)
{
    for (int i = 0; i < subShader.GetTotalPassCount(); ++i)
        if (!subShader.GetPass(i)->GetPropertyNames().names.empty())
            return true;
    return false;
}
} // namespace

BaseRenderer::BaseRenderer(RendererType type)
    : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f)
    , m_RendererType(uint8_t(type))
    , m_LightmapIndex(kLightmapIndexNone)
    , m_CastShadows(true)
    , m_ReceiveShadows(true)
    , m_IsVisibleInScene(false)
    , m_TransformDirty(true)
    , m_BoundsDirty(true)
    , m_NeedsForwardLighting(false)
    , m_CustomProperties(nullptr)
    , m_CustomPropertiesHash(0)
    , m_LayeringData(0)
{
    // Placeholders only. Both dirty flags start true, so GetTransformInfo replaces them on first
    // use, but GetCachedTransformInfo would return them as they are.
    m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.transformType = 0;
}

BaseRenderer::~BaseRenderer() {}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // Cleared after the update, so the subclass can still see which of the two flags caused
        // it.
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

void BaseRenderer::GetLocalAABB(AABB& out)
{
    out = GetTransformInfo().localAABB;
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    // -1 is stored as 255 and 254 is accepted as the shadows-only value. 256 or -2 logs an error
    // and leaves the renderer without a lightmap.
    if (index == -1)
        m_LightmapIndex = kLightmapIndexNone;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = uint8_t(index);
    else
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kLightmapIndexNone;
    }
}

// Returns the hash and also caches it for GetCustomPropertiesHash. No block gives 0.
uint32_t BaseRenderer::ComputeCustomPropertiesHash()
{
    // Only the values take part: equal values under other names share state.
    if (m_CustomProperties == nullptr)
        m_CustomPropertiesHash = 0;
    else
        m_CustomPropertiesHash = MurmurHash2A(m_CustomProperties->GetBufferBegin(),
                                              int(m_CustomProperties->GetBufferSize() * sizeof(float)), kCustomPropertiesHashSeed);
    return m_CustomPropertiesHash;
}

void BaseRenderer::ApplyCustomProperties(Tovix::Material& material, Tessaline::IntShader* shader, int subShaderIndex) const
{
    if (m_CustomProperties == nullptr || m_CustomProperties->IsEmpty() || shader == nullptr)
        return;
    if (subShaderIndex < 0 || subShaderIndex >= shader->GetSubShaderCount())
        return;
    const Tessaline::SubShader& subShader = shader->GetSubShader(subShaderIndex);
    if (!SubShaderReadsAnything(subShader))
        return;

    // All values lie in one float array, and a record's offset counts floats, not bytes.
    const float* values = m_CustomProperties->GetBufferBegin();
    const size_t valueCount = m_CustomProperties->GetBufferSize();
    for (const MaterialPropertyBlock::Property& record : m_CustomProperties->GetProperties())
    {
        // A texture record holds a texture ID's bits, not a float: the device
        // binds it from the block, and written here it would corrupt the
        // shared material.
        if (!SubShaderReads(subShader, record.nameIndex) || record.texDim != 0)
            continue;
        Tessaline::FastPropertyName name;
        name.index = record.nameIndex;
        const float* v = values + record.offset;
        // The shape selects the setter, and the bound keeps the read inside the array: four floats
        // at offset 8 need a count of at least 12. A record of another shape, or one that runs
        // past the end, is skipped.
        if (record.rows == 1 && record.cols == 4 && record.offset + 4 <= valueCount)
            material.SetColor(name, ColorRGBAf(v[0], v[1], v[2], v[3]));
        else if (record.rows == 1 && record.cols == 1 && record.offset + 1 <= valueCount)
            material.SetFloat(name, v[0]);
        else if (record.rows == 4 && record.cols == 4 && record.offset + 16 <= valueCount)
        {
            Matrix4x4f matrix;
            std::copy(v, v + 16, matrix.m_Data);
            material.SetMatrix(name, matrix);
        }
    }
}

void SetObjectScale(GfxDevice& device, float lodFade, float invScale)
{
    // Created on the first call and reused, since this runs for each drawn object.
    static const ShaderKeyword kLodFadeKeyword = keywords::Create("ENABLE_LOD_FADE");
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().SetInstanceVectorParam(Vector4f(0.0f, 0.0f, lodFade, invScale));
    // The keyword set is global, so it must also be switched off, or the last object's fade would
    // carry over to this one.
    if (lodFade == kLodFadeNone)
        g_ShaderKeywords.Disable(kLodFadeKeyword);
    else
        g_ShaderKeywords.Enable(kLodFadeKeyword);
}
