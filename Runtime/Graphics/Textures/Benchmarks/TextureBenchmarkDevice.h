#pragma once
// One OpenGL device for a benchmark run, made current for the texture classes
// each time it is asked for; null where no context can be made.

#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>

inline bool QuietBenchmarkLog(LogType, const char*, va_list)
{
    return false;
}

// Shared by every benchmark file of the program (one device, one scene).
inline GfxDeviceGL* TextureDevice()
{
    static GfxDeviceGL* device = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (GetMasterGraphicsContext().IsValid())
        {
            SetLogEntryHandler(QuietBenchmarkLog);
            device = CreateGLGfxDevice();
            SetLogEntryHandler(nullptr);
            StartSceneForTests();
        }
    }
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}
