#pragma once
// Handle and enum types of the graphics device interface, kept below the device
// so that the shader library and the vertex-buffer bases can name them. All
// enums travel as 32-bit integers; their numbers are used across the engine.

#include <cstdint>
#include "Runtime/Math/TransformType.h"

// A device texture. 0 is no texture.
struct TextureID
{
    int m_ID;

    TextureID() : m_ID(0) {}
    explicit TextureID(int id) : m_ID(id) {}

    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
    bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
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

// Primitives drawn from count indices or vertices. A quad is two triangles.
inline int GetPrimitiveCount(int count, GfxPrimitiveType topology)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return count / 3;
        case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
        case kPrimitiveQuads: return count / 4 * 2;
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
        default: return 0;
    }
}

// Depth, alpha and stencil tests. kFuncDisabled turns the depth or alpha test
// off; as a stencil function it acts as never.
enum CompareFunction
{
    kFuncUnknown = -1,
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways,
    kFuncCount
};

// Blend factors.
enum BlendMode
{
    kBlendZero = 0,
    kBlendOne,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha,
    kBlendCount
};

// 5 to 20 are the logical operations the shader language names.
enum BlendOp
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax,
    kBlendOpLogicalFirst = 5,
    kBlendOpLogicalLast = 20,
    kBlendOpCount
};

enum StencilOp
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap,
    kStencilOpCount
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil
};

enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 1,
    kNormalizationFull = 2
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2
};

// Per-stage tables have kShaderTypeCount entries; the OpenGL device uses
// vertex and fragment only.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

// Stencil is available only with kDepthFormat24.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
    kDepthFormatCount
};

enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0,
    kGfxRendererD3D9 = 1,
    kGfxRendererD3D11 = 2,
    kGfxRendererPS3 = 3,
    kGfxRendererNull = 4, // accepts every GPU program
    kGfxRendererXenon = 6,
    kGfxRendererOpenGLES = 8,
    kGfxRendererFlash = 9,
    kGfxRendererOpenGLESDesktop = 10,
    kGfxRendererPSP2 = 12,
    kGfxRendererPS4 = 13,
    kGfxRendererXboxOne = 14,
    kGfxRendererCount = 15
};

// Whether a device of that back end may run on the render thread.
inline bool IsThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    switch (unsigned(renderer))
    {
        case kGfxRendererOpenGL:
        case kGfxRendererD3D9:
        case kGfxRendererD3D11:
        case kGfxRendererXenon:
        case kGfxRendererPSP2:
        case kGfxRendererPS4:
        case kGfxRendererXboxOne:
            return true;
        default:
            return false;
    }
}

// How the main thread reaches the real device. The command-line request adds
// kGfxThreadingModeAuto.
enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeAuto = 3
};

enum ImmediateShapeType
{
    kShapeCube = 0,
    kShapeDodecahedron = 1
};

// Texture-side types the device interface passes through.
enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear,
    kTexFilterTrilinear,
    kTexFilterCount
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp,
    kTexWrapCount
};

// 1 and 2 are sRGB. Stored in files as an int: any value must be representable.
enum TextureColorSpace : int
{
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1,
    kTexColorSpaceSRGBXenon = 2
};

// kTexUsageLightmapRGBM marks RGBM-encoded lightmaps.
// Stored in files and passed to the device unchanged (6 has a meaning of its
// own to textures): any int must be representable.
enum TextureUsageMode : int
{
    kTexUsageNone = 0,
    kTexUsageLightmapDoubleLDR = 1,
    kTexUsageLightmapRGBM = 2,
    kTexUsageNormalmapDXT5nm = 3
};

// Render-texture formats 0 to 20; 1 (depth) and 3 (shadow map) are depth formats.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatCount = 21
};

inline bool IsDepthRTFormat(RenderTextureFormat format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// An int, not the enum: stored and script values are checked before they
// become enumerators (or index the per-format tables).
constexpr bool IsKnownRTFormat(int format)
{
    return format >= 0 && format < kRTFormatCount;
}

enum CubemapFace
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX,
    kCubeFacePY,
    kCubeFaceNY,
    kCubeFacePZ,
    kCubeFaceNZ
};

enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1
};
