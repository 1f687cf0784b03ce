#pragma once
// A GL device on the master context for tests that upload and draw, with the
// console lines captured and the capability record restored afterwards (tests
// switch capabilities off to reach fallback paths).
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <gtest/gtest.h>

class GLDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        m_Device = CreateGLGfxDevice();
        ASSERT_NE(nullptr, m_Device);
        m_SavedCaps = gGraphicsCaps;
        console.Clear();
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }
    void TearDown() override
    {
        if (m_Device)
            TOVIX_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        gGraphicsCaps = m_SavedCaps;
    }

    GfxDeviceGL& Device() { return *m_Device; }

    ConsoleLineCapture console;

private:
    GfxDeviceGL* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
};
