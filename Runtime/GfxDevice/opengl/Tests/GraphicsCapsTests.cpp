/*
 * Checks how GL version strings, extension lists, driver names and memory amounts turn into the
 * fields of GraphicsCaps. The two text tests call plain parsing functions, and the fixture tests
 * mostly fill a GraphicsCaps by hand and run a single step on it, so the expected result follows
 * from a few fields. The last test runs InitGL on a real context and compares the outcome with
 * what GL itself reports. The extension string, the GPU info source and one environment variable
 * are shared by the whole process, so the fixture resets them around its tests.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// InjectGPUInfo gets no argument of its own for the amount, so a test sets it here before InitGL
// runs.
float gInjectedVRAM = 0;
// Stands in for the system query once installed with SetGPUInfoSourceGL. The two IDs are fixed so
// that the real-driver test can recognise them in the caps.
void InjectGPUInfo(GPUInfoGL& info)
{
    info.videoMemoryMB = gInjectedVRAM;
    info.vendorID = 0x10de;
    info.deviceID = 0x1234;
}

// The environment switch is removed before a test as well as after it, because a value inherited
// from the shell would turn off the rules under test. Passing null drops the extension and GPU
// info overrides, so they can't leak into the next test.
class GraphicsCapsTest : public testing::Test
{
protected:
    void SetUp() override { unsetenv("TOVIX_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS"); }
    void TearDown() override
    {
        SetGLExtensionsStringGL(nullptr);
        SetGPUInfoSourceGL(nullptr);
        unsetenv("TOVIX_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    }

    // Built together with the fixture, and gtest makes a new fixture for each test, so no lines
    // carry over from an earlier test.
    ConsoleLineCapture console;
};
} // namespace

TEST(GraphicsCapsText, VersionParse)
{
    struct Case
    {
        const char* text;
        int major, minor;
    };
    // A missing minor number reads as 0, and text after the digits is ignored: "3-beta" gives 3
    // and 0. "12.0" needs a major number of more than one digit, and empty text gives 0 and 0.
    const Case cases[] = {{"2.1 NVIDIA-1.6.18", 2, 1}, {"4.1", 4, 1}, {"3", 3, 0}, {"12.0", 12, 0},
                          {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5}, {"", 0, 0}, {"3-beta", 3, 0}};
    for (const Case& c : cases)
    {
        // Starting at -1 makes a parser that leaves its outputs untouched fail, even on the empty
        // text where 0 and 0 are expected.
        int major = -1, minor = -1;
        ParseGLVersion(c.text, major, minor);
        EXPECT_EQ(c.major, major) << c.text;
        EXPECT_EQ(c.minor, minor) << c.text;
    }
}

TEST(GraphicsCapsText, ExtensionsMatchWholeWords)
{
    const char* list = "GL_EXT_texture3D GL_ARB_multitexture GL_EXT_texture_env GL_ARB_sync";
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    };
    // "GL_EXT_texture" begins two entries of the list but is not an entry itself, so it must not
    // be found. In the last two rows the first hit is part of a longer word ("XGL_A", "GL_AB"),
    // and the search has to go on to the real entry behind it. Null and empty input answer false.
    const Case cases[] = {
        {list, "GL_EXT_texture3D", true},   {list, "GL_EXT_texture", false}, {list, "GL_ARB_sync", true},
        {list, "GL_ARB_multi", false},      {list, "", false},               {list, nullptr, false},
        {list, "GL_ARB_sync GL", false},    {nullptr, "GL_ARB_sync", false}, {"XGL_A GL_A", "GL_A", true},
        {"GL_AB GL_A", "GL_A", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, FindGLExtension(c.list, c.name)) << (c.name ? c.name : "(null)");
}

TEST_F(GraphicsCapsTest, DriverRulesByVendorAndRenderer)
{
    // With this override, extension questions are answered from the string and not from a driver.
    SetGLExtensionsStringGL("GL_EXT_framebuffer_object");
    struct Case
    {
        const char* vendor;
        const char* renderer;
        int maxTextureSize;
        // A pointer to member lets each row name the field it checks; it is read below as
        // caps.*c.flag.
        bool GraphicsCaps::*flag;
        bool expected;
        const char* line; // printed when not null
    };
    // Near misses sit beside the hits. "Big S3 Graphics" keeps its 3D textures, so the vendor name
    // is not matched anywhere in the text, and a GMA 950 name with " 2" added keeps its soft
    // shadows. The GeForce 7300 and 9400 rows differ in maximum texture size as well as in name. A
    // null line means that the output is not checked for that row, not that nothing may be
    // printed.
    const Case cases[] = {
        {"S3 Graphics", "ProSavage", 4096, &GraphicsCaps::has3DTexture, false,
         "GL: Disabling 3D textures because the card does not actually have them"},
        {"Big S3 Graphics", "ProSavage", 4096, &GraphicsCaps::has3DTexture, true, nullptr},
        {"Intel Inc.", "Intel GMA 950 OpenGL Engine", 2048, &GraphicsCaps::disableSoftShadows, true,
         "GL: Disabling soft shadows because of GMA950 driver bugs"},
        {"Intel Inc.", "Intel GMA 950 OpenGL Engine 2", 2048, &GraphicsCaps::disableSoftShadows, false, nullptr},
        {"ATI Technologies Inc.", "ATI Radeon HD", 8192, &GraphicsCaps::buggyProgramLocalParams, true, nullptr},
        {"ATI Technologies Inc.", "ATI Radeon HD", 8192, &GraphicsCaps::buggyPackedDepthStencilTexture, true,
         "GL: buggy packed depth stencil; Deferred rendering will use slower rendering path"},
        {"ATI Technologies Inc.", "ATI Radeon HD", 8192, &GraphicsCaps::hasHalfFloatVertex, false, nullptr},
        {"NVIDIA Corporation", "NVIDIA GeForce 7300", 4096, &GraphicsCaps::hasRenderTargetStencil, false,
         "GL: disabling deferred lighting (buggy packed depth stencil on pre-DX10 GeForce cards)"},
        {"NVIDIA Corporation", "NVIDIA GeForce 9400", 8192, &GraphicsCaps::hasRenderTargetStencil, true, nullptr},
        {"NVIDIA Corporation", "NVIDIA GeForce FX 5200", 4096, &GraphicsCaps::buggyPrecisionHintFastest, true,
         nullptr},
        {"NVIDIA Corporation", "NVIDIA GeForce 8600M GT OpenGL Engine", 8192,
         &GraphicsCaps::hasAutoMipMapGeneration, false, "memory leak on NVIDIA GeForce 8600"},
        {"Mesa", "llvmpipe", 8192, &GraphicsCaps::buggyDepthOnlyFramebuffer, true, nullptr},
    };
    for (const Case& c : cases)
    {
        // Without this, a line printed for an earlier row could satisfy the check of a later one.
        console.Clear();
        GraphicsCaps caps;
        caps.vendorName = c.vendor;
        caps.rendererName = c.renderer;
        caps.maxTextureSize = c.maxTextureSize;
        // These four start as true so that a rule which takes one away becomes visible as false.
        caps.has3DTexture = true;
        caps.hasRenderTargetStencil = true;
        caps.hasHalfFloatVertex = true;
        caps.hasAutoMipMapGeneration = true;
        // Well above the 32 MB limit for suspicious amounts, so the value is logged as it stands.
        caps.videoMemoryMB = 256;
        caps.DetectDriverBugsGL();
        EXPECT_EQ(c.expected, caps.*c.flag) << c.vendor << " / " << c.renderer;
        if (c.line)
        {
            EXPECT_TRUE(console.Contains(c.line)) << c.line;
        }
        EXPECT_TRUE(console.Contains("GL: Detected 256 MB VRAM"));
    }

    // No vendor is set here: the renderer name is enough to bring the texture size limit down from
    // 16384 to 4096.
    GraphicsCaps caps;
    caps.rendererName = "NVIDIA GeForce GT 650M OpenGL Engine";
    caps.maxTextureSize = 16384;
    caps.DetectDriverBugsGL();
    EXPECT_EQ(4096, caps.maxTextureSize);
}

TEST_F(GraphicsCapsTest, WrongVersionOfOldSiSCardsIsLowered)
{
    // The version is major * 10 + minor, and all three values are passed by reference and must
    // change together: 20, 2, 0 become 11, 1, 1.
    int version = 20, major = 2, minor = 0;
    GraphicsCaps::AdjustBuggyVersionGL(version, major, minor, "SiS", "SiS 630/730");
    EXPECT_EQ(11, version);
    EXPECT_EQ(1, major);
    EXPECT_EQ(1, minor);
    EXPECT_TRUE(console.Contains("GL: Wrong GL version reported, treating as GL 1.1"));
    // Just the combined version is reset and checked again. The vendor "A SiS" contains the name
    // but does not start with it, so 20 must survive.
    version = 20;
    GraphicsCaps::AdjustBuggyVersionGL(version, major, minor, "A SiS", "SiS 630/730");
    EXPECT_EQ(20, version);
}

TEST_F(GraphicsCapsTest, LowVideoMemoryIsRaised)
{
    GraphicsCaps caps;
    caps.videoMemoryMB = 16;
    caps.DetectDriverBugsGL();
    // The log shows the amount as detected, 16, while the field ends at 32. The line therefore has
    // to be written before the value is raised.
    EXPECT_TRUE(console.Contains("GL: Detected 16 MB VRAM"));
    EXPECT_TRUE(console.Contains("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)"));
    EXPECT_EQ(32.0f, caps.videoMemoryMB);
}

TEST_F(GraphicsCapsTest, SwitchDisablesEveryWorkaround)
{
    // The value is compared without regard to case.
    for (const char* value : {"YES", "yes", "Yes"})
    {
        console.Clear();
        setenv("TOVIX_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", value, 1);
        GraphicsCaps caps;
        // These names and the low memory amount come from the rules tested above, so a rule that
        // still ran would show up in the flags, the memory field or the log.
        caps.vendorName = "ATI Technologies Inc.";
        caps.rendererName = "Intel GMA 950 OpenGL Engine";
        caps.hasRenderTargetStencil = true;
        caps.videoMemoryMB = 16;
        // Set beforehand to prove that the switch clears this flag and doesn't merely skip the
        // code that sets it.
        caps.buggyDepthOnlyFramebuffer = true;
        caps.DetectDriverBugsGL();
        EXPECT_FALSE(caps.buggyProgramLocalParams);
        EXPECT_FALSE(caps.buggyDepthOnlyFramebuffer);
        EXPECT_FALSE(caps.disableSoftShadows);
        EXPECT_FALSE(caps.buggyPackedDepthStencilTexture);
        EXPECT_TRUE(caps.hasRenderTargetStencil);
        // Raising the amount to 32 counts as a workaround too, so 16 stays.
        EXPECT_EQ(16.0f, caps.videoMemoryMB);
        EXPECT_TRUE(console.Contains("GL: disabling graphics workarounds"));
        EXPECT_FALSE(console.Contains("GL: Detected"));
        EXPECT_FALSE(console.Contains("suspiciously low"));
    }
    // The whole value has to match. "yes please" does not, so the rules run and the flag is on
    // although no vendor or renderer is given.
    setenv("TOVIX_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "yes please", 1);
    GraphicsCaps caps;
    caps.DetectDriverBugsGL();
    EXPECT_TRUE(caps.buggyDepthOnlyFramebuffer);
}

TEST_F(GraphicsCapsTest, MinimumGPUCheck)
{
    struct Case
    {
        int glVersion;
        bool glsl;
        const char* extensions;
        const char* message; // empty: supported
    };
    const char* programs = "GL_ARB_vertex_program GL_ARB_fragment_program";
    // Features that became core need no extension string. Version 15 passes with the two program
    // extensions alone, while 14 also needs the vertex buffer extension and 13 passes once that is
    // listed. Version 12 lists multitexture and cube maps as well and so gets as far as the dot3
    // check. Each failing row gives the first requirement that is not met.
    const Case cases[] = {
        {11, true, programs, "OpenGL 1.2 is required. Your GPU (Card) only supports OpenGL 1.1"},
        {21, false, programs, "OpenGL GLSL support is required. Your GPU (Card) does not support it"},
        {21, true, "GL_ARB_vertex_program",
         "OpenGL vertex/fragment program support is required. Your GPU (Card) does not support it"},
        {15, true, programs, ""},
        {14, true, programs, "OpenGL vertex buffer support is required. Your GPU (Card) does not support it"},
        {13, true, "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object", ""},
        {12, true, "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_vertex_buffer_object GL_ARB_multitexture "
                   "GL_ARB_texture_cube_map",
         "OpenGL dot3 combiner support is required. Your GPU (Card) does not support it"},
    };
    for (const Case& c : cases)
    {
        SetGLExtensionsStringGL(c.extensions);
        GraphicsCaps caps;
        caps.rendererName = "Card";
        caps.glVersion = c.glVersion;
        caps.hasGLSL = c.glsl;
        EXPECT_EQ(c.message, caps.CheckGPUSupported(0)) << c.glVersion;
        // An argument of 2 accepts the card in every row, also those that fail with 0.
        EXPECT_EQ("", caps.CheckGPUSupported(2));
    }
}

TEST_F(GraphicsCapsTest, PrePassNeedsEveryIngredient)
{
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = true;
    caps.hasRenderTargetStencil = true;
    caps.hasTwoSidedStencil = true;
    caps.SharedCapsPostInitialize();
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
    // The second call works on the same object, so the result must be computed afresh: a flag that
    // was only ever switched on would stay true here.
    caps.hasRenderTargetStencil = false;
    caps.SharedCapsPostInitialize();
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
}

TEST_F(GraphicsCapsTest, DetectsTheRealDriver)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_TRUE(ActivateMasterContextGL());
    // Looking up GL entry points needs a current context, so this comes after the activation.
    InitGLExtensions();
    SetGLExtensionsStringGL(nullptr);
    // The source reports 0 MB, which stands for an unknown amount; the caps are expected to fall
    // back to 64 MB below.
    gInjectedVRAM = 0;
    SetGPUInfoSourceGL(InjectGPUInfo);
    GraphicsCaps caps;
    caps.InitGL();

    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    ParseGLVersion(version.c_str(), major, minor);
    // For "4.5 (Compatibility Profile) Mesa 22.3.6" the version is 45 and the summary is "OpenGL
    // 4.5 [4.5 (Compatibility Profile) Mesa 22.3.6]".
    EXPECT_EQ(major * 10 + minor, caps.glVersion);
    EXPECT_EQ("OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " [" + version + "]",
              caps.versionSummary);
    EXPECT_EQ(version, caps.driverText);
    EXPECT_EQ(64.0f, caps.videoMemoryMB);
    EXPECT_EQ(0x10deu, caps.vendorID);
    EXPECT_EQ(0x1234u, caps.deviceID);
    EXPECT_EQ(4, caps.maxSwapInterval);
    EXPECT_TRUE(caps.buggyDepthOnlyFramebuffer);
    EXPECT_EQ(caps.maxTextureSize, caps.maxRenderTextureSize);
    EXPECT_GE(caps.maxLights, 0);
    EXPECT_LE(caps.maxLights, 8);
    EXPECT_LE(caps.maxTexCoords, 8);
    EXPECT_EQ(QueryExtensionGL("GL_EXT_texture_compression_s3tc"), caps.hasS3TCCompression);
    EXPECT_EQ("", caps.CheckGPUSupported(0)) << caps.rendererName;

    // The start-up block, in order.
    const std::vector<std::string> lines = console.Lines();
    ASSERT_GE(lines.size(), 6u);
    // Other lines may come before the block, so its heading is searched for. Captured lines keep
    // their newline.
    size_t first = 0;
    while (first < lines.size() && lines[first] != "OpenGL:\n")
        ++first;
    // Fails when the heading was not found, since first then equals the size, and also when fewer
    // than five lines follow it.
    ASSERT_LT(first + 5, lines.size());
    EXPECT_EQ("    Version:  " + caps.versionSummary + "\n", lines[first + 1]);
    EXPECT_EQ("    Renderer: " + caps.rendererName + "\n", lines[first + 2]);
    EXPECT_EQ("    Vendor:   " + caps.vendorName + "\n", lines[first + 3]);
    EXPECT_EQ("    VRAM:     64 MB\n", lines[first + 4]);
    // A find result of 0 means that the line starts with this text; the rest depends on the
    // driver.
    EXPECT_EQ(0u, lines[first + 5].find("    Extensions: GL_"));
    EXPECT_TRUE(console.Contains("GL: Detected 64 MB VRAM"));

    // Mesa llvmpipe: frame buffers, GLSL, S3TC, map-buffer-range and sync.
    if (caps.rendererName.find("llvmpipe") != std::string::npos)
    {
        EXPECT_TRUE(caps.hasRenderToTexture);
        EXPECT_TRUE(caps.hasGLSL);
        EXPECT_TRUE(caps.hasS3TCCompression);
        EXPECT_TRUE(caps.hasARBMapBufferRange);
        EXPECT_TRUE(caps.hasARBSync);
        EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
        EXPECT_EQ(30, caps.shaderLevel);
    }
    // The format probe leaves the context's own frame buffer bound.
    GLint framebuffer = 0;
    // Compared with the context's own frame buffer name and not with 0, because the context may
    // draw into an off-screen buffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(GLint(GetGraphicsContextGL(GetMasterGraphicsContext())->framebuffer), framebuffer);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
