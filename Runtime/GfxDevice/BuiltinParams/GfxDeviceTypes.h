#pragma once
// Handle and enum types of the graphics device that the shader library and the
// vertex-buffer bases name. Only what those need; the device grows the rest.

#include <cstdint>

// A device texture. 0 is no texture.
struct TextureID
{
    int m_ID;

    TextureID() : m_ID(0) {}
    explicit TextureID(int id) : m_ID(id) {}

    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
};

// A device compute buffer. 0 is none.
typedef uint32_t ComputeBufferID;

// Shape of a texture; kTexDimAny only appears as a declared property type.
enum TextureDimension
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimDeprecated1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5,
    kTexDimCount = 6
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip,
    kPrimitiveQuads,
    kPrimitiveLines,
    kPrimitiveLineStrip,
    kPrimitivePoints,
    kPrimitiveTypeCount
};
