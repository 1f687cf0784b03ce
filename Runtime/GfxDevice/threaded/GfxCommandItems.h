/*
 * Defines how typed values cross the stream between the thread that writes commands and the one
 * that runs them. A command code travels as a plain integer item, followed by the payload items
 * that belong to it. Nothing in the stream names an item's type or size, so the reader must ask
 * for the same types in the same order as the writer put them. Objects too large or not copyable
 * as bytes travel as addresses, and their owner must keep them alive until the reader is done.
 */
#pragma once
// The payload items of the command stream, one struct per item. Each item is
// reserved in one piece by the writer and read in one piece by the reader,
// through memcpy, so the two sides cut the ring at the same places. Items that
// hold an address (or any 8-byte field) start at a multiple of 8, the others
// at a multiple of 4. Sizes are what the compiler makes of the structs; the
// asserts pin them so that a change is seen.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class GpuProgram;
class GpuProgramParameters;

template<class T>
constexpr size_t GfxItemAlignment()
{
    // Two alignments are in use: a struct of floats and 32-bit integers gives 4, one of single
    // bytes is raised to 4, and one with a pointer gives 8 on a 64-bit build. Both sides derive
    // the value from the type, so they skip the same padding.
    return alignof(T) >= 8 ? 8 : 4;
}

// Copies the item into the stream but does not submit it; the reader may not see it until the
// writer publishes. If the stream gives no room (null), the item is dropped without a report.
template<class T>
inline void WriteGfxItem(ThreadedStreamBuffer& stream, const T& item)
{
    static_assert(std::is_trivially_copyable<T>::value, "stream items are copied as bytes");
    void* data = stream.GetWriteDataPointer(sizeof(T), GfxItemAlignment<T>());
    if (data != nullptr)
        std::memcpy(data, &item, sizeof(T));
}

// The item is zeroed before the copy, so a null pointer from the stream yields zeros in place of
// indeterminate values. T must be default constructible.
template<class T>
inline T ReadGfxItem(ThreadedStreamBuffer& stream)
{
    static_assert(std::is_trivially_copyable<T>::value, "stream items are copied as bytes");
    T item;
    std::memset(static_cast<void*>(&item), 0, sizeof(T));
    const void* data = stream.GetReadDataPointer(sizeof(T), GfxItemAlignment<T>());
    if (data != nullptr)
        std::memcpy(static_cast<void*>(&item), data, sizeof(T));
    return item;
}

// One value of its own.
struct GfxCmdInt
{
    int32_t value;
};
struct GfxCmdUInt
{
    uint32_t value;
};
struct GfxCmdFloat
{
    float value;
};
// The address of an object of the client's (a record, a list, a result).
struct GfxCmdRef
{
    // Just the address is copied. The object has to outlive the command, and a result written
    // through it may be read by the sender after the reader has answered.
    const void* ptr;

    // Removes const and applies the type without a check, so T must be the type the writer stored.
    template<class T>
    T* As() const { return static_cast<T*>(const_cast<void*>(ptr)); }
};

// The address an item of GfxCmdRef carries.
template<class T>
inline T* ReadGfxRef(ThreadedStreamBuffer& stream)
{
    return ReadGfxItem<GfxCmdRef>(stream).As<T>();
}

// Seven fields of 4 bytes make 28; a command with flags, colour, depth and stencil thus needs a
// single reservation.
struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxCmdMatrix
{
    float m[16];
};

// Booleans are stored as uint8_t with the padding spelled out: 4 + 1 + 3 = 8 bytes, so the size
// does not rest on hidden padding.
struct GfxCmdNormalizationBackface
{
    int32_t mode;
    uint8_t backface;
    uint8_t pad[3];
};

struct GfxCmdFFLighting
{
    uint8_t on;
    uint8_t separateSpecular;
    uint8_t pad[2];
    int32_t colorMaterial;
};

struct GfxCmdMaterial
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
};

struct GfxCmdVector
{
    float v[4];
};

struct GfxCmdRect
{
    int32_t x, y, width, height;
};

struct GfxCmdCombinerFlags
{
    int32_t count;
    uint8_t hasVertexColorOrLighting;
    uint8_t usesAddSpecular;
    uint8_t pad[2];
};

struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    TextureID texture;
    int32_t dimension;
    float bias;
};

struct GfxCmdSetTextureParams
{
    TextureID texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint8_t hasMipMap;
    uint8_t pad[3];
    int32_t colorSpace;
};

struct GfxCmdSetTextureTransform
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    uint8_t identity;
    uint8_t pad[3];
    float matrix[16];
};

struct GfxCmdSetTextureName
{
    TextureID texture;
    // The characters themselves are not part of the item. A name such as "sky" has a length of 4.
    int32_t length; // with the terminating zero
};

