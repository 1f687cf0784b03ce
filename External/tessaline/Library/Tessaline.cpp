/*
 * Creates and releases the global objects of the shader library. InitTessaline returns at once
 * when already initialised, and CleanupTessaline clears that flag, so the pair can be run again. A
 * second pair is registered with the runtime by a static object; its clean-up half forgets
 * interned names, tags and keywords but leaves the property sheet and the texture environments to
 * CleanupTessaline.
 */
#include "External/tessaline/Library/Tessaline.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderParserContext.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <climits>
#include <new>

namespace Tessaline
{
int g_GlobalMaximumShaderLOD = INT_MAX;
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_DefaultTexEnvs = nullptr;
// Neither InitTessaline nor CleanupTessaline sets this or the stencil switch, so both keep their
// values across a restart of the library.
FogMode g_GlobalFogMode = kFogDisabled;
bool g_GlobalAllowShaderStencil = true;

namespace
{
bool s_IsInitialized = false;
}

void InitTessaline()
{
    if (s_IsInitialized)
        return;
    s_IsInitialized = true;

    g_GlobalMaximumShaderLOD = INT_MAX;
    g_GlobalProperties = new PropertySheet();

    // Raw storage so that every entry gets its own dimension.
    void* storage = ::operator new(sizeof(TexEnv) * kTexDimCount);
    g_DefaultTexEnvs = static_cast<TexEnv*>(storage);
    for (int dim = 0; dim < kTexDimCount; ++dim)
        new (&g_DefaultTexEnvs[dim]) TexEnv(TextureDimension(dim));
}

void CleanupTessaline()
{
    // The null tests let this run without an earlier InitTessaline, or twice in a row.
    if (g_GlobalProperties != nullptr)
    {
        g_GlobalProperties->Release();
        g_GlobalProperties = nullptr;
    }
    if (g_DefaultTexEnvs != nullptr)
    {
        // The entries were built by placement new, so each destructor is called by hand before the
        // raw storage is freed; delete[] would not match that allocation.
        for (int dim = 0; dim < kTexDimCount; ++dim)
            g_DefaultTexEnvs[dim].~TexEnv();
        ::operator delete(g_DefaultTexEnvs);
        g_DefaultTexEnvs = nullptr;
    }
    CleanupFastPropertyNames();
    ClearShaderTags();
    keywords::Cleanup();
    ResetShaderParserState();
    s_IsInitialized = false;
}

void StaticInitializeTessaline()
{
}

static RegisterRuntimeInitializeAndCleanup s_TessalineCallbacks(StaticInitializeTessaline, StaticDestroyTessaline);

void StaticDestroyTessaline()
{
    CleanupFastPropertyNames();
    ClearShaderTags();
    keywords::Cleanup();
}
}
