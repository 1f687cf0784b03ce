// OpenGL capability detection and driver workarounds, run once per device
// creation with the master context current.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

// The workarounds keyed to old macOS releases fix that system's drivers; here
// the system counts as a current release, so those rules never apply.
static const int kSystemVersion = 0x1090;

// Cached copy of the extension list. A separate flag tells whether it is filled, so a list without
// entries also counts as read.
static std::string gExtensionsString;
static bool gExtensionsRead = false;

// Replaces the cached list for all later queries; null drops it, and the next query asks GL again.
void SetGLExtensionsStringGL(const char* extensions)
{
    gExtensionsRead = extensions != nullptr;
    gExtensionsString = extensions ? extensions : "";
}

static const char* GetExtensionsString()
{
    if (!gExtensionsRead)
    {
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        // GL answers null without a current context. That is not cached, so a later query tries
        // again.
        if (text == nullptr)
            return "";
        gExtensionsString = reinterpret_cast<const char*>(text);
        gExtensionsRead = true;
    }
    return gExtensionsString.c_str();
}

bool QueryExtensionGL(const char* name)
{
    return FindGLExtension(GetExtensionsString(), name);
}

// Reads the leading digits as major and a single digit after the dot as minor: "2.1.2" gives 2 and
// 1, "4.60" gives 4 and 6. A minor below 10 keeps major * 10 + minor in version order. Null, or
// text that does not start with a digit, gives 0 and 0.
void ParseGLVersion(const char* text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    if (text == nullptr)
        return;
    const char* p = text;
    while (isdigit((unsigned char)*p))
        major = major * 10 + (*p++ - '0');
    if (*p == '.' && isdigit((unsigned char)p[1]))
        minor = p[1] - '0';
}

// Reads one hexadecimal value ("0x10de") from a sysfs file; 0 when missing.
static uint32_t ReadSysfsHex(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned int value = 0;
    // %x also accepts the 0x prefix. Text that is no number gives 0, like a missing file.
    if (fscanf(file, "%x", &value) != 1)
        value = 0;
    fclose(file);
    return value;
}

static unsigned long long ReadSysfsDecimal(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long value = 0;
    if (fscanf(file, "%llu", &value) != 1)
        value = 0;
    fclose(file);
    return value;
}

// The first DRM card with a PCI vendor: its IDs, and its VRAM where the kernel
// driver reports it. A software renderer has none of these.
static void ReadGPUInfoFromDRM(GPUInfoGL& info)
{
    DIR* dir = opendir("/sys/class/drm");
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir))
    {
        // Cards are named like card0, their connectors like card0-DP-1; the dash test drops the
        // connectors.
        if (strncmp(entry->d_name, "card", 4) != 0 || strchr(entry->d_name, '-') != nullptr)
            continue;
        const std::string device = std::string("/sys/class/drm/") + entry->d_name + "/device/";
        const uint32_t vendor = ReadSysfsHex(device + "vendor");
        // No readable vendor means no PCI card, so the search goes on. When no entry matches, info
        // keeps its initial values.
        if (vendor == 0)
            continue;
        info.vendorID = vendor;
        info.deviceID = ReadSysfsHex(device + "device");
        // Bytes to whole megabytes: 8589934592, which needs the 64-bit read, becomes 8192. A
        // driver without this file gives 0, which InitGL replaces with 64.
        info.videoMemoryMB = float(ReadSysfsDecimal(device + "mem_info_vram_total") / (1024 * 1024));
        break;
    }
    closedir(dir);
}

static GPUInfoSourceGL gGPUInfoSource = ReadGPUInfoFromDRM;

// Null puts the DRM reader back, so InitGL can call gGPUInfoSource without a check.
void SetGPUInfoSourceGL(GPUInfoSourceGL source)
{
    gGPUInfoSource = source ? source : ReadGPUInfoFromDRM;
}

static int GetGLInteger(GLenum name, int fallback)
{
    GLint value = fallback;
    glGetIntegerv(name, &value);
    glGetError(); // an unknown query leaves the fall-back
    return value;
}

