#pragma once
// Tests that draw need the master context on EGL surfaceless; without a
// driver they skip with the reason instead of failing the run.
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

#include <gtest/gtest.h>

#include <array>

#define REQUIRE_GL_MASTER_CONTEXT()                                                                        \
    do                                                                                                     \
    {                                                                                                      \
        if (!GetMasterGraphicsContext().IsValid())                                                         \
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";    \
    } while (0)

// The RGBA bytes of one pixel of the current read buffer.
inline std::array<int, 4> ReadPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}
