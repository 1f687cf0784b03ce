#pragma once
// Named values that shaders read: floats, vectors (colours among them), blocks
// of floats up to a 4x4 matrix and beyond, textures with their placement, and
// compute buffers. Each material owns one; g_GlobalProperties holds the values
// set for all shaders. shaderprops (ShaderPropertyLookup.h) resolves a name for
// rendering across the built-in values, a local sheet and the global one.
//
// Binding a texture property also keeps two vectors up to date: name + "_ST"
// (scale x, y times the texture's UV scale, offset x, y) and name +
// "_TexelSize" (1/width, 1/height, width, height). They are stored once and
// reached through pointers; when the derived name is a built-in vector they are
// the device's built-in value.
//
// Pointers to stored values stay valid while the sheet lives, texture
// properties' TexEnvs included, except value properties, whose shared buffer
// may move when it grows: keep their names, not their addresses. Sheets take no lock;
// the reference count is atomic so a sheet may be released on any thread.

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertyIdMap.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"

#include <atomic>
#include <vector>

class Texture;
struct Vector2f;

namespace Tovix
{
class Material;
}

namespace Tessaline
{
class TexEnv;

class PropertySheet
{
public:
    struct TextureProperty
    {
        TexEnv* texEnv;        // owned by the sheet
        Vector4f* scaleOffset; // name + "_ST"
        Vector4f* texelSize;   // name + "_TexelSize"

        TextureProperty() : texEnv(nullptr), scaleOffset(nullptr), texelSize(nullptr) {}
    };

    // A block of count floats at float number offset of the value buffer.
    // capacity is how many floats the block may hold in place.
    struct ValueProperty
    {
        int offset;
        int count;
        int capacity;
    };

    typedef PropertyIdMap<float> Floats;
    typedef PropertyIdMap<Vector4f> Vectors;
    typedef PropertyIdMap<ValueProperty> ValueProperties;
    typedef PropertyIdMap<TextureProperty> TexEnvs;
    typedef PropertyIdMap<ComputeBufferID> ComputeBuffers;

    // Returned by the getters for absent names.
    static const float defaultFloat;          // 0
    static const Vector4f defaultColor;       // (0, 0, 0, 0)
    static const ComputeBufferID defaultBuffer; // 0

    // Reference count 1, no owner.
    PropertySheet();
    // Copies every value; each texture property gets its own TexEnv, registered
    // with the same texture. Reference count 1, no owner.
    PropertySheet(const PropertySheet& other);
    virtual ~PropertySheet();

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that reaches 0 destroys the sheet.
    void Release() const;
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    void SetFloat(const FastPropertyName& name, float value);
    void SetVector(const FastPropertyName& name, float x, float y, float z, float w);
    void SetVector(const FastPropertyName& name, const float* xyzw);
    // index 0..3; a new vector starts at (0, 0, 0, 0).
    void SetVectorIndexed(const FastPropertyName& name, int index, float value);
    void SetValueProp(const FastPropertyName& name, int count, const float* values);
    void SetColorTag(const FastPropertyName& name);
    bool GetColorTag(const FastPropertyName& name) const;
    void SetComputeBuffer(const FastPropertyName& name, ComputeBufferID buffer);

    const float* GetFloat(const FastPropertyName& name) const;           // or &defaultFloat
    const Vector4f* GetVector(const FastPropertyName& name) const;       // or &defaultColor
    const ComputeBufferID* GetComputeBuffer(const FastPropertyName& name) const; // or &defaultBuffer
    // The first float of the block and its count, or null (count untouched).
    const float* GetValueProp(const FastPropertyName& name, int* count) const;

