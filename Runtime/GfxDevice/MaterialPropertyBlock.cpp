/*
 * Stores named shader values as an array of records plus one shared float buffer, each record
 * holding the shape of its value and the offset of its first float. Both arrays may be borrowed
 * from the caller or owned, and adding to a borrowed one moves it to owned memory first. The Add
 * methods append without looking for the name, the Replace methods overwrite a stored value of the
 * same shape or add a missing one, and lookups scan from the front, so the first match wins. With
 * linear colour space active, colours are converted on the way in and back by GetColor.
 */
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include <cstring>

namespace
{
bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

Vector4f LinearisedColor(const ColorRGBAf& color)
{
    // Alpha is passed through in both colour spaces; only the three colour channels follow the
    // gamma curve.
    if (!IsLinear())
        return Vector4f(color.r, color.g, color.b, color.a);
    return Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}
} // namespace

// Wraps the caller's arrays without copying, so they must stay alive while the block refers to
// them. Capacity equals count, so the first append finds the array full and copies it.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* buffer, size_t bufferCount)
    : m_Properties(properties), m_PropertyCount(propertyCount), m_PropertyCapacity(propertyCount), m_Buffer(buffer),
      m_BufferCount(bufferCount), m_BufferCapacity(bufferCount), m_OwnsProperties(false), m_OwnsBuffer(false)
{
}

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
{
    CopyFrom(other);
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    // Assigning a block to itself would otherwise clear the source before copying it.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

MaterialPropertyBlock::~MaterialPropertyBlock()
{
    Free();
}

void MaterialPropertyBlock::Free()
{
    if (m_OwnsProperties)
        TOVIX_FREE(kMemDynamicArray, m_Properties);
    if (m_OwnsBuffer)
        TOVIX_FREE(kMemDynamicArray, m_Buffer);
    m_Properties = nullptr;
    m_Buffer = nullptr;
    m_PropertyCount = m_PropertyCapacity = m_BufferCount = m_BufferCapacity = 0;
    // The block is left empty but owning, so it can be filled again: the next append finds no
    // capacity and allocates.
    m_OwnsProperties = m_OwnsBuffer = true;
}

void MaterialPropertyBlock::Clear()
{
    // Borrowed storage is let go; owned storage is kept for reuse.
    if (!m_OwnsProperties || !m_OwnsBuffer)
        Free();
    m_PropertyCount = 0;
    m_BufferCount = 0;
}

void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& other)
{
    // Records are appended with their offsets unchanged, which is right only when this block is
    // empty, so that the copied values begin at offset 0 as well.
    for (size_t i = 0; i < other.m_PropertyCount; ++i)
        AppendRecord(other.m_Properties[i]);
    AppendValues(other.m_Buffer, other.m_BufferCount);
}

void MaterialPropertyBlock::AppendRecord(const Property& property)
{
    if (m_PropertyCount == m_PropertyCapacity || !m_OwnsProperties)
    {
        // A full array doubles, through 1, 2, 4 and 8; three borrowed records move to an owned
        // array of six. The borrowed array itself is not freed.
        const size_t capacity = m_PropertyCount == m_PropertyCapacity ? std::max<size_t>(1, m_PropertyCapacity * 2) : m_PropertyCapacity;
        Property* grown = static_cast<Property*>(TOVIX_MALLOC(kMemDynamicArray, capacity * sizeof(Property)));
        if (m_PropertyCount != 0)
            std::memcpy(grown, m_Properties, m_PropertyCount * sizeof(Property));
        if (m_OwnsProperties)
            TOVIX_FREE(kMemDynamicArray, m_Properties);
        m_Properties = grown;
        m_PropertyCapacity = capacity;
        m_OwnsProperties = true;
    }
    m_Properties[m_PropertyCount++] = property;
}

