#pragma once
// What the graphics hardware can do, and flags for known driver bugs that other
// code works around. One record, gGraphicsCaps (defined with the device layer):
// the constructor sets neutral defaults, the back end fills it once per device
// creation (InitGL for OpenGL, in the GL library) and everything else only
// reads it, without locks, after device creation.
#include <cstdint>
#include <string>

// Numbers of texture and render-texture formats the support tables index.
enum
{
    kGraphicsCapsTextureFormatCount = 60,
    kGraphicsCapsRenderTextureFormatCount = 21
};

// Where OpenGL detection reads what the driver cannot tell; tests replace it.
struct GPUInfoGL
{
    float videoMemoryMB = 0; // 0: unknown (64 MB is assumed)
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
};
typedef void (*GPUInfoSourceGL)(GPUInfoGL& info);

struct GraphicsCaps
{
    GraphicsCaps()
    {
        for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
            supportsTextureFormat[i] = i <= 14;
        for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
            supportsRenderTextureFormat[i] = i == 7 || i == 9;
    }

    std::string rendererName;
    std::string vendorName;
    std::string versionText;
    std::string versionSummary; // "OpenGL %d.%d [%s]"
    std::string driverText;
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    int shaderLevel = 20;
    float videoMemoryMB = 16;
    int maxSwapInterval = 0;
    int maxLights = 8;
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxTexUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMultiSample = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false; // the OpenGL back end leaves it off: such passes are refused
    bool hasFixedFunction = true;  // a back end without a fixed-function pipeline clears it
    bool hasGrabPass = true;       // render-texture support grab passes need; a back end may clear it
    bool hasS3TCCompression = false;
    bool hasTimerQuery = false;
    bool hasAutoMipMapGeneration = false;
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount];
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount];
    bool has3DTexture = false;
    int npot = 0;   // 0 none, 1 restricted (no mipmaps, clamp only), 2 full
    int npotRT = 0;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool usesPresentBlit = false;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3DTexture = false;
    bool hasStencil = false;
    bool hasRenderTargetStencil = false;
    bool hasNativeDepthTexture = false;
    bool prePassProvidesDepthTexture = false;
    bool hasForwardObjectsIntoDepth = false; // the pre-pass draws its forward objects into the depth texture
    bool hasNativeShadowMap = false;
    bool hasShadowCollectorPass = false; // directional shadows collected into a screen-space texture
    bool hasTwoSidedStencil = false;
    bool supportsRGBM = true;
    bool hasHalfFloatVertex = false;
    bool needsToSwizzleVertexColors = false;
    bool hasPrePassRenderLoop = false;
    int hasSparseTextures = 0;
    bool disableSoftShadows = false;
    bool buggyPackedDepthStencil = false;
    bool buggyDynamicBatching = false;
    bool usesTiledGPU = false; // reloads render targets it was not told to discard; never set on OpenGL

    // OpenGL only.
    int glVersion = 0; // 10 × major + minor
    int maxVertexAttribs = 0;
    int vertexMaxNativeInstructions = 0;
    int fragmentMaxNativeInstructions = 0;
    int fragmentMaxNativeTexInstructions = 0;
    int fragmentMaxNativeAluInstructions = 0;
    int fragmentMaxNativeTemporaries = 0;
    int maxSamples = 1;
    bool hasGLSL = false;
    bool hasTextureEnvCombine3ATI = false;
    bool hasTextureEnvCombine4NV = false;
    bool hasARBMapBufferRange = false;
    bool hasARBSync = false; // GL_ARB_sync: fences where the driver has no APPLE fence
    bool hasAppleFence = false;
    bool hasAppleFlushBufferRange = false;
    bool hasFrameBufferBlit = false;
    bool buggyPrecisionHintFastest = false;
    bool buggyProgramLocalParams = false;
    bool buggyDepthOnlyFramebuffer = false;
    bool buggy16BitDepth = false;
    bool buggyPackedDepthStencilTexture = false;
    bool buggyNeverSet = false;
    bool hasNativeShadowMapGL = false;

    // Fills the record from the current GL context; entry points must be loaded.
    void InitGL();
    static void AdjustBuggyVersionGL(int& version, int& major, int& minor, const std::string& vendor,
                                     const std::string& renderer);
    // Applies the driver workarounds and the video-memory check to the fields
    // already detected.
    void DetectDriverBugsGL();

    // Empty when the GPU meets the engine's minimum, else the reason.
    // renderer: the device's GfxDeviceRenderer (0 OpenGL).
    std::string CheckGPUSupported(int renderer = 0) const;
    // Derives the combined flags once the device exists.
    void SharedCapsPostInitialize();
};

extern GraphicsCaps gGraphicsCaps;

// Whole-word search of a space-separated extension list.
bool FindGLExtension(const char* extensions, const char* name);
// Whether the current GL driver lists the extension; the list is read once
// and kept for the rest of the run.
bool QueryExtensionGL(const char* name);
// Replaces the kept extension list (tests); null forgets it so it is read again.
void SetGLExtensionsStringGL(const char* extensions);

// Default source: /sys/class/drm; null restores it.
void SetGPUInfoSourceGL(GPUInfoSourceGL source);
// Parses "major.minor..." of a GL_VERSION text.
void ParseGLVersion(const char* text, int& major, int& minor);