    TexEnv* GetTexEnv(const FastPropertyName& name) const;
    const TextureProperty* GetTextureProperty(const FastPropertyName& name) const;
    TextureProperty& GetOrCreateTextureProperty(const FastPropertyName& name);
    // Enters texEnv (a declared texture property of a shader) as name's
    // texture property; the sheet takes ownership. A property that already
    // has a TexEnv keeps that object, which takes texEnv's state, and texEnv
    // is deleted: use the returned property, not texEnv, afterwards.
    TextureProperty& AddTextureProperty(const FastPropertyName& name, TexEnv* texEnv);
    // Points missing vector pointers at name + "_ST" / "_TexelSize", creating
    // them with (1, 1, 0, 0) / (1, 1, 1, 1) unless present.
    void SetupTextureProperties(const FastPropertyName& name, TextureProperty& property);
    // Texture vectors whose derived name is a built-in point into the current
    // device's values: after the device is made again they are pointed at the
    // new device's (its values start afresh).
    void RepointBuiltinTextureVectors();
    // SetupTextureProperties, then copies source's two vector values.
    void InitTextureProperty(const FastPropertyName& name, TextureProperty& property, const TextureProperty* source = nullptr);

    // Binds a texture object or none; returns the property's TexEnv. A texture
    // of another dimension than declared is logged and bound all the same.
    TexEnv* SetTexture(const FastPropertyName& name, Texture* texture);
    TexEnv* SetTextureWithPlacement(const FastPropertyName& name, Texture* texture, const Vector2f& scale, const Vector2f& offset);
    // Binds a raw device texture as 2D (id 0 unbinds).
    void SetRectTextureID(const FastPropertyName& name, TextureID id, int width, int height,
                          float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY);
    void SetTextureOffset(const FastPropertyName& name, float x, float y);
    void SetTextureScale(const FastPropertyName& name, float x, float y);
    // index 0..3: scale x, scale y, offset x, offset y.
    void SetTextureScaleAndOffsetIndexed(const FastPropertyName& name, int index, float value);

    // Among floats, vectors, value properties, textures or compute buffers
    // (colour tags do not count).
    bool HasProperty(const FastPropertyName& name) const;
    // For every float and vector of a: a * (1 - t) + b * t, a name missing
    // from b counting as 0. Other kinds are untouched.
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);
    int GetMemoryUsage() const;

    // The material whose display lists go stale when a texture of this sheet
    // changes; displayListsDirty is that material's flag.
    void SetOwner(Tovix::Material* owner, bool* displayListsDirty)
    {
        m_Owner = owner;
        m_OwnerDisplayListsDirty = displayListsDirty;
    }
    Tovix::Material* GetOwner() const { return m_Owner; }
    void SetOwnerDisplayListsDirty() const
    {
        if (m_OwnerDisplayListsDirty != nullptr)
            *m_OwnerDisplayListsDirty = true;
    }

    const Floats& GetFloatsMap() const { return m_Floats; }
    const Vectors& GetVectorsMap() const { return m_Vectors; }
    const ValueProperties& GetValuePropsMap() const { return m_ValueProps; }
    const TexEnvs& GetTexEnvsMap() const { return m_TexEnvs; }
    const ComputeBuffers& GetComputeBuffersMap() const { return m_ComputeBuffers; }
    const std::vector<float>& GetValueBuffer() const { return m_ValueBuffer; }

private:
    PropertySheet& operator=(const PropertySheet&) = delete;
    Vector4f* FindOrCreateDerivedVector(const FastPropertyName& name, const char* suffix, const Vector4f& initial);
    TexEnv* BindTexture(const FastPropertyName& name, Texture* texture, const Vector2f* scale, const Vector2f* offset);
    static void UpdateScaleOffset(const TextureProperty& property);

    mutable std::atomic<int> m_RefCount;
    Floats m_Floats;
    Vectors m_Vectors;
    ValueProperties m_ValueProps;
    std::vector<float> m_ValueBuffer;
    TexEnvs m_TexEnvs;
    std::vector<int> m_ColorTags; // sorted ids
    ComputeBuffers m_ComputeBuffers;
    Tovix::Material* m_Owner;
    bool* m_OwnerDisplayListsDirty;
};
}
