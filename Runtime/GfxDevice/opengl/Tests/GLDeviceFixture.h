#pragma once
// A GL device on the master context for tests that upload and draw, with the
// log captured and the capability record restored afterwards (tests switch
// capabilities off to reach fallback paths).
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

class GLDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL_MASTER_CONTEXT();
        SetLogEntryHandler(CaptureLog);
        Log().clear();
        m_Device = CreateGLGfxDevice();
        ASSERT_NE(nullptr, m_Device);
        m_SavedCaps = gGraphicsCaps;
        Log().clear();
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
        SetLogEntryHandler(nullptr);
    }

    GfxDeviceGL& Device() { return *m_Device; }

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool LogContains(const std::string& text)
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    static int LogCount(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : Log())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static bool CaptureLog(LogType, const char* format, va_list args)
    {
        char text[2048];
        vsnprintf(text, sizeof(text), format, args);
        Log().push_back(text);
        return false;
    }

    GfxDeviceGL* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
};