// Answers 0 when the entry point is not loaded or the query is rejected. Such limits then count as
// too small, which leads InitGL to shader level 20.
static int GetProgramInteger(GLenum target, GLenum name)
{
    if (TOVIXGL_glGetProgramivARB == nullptr)
        return 0;
    GLint value = 0;
    TOVIXGL_glGetProgramivARB(target, name, &value);
    glGetError();
    return value;
}

// Only "yes", in any letter case, turns the workarounds off. AdjustBuggyVersionGL and
// DetectDriverBugsGL each ask, so the message is printed once for each of them.
static bool WorkaroundsDisabled()
{
    if (strcasecmp(GetStringFromEnv("TOVIX_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS").c_str(), "yes") != 0)
        return false;
    printf_console("GL: disabling graphics workarounds\n");
    return true;
}

static bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

static bool BeginsWith(const std::string& text, const char* part)
{
    return text.compare(0, strlen(part), part) == 0;
}

// Changes the combined version and both its parts together, since InitGL stores the first and
// prints the others. A matching SiS driver that reports 2.0 or more comes out as 11, which is
// below what CheckGPUSupported accepts.
void GraphicsCaps::AdjustBuggyVersionGL(int& version, int& major, int& minor, const std::string& vendor,
                                        const std::string& renderer)
{
    if (WorkaroundsDisabled())
        return;
    if (BeginsWith(vendor, "SiS") && (Contains(renderer, "Compatible VGA") || Contains(renderer, "630/730")) &&
        version >= 20)
    {
        version = 11;
        major = 1;
        minor = 1;
        printf_console("GL: Wrong GL version reported, treating as GL 1.1\n");
    }
}

