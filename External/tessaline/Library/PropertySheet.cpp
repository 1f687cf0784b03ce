#include "External/tessaline/Library/PropertySheet.h"

#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Tessaline
{
const float PropertySheet::defaultFloat = 0.0f;
const Vector4f PropertySheet::defaultColor(0.0f, 0.0f, 0.0f, 0.0f);
const ComputeBufferID PropertySheet::defaultBuffer = 0;

PropertySheet::PropertySheet()
    : m_RefCount(1), m_Owner(nullptr), m_OwnerDisplayListsDirty(nullptr)
{
}

PropertySheet::PropertySheet(const PropertySheet& other)
    : m_RefCount(1),
      m_Floats(other.m_Floats),
      m_Vectors(other.m_Vectors),
      m_ValueProps(other.m_ValueProps),
      m_ValueBuffer(other.m_ValueBuffer),
      m_ColorTags(other.m_ColorTags),
      m_ComputeBuffers(other.m_ComputeBuffers),
      m_Owner(nullptr),
      m_OwnerDisplayListsDirty(nullptr)
{
    for (size_t i = 0; i < other.m_TexEnvs.size(); ++i)
    {
        FastPropertyName name;
        name.index = other.m_TexEnvs.KeyAt(i);
        const TextureProperty& source = other.m_TexEnvs.ValueAt(i);

        TextureProperty& property = m_TexEnvs.FindOrInsert(name.index, TextureProperty());
        property.texEnv = new TexEnv(*source.texEnv);
        property.texEnv->SetOwner(this);
        InitTextureProperty(name, property, &source);
        // The copy must keep its own "_ST" current when its texture's UV scale
        // changes, as the source did.
        if (source.texEnv->GetScaleOffsetValue() != nullptr)
            property.texEnv->SetScaleOffsetValue(property.scaleOffset);
    }
}

PropertySheet::~PropertySheet()
{
    for (size_t i = 0; i < m_TexEnvs.size(); ++i)
        delete m_TexEnvs.ValueAt(i).texEnv;
}

void PropertySheet::Release() const
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void PropertySheet::SetFloat(const FastPropertyName& name, float value)
{
    m_Floats.FindOrInsert(name.index, value) = value;
}

void PropertySheet::SetVector(const FastPropertyName& name, float x, float y, float z, float w)
{
    const Vector4f v(x, y, z, w);
    m_Vectors.FindOrInsert(name.index, v) = v;
}

void PropertySheet::SetVector(const FastPropertyName& name, const float* xyzw)
{
    SetVector(name, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

void PropertySheet::SetVectorIndexed(const FastPropertyName& name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    m_Vectors.FindOrInsert(name.index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f))[index] = value;
}

void PropertySheet::SetValueProp(const FastPropertyName& name, int count, const float* values)
{
    if (count < 0 || (count > 0 && values == nullptr))
    {
        AssertString("SetValueProp: invalid float count or values");
        return;
    }

    bool inserted;
    ValueProperty& property = m_ValueProps.FindOrInsert(name.index, ValueProperty{0, 0, 0}, &inserted);
    if (inserted || property.capacity < count)
    {
        const int bufferSize = int(m_ValueBuffer.size());
        if (!inserted && property.offset + property.capacity == bufferSize)
        {
            // The block ends the buffer: grow it in place.
        }
        else
        {
            // A new block at the end. The old floats of a grown block stay
            // unused; the block keeps its largest capacity afterwards, so
            // alternating sizes reuse it instead of appending forever.
            property.offset = bufferSize;
            property.capacity = 0;
        }
        const size_t newSize = size_t(property.offset) + size_t(count);
        if (newSize > m_ValueBuffer.capacity())
            m_ValueBuffer.reserve(newSize);
        m_ValueBuffer.resize(newSize);
        property.capacity = count;
    }
    property.count = count;
    if (count > 0)
        std::memcpy(&m_ValueBuffer[property.offset], values, sizeof(float) * size_t(count));
}

void PropertySheet::SetColorTag(const FastPropertyName& name)
{
    std::vector<int>::iterator pos = std::lower_bound(m_ColorTags.begin(), m_ColorTags.end(), name.index);
    if (pos == m_ColorTags.end() || *pos != name.index)
        m_ColorTags.insert(pos, name.index);
}

bool PropertySheet::GetColorTag(const FastPropertyName& name) const
{
    return std::binary_search(m_ColorTags.begin(), m_ColorTags.end(), name.index);
}

void PropertySheet::SetComputeBuffer(const FastPropertyName& name, ComputeBufferID buffer)
{
    m_ComputeBuffers.FindOrInsert(name.index, buffer) = buffer;
}

const float* PropertySheet::GetFloat(const FastPropertyName& name) const
{
    const float* value = m_Floats.Find(name.index);
    return value ? value : &defaultFloat;
}

const Vector4f* PropertySheet::GetVector(const FastPropertyName& name) const
{
    const Vector4f* value = m_Vectors.Find(name.index);
    return value ? value : &defaultColor;
}

const ComputeBufferID* PropertySheet::GetComputeBuffer(const FastPropertyName& name) const
{
    const ComputeBufferID* value = m_ComputeBuffers.Find(name.index);
    return value ? value : &defaultBuffer;
}

const float* PropertySheet::GetValueProp(const FastPropertyName& name, int* count) const
{
    const ValueProperty* property = m_ValueProps.Find(name.index);
    if (property == nullptr)
        return nullptr;
    *count = property->count;
    return m_ValueBuffer.data() + property->offset;
}

TexEnv* PropertySheet::GetTexEnv(const FastPropertyName& name) const
{
    const TextureProperty* property = m_TexEnvs.Find(name.index);
    return property ? property->texEnv : nullptr;
}

const PropertySheet::TextureProperty* PropertySheet::GetTextureProperty(const FastPropertyName& name) const
{
    return m_TexEnvs.Find(name.index);
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(const FastPropertyName& name)
{
    if (TextureProperty* existing = m_TexEnvs.Find(name.index))
        return *existing;
    TexEnv* texEnv = new TexEnv();
    texEnv->SetOwner(this);
    TextureProperty& property = m_TexEnvs.FindOrInsert(name.index, TextureProperty());
    property.texEnv = texEnv;
    SetupTextureProperties(name, property);
    return property;
}

PropertySheet::TextureProperty& PropertySheet::AddTextureProperty(const FastPropertyName& name, TexEnv* texEnv)
{
    TextureProperty& property = m_TexEnvs.FindOrInsert(name.index, TextureProperty());
    if (property.texEnv == nullptr)
        property.texEnv = texEnv;
    else if (property.texEnv != texEnv)
    {
        // Recorded passes hold the property's TexEnv by address: it stays
        // and takes the new one's state.
        property.texEnv->TakeStateOf(*texEnv);
        delete texEnv;
    }
    property.texEnv->SetOwner(this);
    SetupTextureProperties(name, property);
    return property;
}

Vector4f* PropertySheet::FindOrCreateDerivedVector(const FastPropertyName& name, const char* suffix, const Vector4f& initial)
{
    const std::string text = std::string(name.GetName()) + suffix;
    int builtin;
    if (IsVectorBuiltinParam(text.c_str(), &builtin))
        return &GetBuiltinParamValues().GetWritableVectorParam(builtin);
    FastPropertyName derived;
    derived.Init(text.c_str());
    return &m_Vectors.FindOrInsert(derived.index, initial);
}

void PropertySheet::SetupTextureProperties(const FastPropertyName& name, TextureProperty& property)
{
    if (property.scaleOffset == nullptr)
        property.scaleOffset = FindOrCreateDerivedVector(name, "_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    if (property.texelSize == nullptr)
        property.texelSize = FindOrCreateDerivedVector(name, "_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

void PropertySheet::RepointBuiltinTextureVectors()
{
    for (size_t i = 0; i < m_TexEnvs.size(); ++i)
    {
        FastPropertyName name;
        name.index = m_TexEnvs.KeyAt(i);
        TextureProperty& property = m_TexEnvs.ValueAt(i);
        int builtin;
        if (IsVectorBuiltinParam((std::string(name.GetName()) + "_ST").c_str(), &builtin))
        {
            Vector4f* current = &GetBuiltinParamValues().GetWritableVectorParam(builtin);
            if (property.texEnv != nullptr && property.texEnv->GetScaleOffsetValue() == property.scaleOffset)
                property.texEnv->SetScaleOffsetValue(current);
            property.scaleOffset = current;
        }
        if (IsVectorBuiltinParam((std::string(name.GetName()) + "_TexelSize").c_str(), &builtin))
            property.texelSize = &GetBuiltinParamValues().GetWritableVectorParam(builtin);
    }
}

void PropertySheet::InitTextureProperty(const FastPropertyName& name, TextureProperty& property, const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (source == nullptr)
        return;
    if (source->scaleOffset != nullptr)
        *property.scaleOffset = *source->scaleOffset;
    if (source->texelSize != nullptr)
        *property.texelSize = *source->texelSize;
}

void PropertySheet::UpdateScaleOffset(const TextureProperty& property)
{
    const TexEnv& texEnv = *property.texEnv;
    *property.scaleOffset = Vector4f(texEnv.GetScaleX() * texEnv.GetUVScaleX(), texEnv.GetScaleY() * texEnv.GetUVScaleY(),
                                     texEnv.GetOffsetX(), texEnv.GetOffsetY());
}

TexEnv* PropertySheet::BindTexture(const FastPropertyName& name, Texture* texture, const Vector2f* scale, const Vector2f* offset)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& texEnv = *property.texEnv;

    if (texture != nullptr)
    {
        texEnv.SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture, property.scaleOffset);
        *property.texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                       float(texture->GetGLWidth()), float(texture->GetGLHeight()));
        const TextureDimension declared = texEnv.GetDeclaredDim();
        if (declared != kTexDimAny && texture->GetDimension() != declared)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                          GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(declared), name.GetName());
            ErrorString(message);
        }
    }
    else
    {
        texEnv.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffset);
        *property.texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    if (offset != nullptr)
        texEnv.SetTextureOffset(offset->x, offset->y);
    if (scale != nullptr)
        texEnv.SetTextureScale(scale->x, scale->y);
    UpdateScaleOffset(property);
    return &texEnv;
}

TexEnv* PropertySheet::SetTexture(const FastPropertyName& name, Texture* texture)
{
    return BindTexture(name, texture, nullptr, nullptr);
}

TexEnv* PropertySheet::SetTextureWithPlacement(const FastPropertyName& name, Texture* texture, const Vector2f& scale, const Vector2f& offset)
{
    return BindTexture(name, texture, &scale, &offset);
}

void PropertySheet::SetRectTextureID(const FastPropertyName& name, TextureID id, int width, int height,
                                     float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    TexEnv& texEnv = *property.texEnv;
    if (id.IsValid())
    {
        texEnv.SetTextureInfo(id, kTexDim2D, nullptr, property.scaleOffset);
        texEnv.TextureUVScaleChanged(uvScaleX, uvScaleY);
        *property.texelSize = Vector4f(texelSizeX, texelSizeY, float(width), float(height));
    }
    else
    {
        texEnv.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffset);
        *property.texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    UpdateScaleOffset(property);
}

void PropertySheet::SetTextureOffset(const FastPropertyName& name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    property.scaleOffset->z = x;
    property.scaleOffset->w = y;
}

void PropertySheet::SetTextureScale(const FastPropertyName& name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    TexEnv& texEnv = *property.texEnv;
    texEnv.SetTextureScale(x, y);
    property.scaleOffset->x = x * texEnv.GetUVScaleX();
    property.scaleOffset->y = y * texEnv.GetUVScaleY();
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(const FastPropertyName& name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(name);
    TexEnv& texEnv = *property.texEnv;
    texEnv.SetTextureScaleAndOffsetIndexed(index, value);
    if (index == 0)
        value *= texEnv.GetUVScaleX();
    else if (index == 1)
        value *= texEnv.GetUVScaleY();
    (*property.scaleOffset)[index] = value;
}

bool PropertySheet::HasProperty(const FastPropertyName& name) const
{
    const int id = name.index;
    return m_Floats.Find(id) || m_Vectors.Find(id) || m_ValueProps.Find(id) || m_TexEnvs.Find(id) || m_ComputeBuffers.Find(id);
}

void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    // a may be this sheet: an existing entry is never re-inserted, so walking
    // a's arrays stays valid.
    for (size_t i = 0; i < a.m_Floats.size(); ++i)
    {
        const int id = a.m_Floats.KeyAt(i);
        const float av = a.m_Floats.ValueAt(i);
        const float* bp = b.m_Floats.Find(id);
        const float bv = bp ? *bp : 0.0f;
        m_Floats.FindOrInsert(id, 0.0f) = av * (1.0f - t) + bv * t;
    }
    for (size_t i = 0; i < a.m_Vectors.size(); ++i)
    {
        const int id = a.m_Vectors.KeyAt(i);
        const Vector4f av = a.m_Vectors.ValueAt(i);
        const Vector4f* bp = b.m_Vectors.Find(id);
        const Vector4f bv = bp ? *bp : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        Vector4f result;
        for (int c = 0; c < 4; ++c)
            result[c] = av[c] * (1.0f - t) + bv[c] * t;
        m_Vectors.FindOrInsert(id, result) = result;
    }
}

int PropertySheet::GetMemoryUsage() const
{
    size_t bytes = sizeof(*this);
    bytes += m_Floats.size() * (sizeof(int) + sizeof(float));
    bytes += m_Vectors.size() * (sizeof(int) + sizeof(Vector4f));
    bytes += m_ValueProps.size() * (sizeof(int) + 2 * sizeof(int));
    bytes += m_TexEnvs.size() * (sizeof(int) + sizeof(TextureProperty));
    bytes += m_ColorTags.size() * sizeof(int);
    bytes += m_ComputeBuffers.size() * (sizeof(int) + sizeof(ComputeBufferID));
    bytes += m_ValueBuffer.size() * sizeof(float);
    return int(bytes);
}
}
