// Handing the GL context between the main thread and the render thread.
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

void GfxDeviceGL::AcquireThreadOwnership()
{
    void* context = m_OwnedContext;
    if (context == nullptr)
    {
        GraphicsContextHandle main = GetMainGraphicsContext();
        context = main.IsValid() ? GetGraphicsContextGL(main)->context : nullptr;
    }
    if (context != nullptr && GetCurrentContextEGL() != context)
        MakeContextCurrentEGL(context);
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    void* current = GetCurrentContextEGL();
    if (current == nullptr)
        return;
    m_OwnedContext = current;
    // Everything issued here must reach the context before another thread uses it.
    glFlush();
    MakeContextCurrentEGL(nullptr);
}
