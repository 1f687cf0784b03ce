#pragma once
// Window tests need the window system (DISPLAY, which the test command points
// at its own Xvfb) and, to present, an OpenGL context on its connection;
// without them they skip.
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"

#include <gtest/gtest.h>

#define REQUIRE_WINDOW_SYSTEM()                                                            \
    do                                                                                     \
    {                                                                                      \
        if (!InitializeWindowSystem())                                                     \
            GTEST_SKIP() << "no window system (DISPLAY unset or the x11 driver fails)";    \
    } while (0)

#define REQUIRE_WINDOW_AND_GL()                                                              \
    do                                                                                       \
    {                                                                                        \
        REQUIRE_WINDOW_SYSTEM();                                                             \
        if (!GetMasterGraphicsContext().IsValid())                                           \
            GTEST_SKIP() << "no OpenGL context (" << GetEGLDisplayFailure() << ")";          \
    } while (0)
