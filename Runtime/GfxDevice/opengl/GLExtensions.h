#pragma once
// Process-wide pointers to every GL entry point beyond the linked GL 1.x
// interface, looked up by name once per device creation with the master
// context current. Callers test the matching GraphicsCaps flag before calling:
// the loader (glvnd) hands out a dispatch stub for any "gl" name, so a
// non-null pointer does not prove the driver implements the call.
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

#define TOVIXGL_ENTRY(name, type) extern type TOVIXGL_##name;
#include "Runtime/GfxDevice/opengl/GLEntryPointList.h"
#undef TOVIXGL_ENTRY

// Handle of the GL library held from loading to clean-up; null when it could
// not be loaded (entry points are then still looked up by name).
extern void* gBundleRefOpenGL;

// Loads the GL library, then every entry point in list order.
void InitGLExtensions();
// Releases the library handle; the pointers keep their values.
void CleanupGLExtensions();
// Address of one entry point, or null when the system has none of that name.
void* GLGetProcAddress(const char* name);
// Loads a system GL library by file name; null (with a console line) on failure.
void* LoadSystemBundle(const char* fileName);
