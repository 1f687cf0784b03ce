#pragma once
// Per-draw property overrides: a flat list of 16-byte records over one float
// buffer, filled by renderers and scripts and applied over a material's
// values when a pass draws. Names need not be unique: adding never looks for
// an existing record, and every look-up takes the first match. A texture
// property stores its TextureID's bits as its one value.
//
// A block may borrow caller storage (the render thread wraps the bytes of a
// received command without copying them); it never frees borrowed storage,
// and the first growth moves the contents into storage of its own. One
// thread at a time.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

struct ColorRGBAf;
struct Vector4f;
class Matrix4x4f;

class MaterialPropertyBlock
{
public:
    // Stored and sent as is: 16 bytes.
    struct Property
    {
        int32_t nameIndex;   // interned property name
        uint8_t rows;        // 4 for matrices, else 1
        uint8_t cols;        // 1 for floats and textures, 4 for vectors; 1-4 for partial floats
        uint8_t texDim;      // TextureDimension of a texture property, else 0
        uint8_t reserved;
        uint32_t arraySize;  // always 1
        uint32_t offset;     // index of the first float in the value buffer

        Property() : nameIndex(-1), rows(0), cols(0), texDim(0), reserved(0), arraySize(0), offset(0) {}
        Property(int32_t name, uint8_t inRows, uint8_t inCols, uint8_t inTexDim, uint32_t inArraySize, uint32_t inOffset)
            : nameIndex(name), rows(inRows), cols(inCols), texDim(inTexDim), reserved(0), arraySize(inArraySize), offset(inOffset)
        {
        }
    };

    template<class T>
    struct Range
    {
        const T* first;
        size_t count;
        const T* begin() const { return first; }
        const T* end() const { return first + count; }
        size_t size() const { return count; }
        const T& operator[](size_t i) const { return first[i]; }
    };

    MaterialPropertyBlock() = default;
    // Borrows both arrays.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* buffer, size_t bufferCount);
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);
    ~MaterialPropertyBlock();

    void Clear();
    bool IsEmpty() const { return m_PropertyCount == 0; }

    void AddProperty(int32_t name, const float* values, uint8_t rows, uint8_t cols, uint32_t arraySize);
    // The record's name, shape and texture dimension; its offset is the current end.
    void AddProperty(const Property& property, const float* values, int count);
    void AddPropertyFloat(int32_t name, float value);
    void AddPropertyVector(int32_t name, const Vector4f& value);
    // In linear colour space red, green and blue are linearised first.
    void AddPropertyColor(int32_t name, const ColorRGBAf& color);
    void AddPropertyMatrix(int32_t name, const Matrix4x4f& matrix);
    void AddPropertyTexture(int32_t name, TextureDimension dimension, TextureID id);

    // A replace finds the first record of the name, whatever its shape: none
    // adds one; one of the expected shape is overwritten; any other is
    // refused with an error and the block is left unchanged.
    void ReplacePropertyFloat(int32_t name, float value);
    void ReplacePartialFloatProperty(int32_t name, float value, uint8_t cols, uint8_t component);
    // In linear space the value is linearised, except alpha (component 3).
    void ReplacePartialFloatColorProperty(int32_t name, float value, uint8_t cols, uint8_t component);
    void ReplacePropertyVector(int32_t name, const Vector4f& value);
    void ReplacePropertyColor(int32_t name, const ColorRGBAf& color);
    void ReplacePropertyMatrix(int32_t name, const Matrix4x4f& matrix);
    void ReplacePropertyTexture(int32_t name, TextureDimension dimension, TextureID id);

    int GetPropertyIndex(int32_t name) const;
    // The first record of the name and shape (the array size takes no part).
    const float* Find(int32_t name, int rows, int cols, int arraySize) const;
    const float* FindFloat(int32_t name) const { return Find(name, 1, 1, 1); }
    const float* FindVector(int32_t name) const { return Find(name, 1, 4, 1); }
    const float* FindMatrix(int32_t name) const { return Find(name, 4, 4, 1); }
    bool GetColor(int32_t name, ColorRGBAf& out) const;
    // Of the first texture record of the name; 0 when none.
    TextureID FindTexture(int32_t name) const;

    Range<Property> GetProperties() const { return Range<Property>{m_Properties, m_PropertyCount}; }
    const float* GetBufferBegin() const { return m_Buffer; }
    size_t GetBufferSize() const { return m_BufferCount; }

private:
    // False (logged) when a record of the name has another shape; else the
    // record's index, or -1 when there is none.
    bool FindForReplace(int32_t name, int rows, int cols, int* index) const;
    void AppendRecord(const Property& property);
    float* AppendValues(const float* values, size_t count);
    void CopyFrom(const MaterialPropertyBlock& other);
    void Free();

    Property* m_Properties = nullptr;
    size_t m_PropertyCount = 0;
    size_t m_PropertyCapacity = 0;
    float* m_Buffer = nullptr;
    size_t m_BufferCount = 0;
    size_t m_BufferCapacity = 0;
    bool m_OwnsProperties = true;
    bool m_OwnsBuffer = true;
};

static_assert(sizeof(MaterialPropertyBlock::Property) == 16, "the record is sent as is");