// Corrects the detected capabilities driver by driver, from the vendor and renderer names, the
// texture limit and the extensions. It overwrites what InitGL has already set, so it has to come
// after those assignments; run earlier, its changes would be lost.
void GraphicsCaps::DetectDriverBugsGL()
{
    // Reset in front of the early return, so these flags are false also when the workarounds are
    // disabled.
    buggyPrecisionHintFastest = false;
    buggyProgramLocalParams = false;
    buggyDepthOnlyFramebuffer = false;
    buggy16BitDepth = false;
    buggyPackedDepthStencilTexture = false;
    buggyNeverSet = false;
    if (WorkaroundsDisabled())
        return;

    const bool nvidia = Contains(vendorName, "NVIDIA") || Contains(vendorName, "Nvidia");
    const bool radeon = Contains(rendererName, "RADEON") || Contains(rendererName, "Radeon");

    // kSystemVersion is 0x1090, so upper-bound tests like this one fail and the timer query stays
    // as detected.
    if (nvidia && kSystemVersion <= 0x107F)
        hasTimerQuery = false;
    if (kSystemVersion <= 0x1067)
        buggyDynamicBatching = true;
    if (rendererName == "NVIDIA GeForce 8600M GT OpenGL Engine")
    {
        hasAutoMipMapGeneration = false;
        printf_console("GL: disabling mip map calculation on Render Textures due to memory leak on NVIDIA GeForce "
                       "8600 graphics drivers.\n");
    }
    if (kSystemVersion <= 0x1061)
        buggy16BitDepth = true;
    if (hasRenderTargetStencil && radeon)
    {
        // Only flags change here: hasRenderTargetStencil stays true for these cards, unlike in the
        // GeForce case below, which clears it.
        buggyPackedDepthStencilTexture = true;
        buggyPackedDepthStencil = true;
        printf_console("GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n");
    }
    if (radeon)
        hasHalfFloatVertex = false;
    // A texture limit below 8192 marks the older GeForce cards. Clearing hasRenderTargetStencil
    // here also makes SharedCapsPostInitialize turn the pre-pass loop off.
    if (nvidia && maxTextureSize < 8192)
    {
        if (hasRenderTargetStencil)
        {
            hasRenderTargetStencil = false;
            buggyPackedDepthStencil = true;
            buggy16BitDepth = true;
            printf_console("GL: disabling deferred lighting (buggy packed depth stencil on pre-DX10 GeForce cards)\n");
        }
        if (kSystemVersion <= 0x1061)
        {
            hasMultiSample = false;
            printf_console("GL: disabling anti-aliasing (buggy drivers on OS X 10.5 on pre-DX10 GeForce cards)\n");
        }
    }
    if (rendererName == "Intel GMA X3100 OpenGL Engine" && kSystemVersion <= 0x1052)
    {
        supportsRenderTextureFormat[1] = false;
        hasRenderToCubemap = false;
        printf_console("GL: disabling shadows (buggy on GMA X3100 pre-10.5.3)\n");
        printf_console("GL: disabling render to cubemap (buggy on GMA X3100 pre-10.5.3)\n");
    }
    // This is a lower bound, which 0x1090 meets, so the rule is live. It only logs an error, and
    // only for builds 28 and 29: "2.0 ATI-1.5.28" yields 28.
    if (Contains(rendererName, "ATI Radeon X1") && kSystemVersion >= 0x1053)
    {
        int build = 0;
        if (sscanf(versionText.c_str(), "2.0 ATI-1.5.%i", &build) == 1 && (build == 28 || build == 29))
            ErrorString("GL: broken Radeon X1xxx driver, shadows and render textures might behave funny. Wait for "
                        "Apple to fix it...");
    }
    // Set for all drivers while the workarounds are enabled, not just for a named one.
    buggyDepthOnlyFramebuffer = true;
    // Has to stay below the 8192 test: with 4096 in place earlier, this NVIDIA card would be taken
    // for an old GeForce and lose its render-target stencil.
    if (rendererName == "NVIDIA GeForce GT 650M OpenGL Engine")
        maxTextureSize = 4096;
    if (Contains(rendererName, "NVIDIA NV34MAP OpenGL Engine") || Contains(rendererName, "NVIDIA GeForce FX 5200"))
        buggyPrecisionHintFastest = true;
    if (rendererName == "Intel GMA 950 OpenGL Engine")
    {
        disableSoftShadows = true;
        hasAutoMipMapGeneration = false;
        hasRenderTargetStencil = false;
        buggyPackedDepthStencil = true;
        printf_console("GL: Disabling soft shadows because of GMA950 driver bugs\n");
        printf_console("GL: disabling mip map calculation on Render Textures due to GMA950 driver bugs\n");
    }
    if (Contains(vendorName, "ATI Technologies"))
        buggyProgramLocalParams = true;
    // Above GL 1.1 InitGL takes 3D textures from the version alone; for this vendor the extension
    // must confirm them.
    if (BeginsWith(vendorName, "S3 ") && !QueryExtensionGL("GL_EXT_texture3D"))
    {
        has3DTexture = false;
        printf_console("GL: Disabling 3D textures because the card does not actually have them\n");
    }
    printf_console("GL: Detected %.0f MB VRAM\n", videoMemoryMB);
    // InitGL has already turned an unknown amount into 64, so only a reported size below 32 MB is
    // raised here.
    if (videoMemoryMB < 32)
    {
        printf_console("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
        videoMemoryMB = 32;
    }
}

// Probes which colour formats make a complete frame buffer next to a depth
// render buffer.
class FBColorFormatCheckerGL
{
public:
    // Leaves its own frame buffer and depth buffer bound, so drawing while the object lives would
    // go to the probe. The depth buffer is 8 by 8 like the texture, because EXT_framebuffer_object
    // wants all attachments to have one size. The frame buffer entry points must be loaded.
    FBColorFormatCheckerGL()
    {
        // The context draws into a frame buffer of its own: restore it, not 0.
        GLint framebuffer = 0, renderbuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbuffer);
        m_PreviousFramebuffer = GLuint(framebuffer);
        m_PreviousRenderbuffer = GLuint(renderbuffer);
        TOVIXGL_glGenFramebuffersEXT(1, &m_Framebuffer);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Framebuffer);
        TOVIXGL_glGenRenderbuffersEXT(1, &m_DepthBuffer);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_DepthBuffer);
        TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, 8, 8);
        glGenTextures(1, &m_Texture);
    }
    // Detaches while the probe's frame buffer is still bound, then rebinds the previous objects
    // and deletes its own. At the end it switches off the texturing that the checks enabled.
    ~FBColorFormatCheckerGL()
    {
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_PreviousFramebuffer);
        TOVIXGL_glDeleteFramebuffersEXT(1, &m_Framebuffer);
        TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_PreviousRenderbuffer);
        TOVIXGL_glDeleteRenderbuffersEXT(1, &m_DepthBuffer);
        glDeleteTextures(1, &m_Texture);
        glDisable(GL_TEXTURE_2D);
    }
    bool CheckFormatSupported(GLint internalFormat, GLenum format, GLenum type)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With level 0 as the last one, the texture is complete without mipmaps. The null image
        // below allocates storage without uploading anything.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 8, 8, 0, format, type, nullptr);
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_Texture, 0);
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                             m_DepthBuffer);
        const GLenum status = TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
        glBindTexture(GL_TEXTURE_2D, 0);
        return status == GL_FRAMEBUFFER_COMPLETE_EXT;
    }

