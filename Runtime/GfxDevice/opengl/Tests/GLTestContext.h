#pragma once
// Tests that draw need the master context on EGL surfaceless; without a
// driver they skip with the reason instead of failing the run.
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"

#include <gtest/gtest.h>

#define REQUIRE_GL_MASTER_CONTEXT()                                                                        \
    do                                                                                                     \
    {                                                                                                      \
        if (!GetMasterGraphicsContext().IsValid())                                                         \
            GTEST_SKIP() << "no OpenGL context on EGL surfaceless (" << GetEGLDisplayFailure() << ")";    \
    } while (0)