// The value buffer grows to exactly what it needs.
float* MaterialPropertyBlock::AppendValues(const float* values, size_t count)
{
    // Appending no values leaves a borrowed buffer where it is. The values must not point into
    // this block's own buffer, because growing frees that before the copy below.
    if (m_BufferCount + count > m_BufferCapacity || (!m_OwnsBuffer && count != 0))
    {
        const size_t capacity = std::max(m_BufferCount + count, m_BufferCapacity);
        float* grown = static_cast<float*>(TOVIX_MALLOC(kMemDynamicArray, std::max<size_t>(1, capacity) * sizeof(float)));
        if (m_BufferCount != 0)
            std::memcpy(grown, m_Buffer, m_BufferCount * sizeof(float));
        if (m_OwnsBuffer)
            TOVIX_FREE(kMemDynamicArray, m_Buffer);
        m_Buffer = grown;
        m_BufferCapacity = capacity;
        m_OwnsBuffer = true;
    }
    float* out = m_Buffer + m_BufferCount;
    if (count != 0)
    {
        if (values != nullptr)
            std::memcpy(out, values, count * sizeof(float));
        else
            std::memset(out, 0, count * sizeof(float));
    }
    m_BufferCount += count;
    return out;
}

void MaterialPropertyBlock::AddProperty(int32_t name, const float* values, uint8_t rows, uint8_t cols, uint32_t arraySize)
{
    AddProperty(Property(name, rows, cols, 0, arraySize, 0), values, int(size_t(rows) * cols * arraySize));
}

void MaterialPropertyBlock::AddProperty(const Property& property, const float* values, int count)
{
    // Copied first because growing the record array could free the memory that property refers to.
    // The offset passed in is ignored and becomes the float count before the append: a vector and
    // then a float added to an empty block get 0 and 4.
    Property record = property;
    record.reserved = 0;
    record.offset = uint32_t(m_BufferCount);
    AppendRecord(record);
    AppendValues(values, size_t(std::max(count, 0)));
}

