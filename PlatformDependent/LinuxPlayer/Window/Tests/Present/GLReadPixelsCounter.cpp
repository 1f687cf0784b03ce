/*
 * Stands in for glReadPixels: each call adds one to a plain counter that tests read and reset,
 * then goes on to the next definition in library search order.
 */
#include "PlatformDependent/LinuxPlayer/Window/Tests/Present/GLReadPixelsCounter.h"

#include <GL/gl.h>
#include <dlfcn.h>

namespace
{
int gCalls = 0;
}

int GetGLReadPixelsCalls()
{
    return gCalls;
}

void ResetGLReadPixelsCalls()
{
    gCalls = 0;
}

extern "C" void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                             void* pixels)
{
    ++gCalls;
    typedef void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    // RTLD_NEXT skips this definition, which a default lookup could find again and recurse into
    // without end.
    static ReadPixels real = reinterpret_cast<ReadPixels>(dlsym(RTLD_NEXT, "glReadPixels"));
    if (real != nullptr)
        real(x, y, width, height, format, type, pixels);
}
