// The GL device's render surfaces and timer queries, forwarded to the
// render-texture and timer-query code with the device's frame buffers.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/TimerQueryGL.h"

// Keeps the device's two framebuffer names and its back buffer surfaces, and hands them to the
// functions that create, bind, resolve and grab surfaces. The framebuffers are made on first
// request, so a device that needs none creates none. Whatever may change the active target also
// refreshes m_ActiveTargetHasColor, which has to agree with the target in use. Setup resets the
// tracked targets before creating the back buffer surfaces, and cleanup resets them before
// destroying these. Timer query calls do nothing where the hardware capability is absent.
void GfxDeviceGL::InitRenderTargetsGL()
{
    // The tracked targets may still point at a previous device's surfaces.
    ResetActiveRenderTargetsGL();
    SetBackBufferColorSurface(CreateBackBufferColorSurfaceGL());
    SetBackBufferDepthSurface(CreateBackBufferDepthSurfaceGL());
}

// Needs the GL context and the loaded entry points; a null delete function means that framebuffers
// are not available. The tracked targets are reset before the back buffer surfaces go, so they do
// not point at destroyed ones.
void GfxDeviceGL::CleanupRenderTargetsGL()
{
    if (TOVIXGL_glDeleteFramebuffersEXT != nullptr)
    {
        if (m_SharedFBO != 0)
            TOVIXGL_glDeleteFramebuffersEXT(1, &m_SharedFBO);
        if (m_HelperFBO != 0)
            TOVIXGL_glDeleteFramebuffersEXT(1, &m_HelperFBO);
    }
    // Zero marks the names as not created, so a later request generates new ones instead of using
    // deleted names.
    m_SharedFBO = m_HelperFBO = 0;
    DeleteTargetFramebuffersGL();
    ResetActiveRenderTargetsGL();
    DestroyBackBufferSurfaceGL(m_BackBufferColor);
    DestroyBackBufferSurfaceGL(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

// The name is taken by reference so that the member itself is filled on first use and returned as
// it is afterwards. Without render-to-texture support it stays 0, which in GL is the default
// framebuffer.
static uint32_t MakeFramebuffer(uint32_t& name)
{
    if (name == 0 && gGraphicsCaps.hasRenderToTexture && TOVIXGL_glGenFramebuffersEXT != nullptr)
        TOVIXGL_glGenFramebuffersEXT(1, &name);
    return name;
}

uint32_t GfxDeviceGL::GetSharedFramebufferGL()
{
    return MakeFramebuffer(m_SharedFBO);
}

uint32_t GfxDeviceGL::GetHelperFramebufferGL()
{
    return MakeFramebuffer(m_HelperFBO);
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                          int /*depth*/, TextureDimension dim,
                                                          RenderTextureFormat format, uint32_t createFlags)
{
    return CreateRenderColorSurfaceGL(*this, textureID, width, height, samples, dim, createFlags, format,
                                      GetSharedFramebufferGL());
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                          TextureDimension /*dim*/, DepthBufferFormat depthFormat,
                                                          uint32_t createFlags)
{
    return CreateRenderDepthSurfaceGL(*this, textureID, width, height, samples, createFlags, depthFormat,
                                      GetSharedFramebufferGL());
}

// An invalid handle returns at once and so avoids the costly context activation at the end.
void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (!rs.IsValid())
        return;
    DestroyRenderSurfaceGL(*this, rs);
    // The destroyed surface may have been part of the active target, so the flag is worked out
    // again.
    m_ActiveTargetHasColor = IsActiveRenderTargetWithColorGL();
    // Unbinds the device's objects and forgets its cached state.
    ActivateGraphicsContext(GetMainGraphicsContext(), false, 0);
}

void GfxDeviceGL::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                   int mipLevel, CubemapFace face)
{
    const uint32_t framebuffer = GetSharedFramebufferGL();
    SetRenderTargetGL(*this, count, colorHandles, depthHandle, mipLevel, face, framebuffer);
    // The colour mask depends on whether the target has colour.
    m_ActiveTargetHasColor = IsActiveRenderTargetWithColorGL();
    // With no blend state counted as current, the next one set cannot be mistaken for already
    // applied, even if it is the same one that was used with the previous target.
    m_State.currentBlendState = nullptr;
}

void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    // Two framebuffers are passed so that source and destination can be attached at the same time.
    ResolveColorSurfaceGL(srcHandle, dstHandle, GetSharedFramebufferGL(), GetHelperFramebufferGL());
}

void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    ResolveDepthIntoTextureGL(*this, colorHandle, depthHandle, GetSharedFramebufferGL(), GetHelperFramebufferGL());
}

void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width,
                                        int height)
{
    // The colour surface receives the pixels; callers without one name the
    // destination second.
    GrabIntoRenderTextureGL(*this, rs.IsValid() ? rs : rd, x, y, width, height, GetHelperFramebufferGL());
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index) const
{
    return GetActiveRenderColorSurfaceGL(index);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface() const
{
    return GetActiveRenderDepthSurfaceGL();
}

// The caller owns the query and gives it back through DeleteTimerQuery.
GfxTimerQuery* GfxDeviceGL::CreateTimerQuery()
{
    return new TimerQueryGL();
}

void GfxDeviceGL::DeleteTimerQuery(GfxTimerQuery* query)
{
    delete query;
}

void GfxDeviceGL::BeginTimerQueries()
{
    if (gGraphicsCaps.hasTimerQuery)
        g_TimerQueriesGL.BeginTimerQueries();
}

void GfxDeviceGL::EndTimerQueries()
{
    if (gGraphicsCaps.hasTimerQuery)
        g_TimerQueriesGL.EndTimerQueries();
}

bool GfxDeviceGL::TimerQueriesIsActive()
{
    // Without the capability the answer is false and the shared query object is not consulted.
    return gGraphicsCaps.hasTimerQuery && g_TimerQueriesGL.IsActive();
}