void MaterialPropertyBlock::AddPropertyFloat(int32_t name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(int32_t name, const Vector4f& value)
{
    AddProperty(name, &value.x, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyColor(int32_t name, const ColorRGBAf& color)
{
    AddPropertyVector(name, LinearisedColor(color));
}

void MaterialPropertyBlock::AddPropertyMatrix(int32_t name, const Matrix4x4f& matrix)
{
    AddProperty(name, matrix.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(int32_t name, TextureDimension dimension, TextureID id)
{
    float bits;
    static_assert(sizeof(id) == sizeof(bits), "a texture takes one value slot");
    // The ID's bits travel in a float slot, so they are copied as they are; a numeric conversion
    // could change them.
    std::memcpy(&bits, &id, sizeof(bits));
    AddProperty(name, &bits, 1, 1, 1);
    // The record just appended is the last one. FindTexture accepts only records with a non-zero
    // dimension, since the 1x1 shape is the same as a plain float's.
    m_Properties[m_PropertyCount - 1].texDim = uint8_t(dimension);
}

// True means the caller may go on: with index -1 it adds the property, otherwise it overwrites in
// place. False means the name is held by another shape or by an array, and the stored value stays
// as it was.
bool MaterialPropertyBlock::FindForReplace(int32_t name, int rows, int cols, int* index) const
{
    *index = GetPropertyIndex(name);
    if (*index < 0)
        return true;
    const Property& p = m_Properties[*index];
    if (p.rows == rows && p.cols == cols && p.arraySize == 1)
        return true;
    ErrorString("The material property is different from already stored property.");
    return false;
}

void MaterialPropertyBlock::ReplacePropertyFloat(int32_t name, float value)
{
    ReplacePartialFloatProperty(name, value, 1, 0);
}

// A component at or past the column count would write into the next record's values.
void MaterialPropertyBlock::ReplacePartialFloatProperty(int32_t name, float value, uint8_t cols, uint8_t component)
{
    // More than four columns would also overrun the local array that builds a missing property.
    if (component >= cols || cols > 4)
    {
        ErrorString("The material property is different from already stored property.");
        return;
    }
    int index;
    if (!FindForReplace(name, 1, cols, &index))
        return;
    if (index < 0)
    {
        float values[4] = {0, 0, 0, 0};
        values[component] = value;
        AddProperty(name, values, 1, cols, 1);
        return;
    }
    // With offset 8 and component 2 only m_Buffer[10] changes. The other components keep their
    // values here, whereas a property just created has zeros in them.
    m_Buffer[m_Properties[index].offset + component] = value;
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(int32_t name, float value, uint8_t cols, uint8_t component)
{
    // Component 3 is alpha and is stored unconverted, matching LinearisedColor.
    if (component < 3 && IsLinear())
        value = GammaToLinearSpace(value);
    ReplacePartialFloatProperty(name, value, cols, component);
}

void MaterialPropertyBlock::ReplacePropertyVector(int32_t name, const Vector4f& value)
{
    int index;
    if (!FindForReplace(name, 1, 4, &index))
        return;
    if (index < 0)
        AddPropertyVector(name, value);
    else
        std::memcpy(m_Buffer + m_Properties[index].offset, &value.x, 4 * sizeof(float));
}

void MaterialPropertyBlock::ReplacePropertyColor(int32_t name, const ColorRGBAf& color)
{
    ReplacePropertyVector(name, LinearisedColor(color));
}

void MaterialPropertyBlock::ReplacePropertyMatrix(int32_t name, const Matrix4x4f& matrix)
{
    int index;
    if (!FindForReplace(name, 4, 4, &index))
        return;
    if (index < 0)
        AddPropertyMatrix(name, matrix);
    else
        std::memcpy(m_Buffer + m_Properties[index].offset, matrix.GetPtr(), 16 * sizeof(float));
}

void MaterialPropertyBlock::ReplacePropertyTexture(int32_t name, TextureDimension dimension, TextureID id)
{
    int index;
    if (!FindForReplace(name, 1, 1, &index))
        return;
    if (index < 0)
    {
        AddPropertyTexture(name, dimension, id);
        return;
    }
    std::memcpy(m_Buffer + m_Properties[index].offset, &id, sizeof(id));
    // A replacement may have another dimension, so it is updated together with the ID.
    m_Properties[index].texDim = uint8_t(dimension);
}

int MaterialPropertyBlock::GetPropertyIndex(int32_t name) const
{
    for (size_t i = 0; i < m_PropertyCount; ++i)
        if (m_Properties[i].nameIndex == name)
            return int(i);
    return -1;
}

// Unlike GetPropertyIndex, this passes over a record of the same name but another shape and looks
// further. The array size is not compared. The pointer leads into m_Buffer and goes stale once an
// append reallocates it.
const float* MaterialPropertyBlock::Find(int32_t name, int rows, int cols, int) const
{
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        const Property& p = m_Properties[i];
        if (p.nameIndex == name && p.rows == rows && p.cols == cols)
            return m_Buffer + p.offset;
    }
    return nullptr;
}

bool MaterialPropertyBlock::GetColor(int32_t name, ColorRGBAf& out) const
{
    const float* v = FindVector(name);
    if (v == nullptr)
        return false;
    out = ColorRGBAf(v[0], v[1], v[2], v[3]);
    // Undoes the conversion made on storing, so a colour comes back in gamma space as it was
    // given, provided the active colour space has not changed in between.
    if (IsLinear())
    {
        out.r = LinearToGammaSpace(out.r);
        out.g = LinearToGammaSpace(out.g);
        out.b = LinearToGammaSpace(out.b);
    }
    return true;
}

TextureID MaterialPropertyBlock::FindTexture(int32_t name) const
{
    for (size_t i = 0; i < m_PropertyCount; ++i)
    {
        const Property& p = m_Properties[i];
        // A record with dimension 0 is passed over even when its name matches; if none fits, the
        // result is a default TextureID.
        if (p.nameIndex == name && p.texDim != 0)
        {
            TextureID id;
            std::memcpy(static_cast<void*>(&id), m_Buffer + p.offset, sizeof(id));
            return id;
        }
    }
    return TextureID();
}