// Holds counts alone, because the properties and their floats vary in number and cannot sit in a
// struct of fixed size.
struct GfxCmdMaterialPropertiesHeader
{
    int32_t propertyCount;
    int32_t floatCount;
};

// The pointer arrays come first and the 32-bit sizes last, so no gap arises between them. The size
// assert below holds with 8-byte pointers if the number of shader types is even; an odd number
// would add 4 bytes at the end.
struct GfxCmdSetShaders
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
    int32_t sizes[kShaderTypeCount];
};

// The last two fields are addresses for the answer, so the sender must keep both targets, and the
// source text, alive until the worker has signalled.
struct GfxCmdCreateGpuProgram
{
    const char* source;
    void* output; // CreateGpuProgramOutput
    GpuProgram** result;
};

// The pointer and the integer take 12 bytes on a 64-bit build, and alignment rounds them up to 16,
// which the assert writes as two pointers.
struct GfxCmdCreateShaderParameters
{
    void* subProgram; // Tessaline::SubProgram
    int32_t fogMode;
};

struct GfxCmdConstantBufferInfo
{
    int32_t id;
};

// Describes the pixels without containing them; srcSize tells how many bytes belong to the upload.
// Eleven fields of 4 bytes give the 44 asserted below.
struct GfxCmdUploadTexture2D
{
    TextureID texture;
    int32_t dimension;
    int32_t srcSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels;
    int32_t usageMode;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureSubData2D
{
    TextureID texture;
    int32_t srcSize;
    int32_t mipLevel;
    int32_t x, y, width, height;
    int32_t format;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureCube
{
    TextureID texture;
    int32_t srcSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxCmdUploadTexture3D
{
    TextureID texture;
    int32_t srcSize;
    int32_t width, height, depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

struct GfxCmdPresentFrame
{
    uint8_t signal;
    uint8_t hasChannels;
    uint8_t pad[2];
    uint32_t frameID;
};

struct GfxCmdImmediate3
{
    float x, y, z;
};

struct GfxCmdImmediate4
{
    float x, y, z, w;
};

struct GfxCmdImmediateTexCoord
{
    int32_t unit;
    float x, y, z;
};

static_assert(sizeof(GfxCmdInt) == 4 && sizeof(GfxCmdFloat) == 4 && sizeof(GfxCmdUInt) == 4, "item size");
// With 4-byte pointers the alignment would come out as 4 and the build would stop here, so the
// layouts hold for 64-bit builds.
static_assert(sizeof(GfxCmdRef) == sizeof(void*) && GfxItemAlignment<GfxCmdRef>() == 8, "references are 8-aligned");
static_assert(sizeof(GfxCmdClear) == 28, "item size");
static_assert(sizeof(GfxCmdMatrix) == 64, "item size");
static_assert(sizeof(GfxCmdNormalizationBackface) == 8 && sizeof(GfxCmdFFLighting) == 8, "item size");
static_assert(sizeof(GfxCmdMaterial) == 68, "item size");
static_assert(sizeof(GfxCmdVector) == 16 && sizeof(GfxCmdRect) == 16, "item size");
static_assert(sizeof(GfxCmdCombinerFlags) == 8, "item size");
static_assert(sizeof(GfxCmdSetTexture) == 24 && sizeof(GfxCmdSetTextureParams) == 28, "item size");
static_assert(sizeof(GfxCmdSetTextureTransform) == 80 && sizeof(GfxCmdSetTextureName) == 8, "item size");
static_assert(sizeof(GfxCmdSetShaders) == kShaderTypeCount * (2 * sizeof(void*) + 4) && GfxItemAlignment<GfxCmdSetShaders>() == 8, "item size");
static_assert(sizeof(GfxCmdCreateGpuProgram) == 3 * sizeof(void*), "item size");
static_assert(sizeof(GfxCmdCreateShaderParameters) == 2 * sizeof(void*) && GfxItemAlignment<GfxCmdCreateShaderParameters>() == 8, "item size");
static_assert(sizeof(GfxCmdUploadTexture2D) == 44 && sizeof(GfxCmdUploadTextureSubData2D) == 36, "item size");
static_assert(sizeof(GfxCmdUploadTextureCube) == 32 && sizeof(GfxCmdUploadTexture3D) == 32, "item size");
static_assert(sizeof(GfxCmdPresentFrame) == 8, "item size");
static_assert(sizeof(GfxCmdImmediate3) == 12 && sizeof(GfxCmdImmediate4) == 16 && sizeof(GfxCmdImmediateTexCoord) == 16, "item size");
// These two types are declared elsewhere but are copied as bytes like the items, so a change to
// either is caught here.
static_assert(sizeof(GfxFogParams) == 32 && sizeof(GfxVertexLight) == 64, "copied records");
static_assert(std::is_trivially_copyable<GfxFogParams>::value && std::is_trivially_copyable<GfxVertexLight>::value, "copied records");
