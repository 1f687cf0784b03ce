/*
 * Fills the GL function pointers that callers use for entry points beyond GL 1.x. InitGLExtensions
 * opens the GL library once, keeps its handle, then asks EGL for each name in the entry-point
 * list; CleanupGLExtensions closes the library.
 */
#include "Runtime/GfxDevice/opengl/GLExtensions.h"

#include "Runtime/Utilities/LogAssert.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#define TOVIXGL_ENTRY(name, type) type TOVIXGL_##name = nullptr;
#include "Runtime/GfxDevice/opengl/GLEntryPointList.h"
#undef TOVIXGL_ENTRY

void* gBundleRefOpenGL = nullptr;

// The vendor-neutral GL library; EGL resolves the extension entry points.
static const char* const kOpenGLLibrary = "libOpenGL.so.0";

void* LoadSystemBundle(const char* fileName)
{
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr)
        printf_console("LoadSystemBundle - Could not load executable for library '%s'\n", fileName);
    return handle;
}

void* GLGetProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void InitGLExtensions()
{
    if (gBundleRefOpenGL == nullptr)
        gBundleRefOpenGL = LoadSystemBundle(kOpenGLLibrary);
// The list that defined the pointers now fills them, so both stay in step. A repeated call looks
// every name up again.
#define TOVIXGL_ENTRY(name, type) TOVIXGL_##name = reinterpret_cast<type>(GLGetProcAddress(#name));
#include "Runtime/GfxDevice/opengl/GLEntryPointList.h"
#undef TOVIXGL_ENTRY
}

void CleanupGLExtensions()
{
    if (gBundleRefOpenGL == nullptr)
        return;
    dlclose(gBundleRefOpenGL);
    gBundleRefOpenGL = nullptr;
}