private:
    GLuint m_Framebuffer = 0;
    GLuint m_DepthBuffer = 0;
    GLuint m_Texture = 0;
    GLuint m_PreviousFramebuffer = 0;
    GLuint m_PreviousRenderbuffer = 0;
};

// Fills the record from the current context. The order matters: the version is corrected before
// anything derives from it, program limits are read before npot and the shader level, and the
// driver workarounds run once the capabilities they change are in place. A null version string
// from GL is stored as empty and gives version 0.
void GraphicsCaps::InitGL()
{
    // 1-3: version, names, and the version some drivers misreport.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    versionText = version ? version : "";
    int major = 0, minor = 0;
    ParseGLVersion(versionText.c_str(), major, minor);
    int versionNumber = major * 10 + minor;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    rendererName = renderer ? renderer : "";
    vendorName = vendor ? vendor : "";
    AdjustBuggyVersionGL(versionNumber, major, minor, vendorName, rendererName);
    glVersion = versionNumber;
    char summary[200];
    snprintf(summary, sizeof(summary), "OpenGL %d.%d [%s]", major, minor, versionText.c_str());
    versionSummary = summary;

    // 4-5: what the driver cannot tell.
    GPUInfoGL info;
    gGPUInfoSource(info);
    vendorID = info.vendorID;
    deviceID = info.deviceID;
    // 0 stands for unknown and becomes 64 MB, so later size tests have an amount to work on.
    videoMemoryMB = info.videoMemoryMB > 0 ? info.videoMemoryMB : 64;
    driverText = versionText;

    printf_console("OpenGL:\n");
    printf_console("    Version:  %s\n", versionSummary.c_str());
    printf_console("    Renderer: %s\n", rendererName.c_str());
    printf_console("    Vendor:   %s\n", vendorName.c_str());
    printf_console("    VRAM:     %.0f MB\n", videoMemoryMB);
    printf_console("    Extensions: %s\n", GetExtensionsString());

    // 8: fixed values and limits.
    usesPresentBlit = true;
    maxSwapInterval = 4;
    hasHalfFloatVertex = QueryExtensionGL("GL_ARB_half_float_vertex");
    needsToSwizzleVertexColors = false;
    maxLights = std::clamp(GetGLInteger(GL_MAX_LIGHTS, 8), 0, 8);
    maxTextureSize = GetGLInteger(GL_MAX_TEXTURE_SIZE, 256);
    maxCubeMapSize = GetGLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 64);
    maxRenderTextureSize = maxTextureSize;

    // 9: blending, GLSL, program limits, combiners.
    hasBlendSquare = QueryExtensionGL("GL_NV_blend_square");
    hasSeparateAlphaBlend = QueryExtensionGL("GL_EXT_blend_func_separate");
    // The separate equation matters only together with separate alpha factors. Without
    // GL_EXT_blend_func_separate it counts as present; with it, GL_EXT_blend_equation_separate is
    // required, or subtract and min/max are both off.
    const bool separateEquation = !hasSeparateAlphaBlend || QueryExtensionGL("GL_EXT_blend_equation_separate");
    hasBlendSub = QueryExtensionGL("GL_EXT_blend_subtract") && separateEquation;
    hasBlendMinMax = QueryExtensionGL("GL_EXT_blend_minmax") && separateEquation;
    hasGLSL = QueryExtensionGL("GL_ARB_shader_objects") && QueryExtensionGL("GL_ARB_vertex_shader") &&
              QueryExtensionGL("GL_ARB_fragment_shader");
    vertexMaxNativeInstructions = GetProgramInteger(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    maxVertexAttribs = std::min(GetProgramInteger(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_ATTRIBS_ARB), 16);
    fragmentMaxNativeInstructions =
        GetProgramInteger(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
    fragmentMaxNativeTemporaries = GetProgramInteger(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
    fragmentMaxNativeAluInstructions =
        GetProgramInteger(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB);
    fragmentMaxNativeTexInstructions =
        GetProgramInteger(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB);
    hasTextureEnvCombine3ATI = QueryExtensionGL("GL_ATI_texture_env_combine3");
    hasTextureEnvCombine4NV = QueryExtensionGL("GL_NV_texture_env_combine4");

    // 10-11: texture units, anisotropy, LOD bias.
    maxTexUnits = std::clamp(GetGLInteger(GL_MAX_TEXTURE_UNITS, 1), 1, 32);
    maxTexImageUnits = std::min(GetGLInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 1), 32);
    maxTexCoords = std::min(GetGLInteger(GL_MAX_TEXTURE_COORDS, 1), 8);
    hasAnisoFilter = QueryExtensionGL("GL_EXT_texture_filter_anisotropic");
    // Without the extension GL does not know this query, so 1 (no anisotropy) is set without
    // asking.
    maxAnisoLevel = hasAnisoFilter ? GetGLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    hasMipLevelBias = glVersion > 13 || QueryExtensionGL("GL_EXT_texture_lod_bias");

    // 12: S3TC from the extension. Drivers may leave one of the DXT formats out
    // of GL_COMPRESSED_TEXTURE_FORMATS while decoding all of them.
    hasS3TCCompression = QueryExtensionGL("GL_EXT_texture_compression_s3tc");

    // 13-14: buffers, fences, 3D textures, NPOT.
    hasARBMapBufferRange = QueryExtensionGL("GL_ARB_map_buffer_range");
    hasARBSync = QueryExtensionGL("GL_ARB_sync");
    hasAppleFence = QueryExtensionGL("GL_APPLE_fence");
    hasAppleFlushBufferRange = QueryExtensionGL("GL_APPLE_flush_buffer_range");
    // 3D textures are core from GL 1.2, which is 12 here.
    has3DTexture = glVersion > 11 || QueryExtensionGL("GL_EXT_texture3D");
    // Support is graded: no extension gives 0, a native fragment instruction limit up to 4095
    // gives 1, and a limit of 4096 or more gives 2.
    if (QueryExtensionGL("GL_ARB_texture_non_power_of_two"))
        npot = fragmentMaxNativeInstructions <= 4095 ? 1 : 2;
    else
        npot = 0;
    npotRT = npot;

    // 15: queries, multisampling, sRGB, render targets, stencil.
    hasTimerQuery = QueryExtensionGL("GL_EXT_timer_query") || QueryExtensionGL("GL_ARB_timer_query") || glVersion >= 33;
    hasMultiSample = QueryExtensionGL("GL_ARB_multisample") && QueryExtensionGL("GL_EXT_framebuffer_multisample");
    maxSamples = hasMultiSample ? GetGLInteger(GL_MAX_SAMPLES_EXT, 1) : 1;
    hasSRGBReadWrite = QueryExtensionGL("GL_EXT_texture_sRGB") && QueryExtensionGL("GL_EXT_framebuffer_sRGB");
    hasRenderToTexture = QueryExtensionGL("GL_EXT_framebuffer_object");
    hasRenderToCubemap = hasRenderToTexture;
    hasRenderTargetStencil = QueryExtensionGL("GL_EXT_packed_depth_stencil");
    maxMRTs = QueryExtensionGL("GL_ARB_draw_buffers") ? std::clamp(GetGLInteger(GL_MAX_DRAW_BUFFERS_ARB, 1), 1, 4) : 1;
    hasStencil = true;
    hasTwoSidedStencil = glVersion >= 20;
    hasNativeDepthTexture = true;
    prePassProvidesDepthTexture = true;
    hasForwardObjectsIntoDepth = true;
    for (int i = 0; i <= 14; ++i)
        supportsTextureFormat[i] = true;

    // 16: render-texture formats, probing the packed 16-bit ones.
    bool* rt = supportsRenderTextureFormat;
    rt[0] = hasRenderToTexture;
    rt[1] = QueryExtensionGL("GL_ARB_depth_texture");
    // The checker calls the frame buffer entry points without testing them, so the probe needs the
    // extension and a loaded pointer. Otherwise entries 4 to 6 are not written.
    if (hasRenderToTexture && TOVIXGL_glGenFramebuffersEXT != nullptr)
    {
        // Lives only in this block: its destructor restores the previous bindings before detection
        // goes on.
        FBColorFormatCheckerGL checker;
        rt[4] = checker.CheckFormatSupported(GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        rt[5] = checker.CheckFormatSupported(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4);
        rt[6] = checker.CheckFormatSupported(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1);
    }

    // 17: float and RG formats.
    const bool halfFloat = hasRenderToTexture && QueryExtensionGL("GL_ARB_texture_float") &&
                           QueryExtensionGL("GL_ARB_half_float_pixel");
    const bool fullFloat = hasRenderToTexture && QueryExtensionGL("GL_ARB_texture_float") &&
                           (QueryExtensionGL("GL_ARB_color_buffer_float") || QueryExtensionGL("GL_APPLE_float_pixels"));
    const bool rg = QueryExtensionGL("GL_ARB_texture_rg");
    rt[2] = halfFloat;
    rt[11] = fullFloat;
    rt[12] = fullFloat && rg;
    rt[13] = halfFloat && rg;
    rt[14] = fullFloat && rg;
    rt[15] = halfFloat && rg;
    rt[16] = hasRenderToTexture && rg;
    rt[7] = hasRenderToTexture;

    // 18: shadow-map comparison sampling.
    hasNativeShadowMap = QueryExtensionGL("GL_ARB_depth_texture") && QueryExtensionGL("GL_ARB_fragment_program_shadow");
    rt[3] = hasNativeShadowMap;
    hasNativeShadowMapGL = hasNativeShadowMap;
    hasShadowCollectorPass = true;

    // 19-21.
    hasFrameBufferBlit = QueryExtensionGL("GL_EXT_framebuffer_blit");
    hasAutoMipMapGeneration = glVersion > 13 || QueryExtensionGL("GL_SGIS_generate_mipmap");
    hasSparseTextures = QueryExtensionGL("GL_ARB_texture_storage") && QueryExtensionGL("GL_ARB_sparse_texture") &&
                        QueryExtensionGL("GL_ARB_internalformat_query");
    DetectDriverBugsGL();
    // All four limits must be met: 1024, 512, 512 and 32 give 30, while 31 temporaries give 20.
    // The pre-pass loop needs 30, so SharedCapsPostInitialize has to run after this.
    shaderLevel = (fragmentMaxNativeInstructions >= 1024 && fragmentMaxNativeTexInstructions >= 512 &&
                   fragmentMaxNativeAluInstructions >= 512 && fragmentMaxNativeTemporaries >= 32)
                      ? 30
                      : 20;
}
