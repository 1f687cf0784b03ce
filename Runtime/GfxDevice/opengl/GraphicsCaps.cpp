// The device-neutral parts of the capability record: defaults, the minimum
// GPU check, the derived flags and the extension-word search.
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

// Whole-word search in a space-separated list. A plain strstr would find GL_EXT_texture inside
// GL_EXT_texture3D, so a hit counts only between spaces or the ends of the list. A null, empty or
// space-containing name, or a null list, answers false.
bool FindGLExtension(const char* extensions, const char* name)
{
    if (name == nullptr || *name == 0 || strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = strlen(name);
    const char* start = extensions;
    for (;;)
    {
        const char* found = strstr(start, name);
        if (found == nullptr)
            return false;
        const char* end = found + length;
        // The first test keeps found[-1] from reading in front of the list.
        if ((found == extensions || found[-1] == ' ') && (*end == ' ' || *end == 0))
            return true;
        // The name holds no space, so no entry can begin inside the rejected hit, and skipping its
        // full length loses nothing.
        start = end;
    }
}

static std::string FormatWithRenderer(const char* format, const std::string& renderer)
{
    char text[512];
    snprintf(text, sizeof(text), format, renderer.c_str());
    return text;
}

// Returns an empty string when the GPU will do, else the message for the first requirement that
// fails. glVersion is major * 10 + minor, so 1.1 is 11 and is refused. A nonzero renderer skips
// all checks.
std::string GraphicsCaps::CheckGPUSupported(int renderer) const
{
    if (renderer != 0)
        return std::string();
    if (glVersion <= 11)
    {
        char text[512];
        snprintf(text, sizeof(text), "OpenGL 1.2 is required. Your GPU (%s) only supports OpenGL %i.%i",
                 rendererName.c_str(), glVersion / 10, glVersion % 10);
        return text;
    }
    if (!hasGLSL)
        return FormatWithRenderer("OpenGL GLSL support is required. Your GPU (%s) does not support it", rendererName);
    if (!QueryExtensionGL("GL_ARB_vertex_program") || !QueryExtensionGL("GL_ARB_fragment_program"))
        return FormatWithRenderer(
            "OpenGL vertex/fragment program support is required. Your GPU (%s) does not support it", rendererName);
    // Vertex buffers are core since GL 1.5, and multitexture, cube maps and dot3 since 1.3, so
    // newer versions leave early and only older ones need the extensions.
    if (glVersion >= 15)
        return std::string();
    if (!QueryExtensionGL("GL_ARB_vertex_buffer_object"))
        return FormatWithRenderer("OpenGL vertex buffer support is required. Your GPU (%s) does not support it",
                                  rendererName);
    if (glVersion >= 13)
        return std::string();
    if (!QueryExtensionGL("GL_ARB_multitexture"))
        return FormatWithRenderer("OpenGL multitexture support is required. Your GPU (%s) does not support it",
                                  rendererName);
    if (!QueryExtensionGL("GL_ARB_texture_cube_map"))
        return FormatWithRenderer("OpenGL cubemap support is required. Your GPU (%s) does not support it",
                                  rendererName);
    if (!QueryExtensionGL("GL_ARB_texture_env_dot3"))
        return FormatWithRenderer("OpenGL dot3 combiner support is required. Your GPU (%s) does not support it",
                                  rendererName);
    return std::string();
}

// The machine's memory as systeminfo::GetPhysicalMemoryMB reads it, read here
// so that the device library need not link the platform library; 0: unknown.
static int GetPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // The product is formed in 64 bits: 262144 pages of 4096 bytes give 1024 MB.
    return int((long long)pages * pageSize / (1024 * 1024));
}

// Combines flags that detection has already set, so it must run after InitGL and its driver
// workarounds. Unknown memory (0) passes the 450 MB test.
void GraphicsCaps::SharedCapsPostInitialize()
{
    const int memoryMB = GetPhysicalMemoryMB();
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[1] &&
                           hasRenderTargetStencil && hasTwoSidedStencil && (memoryMB >= 450 || memoryMB == 0);
}
