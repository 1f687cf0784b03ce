/*
 * Creates GL colour and depth surfaces, makes them the render target, copies between them and
 * destroys them. Creation usually gives a surface texture storage or a render buffer.
 * SetRenderTargetGL then finds or builds a frame buffer object for the exact set of surfaces, mip
 * level and face, and records that set in the s_Active variables. The resolve functions use that
 * record to bind the right frame buffer again when they are done. Destruction removes the cached
 * frame buffers that refer to a surface before freeing it, because the cache compares surfaces by
 * address.
 */
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Zero means the window has no off-screen buffer; GetBackBufferFramebufferGL then asks the main
// context for its frame buffer.
uint32_t gDefaultFBOGL = 0;

namespace
{
// The three format arguments glTexImage2D takes; render buffers use internalFormat alone.
struct FormatTripleGL
{
    GLenum internalFormat, format, type;
};

// By RenderTextureFormat number; zero rows have no GL format.
const FormatTripleGL kColorFormatsGL[17] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE},
    {0, 0, 0},
    {GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB},
    {0, 0, 0},
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {GL_RGBA32F_ARB, GL_BGRA, GL_FLOAT},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_R16F, GL_RED, GL_HALF_FLOAT_ARB},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
};

// Active targets, as the last switch left them.
RenderColorSurfaceGL* s_ActiveColorTargets[kMaxSupportedRenderTargets] = {};
// Zero until the first switch, which ActiveTargetFramebufferGL takes to mean that nothing was set
// yet.
int s_ActiveColorTargetCount = 0;
RenderDepthSurfaceGL* s_ActiveDepthTarget = nullptr;
int s_ActiveMip = 0;
int s_ActiveFace = kCubeFaceUnknown;
// Tells AttachColorSurfaces how many attachments to clear when the fallback frame buffer is reused
// with fewer targets.
int s_AttachedColorTargetCount = 0; // of the shared frame buffer

// Each set of targets is drawn through a frame buffer object of its own, made
// on first use: a switch binds it, where attaching the surfaces to one shared
// frame buffer made the driver check the whole frame buffer again on every
// switch. The oldest is deleted when there are too many.
struct TargetFramebufferGL
{
    // Not owned by the entry; slots from count upwards are null.
    RenderColorSurfaceGL* colors[kMaxSupportedRenderTargets];
    RenderDepthSurfaceGL* depth;
    int count, mipLevel, face;
    uint32_t caps; // the capabilities the attachments depend on
    GLuint name;
};
// The lookup is a linear scan on each switch, so this limit bounds its cost as well as the number
// of GL objects.
const size_t kMaxTargetFramebuffers = 32;
std::vector<TargetFramebufferGL> s_TargetFramebuffers;
// What the active targets are drawn through: one of those, the screen's, or
// the shared one passed in when no frame buffer could be made.
GLuint s_BoundTargetFramebuffer = 0;

// Packs into bits the capabilities that change what is attached or drawn to, so a frame buffer
// built under other settings fails to match. Stencil support and several draw buffers without the
// packed texture bug give 1 + 4 = 5.
uint32_t AttachmentCapsGL()
{
    return (gGraphicsCaps.hasRenderTargetStencil ? 1u : 0u) | (gGraphicsCaps.buggyPackedDepthStencilTexture ? 2u : 0u) |
           (gGraphicsCaps.maxMRTs > 1 && TOVIXGL_glDrawBuffersARB != nullptr ? 4u : 0u);
}

// GL goes back to frame buffer 0 when the bound one is deleted, so the record of the bound name is
// reset to agree with it.
void DeleteTargetFramebufferGL(const TargetFramebufferGL& entry)
{
    if (TOVIXGL_glDeleteFramebuffersEXT != nullptr)
        TOVIXGL_glDeleteFramebuffersEXT(1, &entry.name);
    if (s_BoundTargetFramebuffer == entry.name)
        s_BoundTargetFramebuffer = 0;
}

// Deletes the frame buffers for which uses(entry) is true.
template<class Uses>
void ForgetTargetFramebuffersGL(Uses uses)
{
    // Kept entries slide down and stay in order of creation, which the eviction in
    // BindTargetFramebufferGL relies on. With A, B, C and B forgotten, C moves to slot 1 and the
    // size becomes 2.
    size_t kept = 0;
    for (size_t i = 0; i < s_TargetFramebuffers.size(); ++i)
    {
        if (uses(s_TargetFramebuffers[i]))
            DeleteTargetFramebufferGL(s_TargetFramebuffers[i]);
        else
            s_TargetFramebuffers[kept++] = s_TargetFramebuffers[i];
    }
    s_TargetFramebuffers.resize(kept);
}

// The frame buffer the active targets are drawn through; the shared one
// before any were set.
GLuint ActiveTargetFramebufferGL(uint32_t sharedFBO)
{
    return s_ActiveColorTargetCount > 0 ? s_BoundTargetFramebuffer : sharedFBO;
}

// A number outside the table gives the same zero triple as a row without a GL format, so callers
// need one test for both. The sRGB flag changes ARGB32 only; other formats ignore it.
FormatTripleGL ColorFormatGL(RenderTextureFormat format, uint32_t flags)
{
    if (format < 0 || format >= int(sizeof(kColorFormatsGL) / sizeof(kColorFormatsGL[0])))
        return {0, 0, 0};
    FormatTripleGL triple = kColorFormatsGL[format];
    if (format == kRTFormatARGB32 && (flags & kSurfaceCreateSRGB))
        triple.internalFormat = GL_SRGB8_ALPHA8;
    return triple;
}

// Stencil is included only for 24-bit depth with stencil support. Any value other than the 16-bit
// one otherwise ends in plain 24-bit depth, so the caller decides whether storage is wanted at
// all. 16-bit depth also becomes 24-bit where the driver mishandles it.
FormatTripleGL DepthFormatGL(DepthBufferFormat format)
{
    if (format == kDepthFormat16)
        return {GLenum(gGraphicsCaps.buggy16BitDepth ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16), GL_DEPTH_COMPONENT,
                GL_UNSIGNED_BYTE};
    if (format == kDepthFormat24 && gGraphicsCaps.hasRenderTargetStencil)
        return {GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT};
    return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
}

GLenum TextureTargetGL(TextureDimension dim)
{
    switch (dim)
    {
        case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
        case kTexDim3D: return GL_TEXTURE_3D;
        default: return GL_TEXTURE_2D;
    }
}

// The attachment target of a cube face; -1 (any face) is +X, past -Z is -Z.
GLenum CubeFaceTargetGL(int face)
{
    // GL numbers the six faces in a row starting at +X, so face 3 is
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, which is -Y.
    if (face >= 0 && face <= 5)
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    return face > 5 ? GL_TEXTURE_CUBE_MAP_NEGATIVE_Z : GL_TEXTURE_CUBE_MAP_POSITIVE_X;
}

GLuint TextureNameGL(TextureID texture)
{
    // Callers read a result of 0 as no texture: the attach functions then turn to the render
    // buffer, and the resolve functions give up.
    return GLuint(TextureIdMap::QueryNativeTexture(texture));
}

// Replaces whatever was set on fragment unit 0. The glTexImage2D, mipmap and copy calls that
// follow act on this binding, so nothing may rebind the unit in between.
void BindSurfaceTexture(GfxDeviceGL& device, TextureID texture, TextureDimension dim)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dim, INFINITY);
}

// Limited to 16 reads because glGetError can go on reporting an error when no context is current,
// which would hang an open loop.
void ClearGLErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Multisampled storage where GL takes it: the sample count drops until GL
// reports no error, down to plain storage. 0 samples: no storage.
void AllocateRenderBufferStorage(GLenum internalFormat, int samples, int width, int height)
{
    // With 8 samples asked for and a limit of 4, the counts tried are 4, 3, 2 and then plain
    // storage. The limit is a general one, and a single format may still be refused below it.
    for (int n = std::min(samples, gGraphicsCaps.maxSamples); n >= 1; --n)
    {
        if (n == 1)
        {
            TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
            return;
        }
        // An older error still pending would make a successful allocation look refused and lower
        // the sample count for nothing.
        ClearGLErrors();
        TOVIXGL_glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, n, internalFormat, width, height);
        if (glGetError() == GL_NO_ERROR)
            return;
    }
}

// The new buffer stays bound on return, and the storage calls made after it depend on that.
GLuint CreateRenderBuffer()
{
    GLuint name = 0;
    TOVIXGL_glGenRenderbuffersEXT(1, &name);
    TOVIXGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    return name;
}

// Both ends are included: 1 and 65536 pass, 0 and 65537 do not. The device's own texture size
// limit is not looked at here.
bool CheckSurfaceSize(int width, int height)
{
    if (width >= 1 && height >= 1 && width <= 65536 && height <= 65536)
        return true;
    ErrorString("RenderTexture: invalid surface size");
    return false;
}

// The sample count is recorded as asked for, even where AllocateRenderBufferStorage settles for
// fewer.
void FillBase(RenderSurfaceBase& rs, TextureID texture, int width, int height, int samples, uint32_t flags,
              bool color)
{
    rs.textureID = texture;
    rs.width = width;
    rs.height = height;
    rs.samples = samples;
    rs.flags = flags;
    rs.colorSurface = color;
    rs.backBuffer = false;
}

// The cast must name the type the surface was created as, so colorSurface must not change after
// FillBase or CreateBackBufferSurface set it. GL objects are not touched; their names must be
// deleted beforehand.
void FreeSurface(RenderSurfaceBase* rs)
{
    if (rs->colorSurface)
        delete static_cast<RenderColorSurfaceGL*>(rs);
    else
        delete static_cast<RenderDepthSurfaceGL*>(rs);
}

void CountRenderTargetChange(GfxDeviceGL& device)
{
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.IsEnabled())
        ++stats.GetStateStats().renderTexture;
}
} // namespace

// The off-screen buffer comes first because, where it exists, it stands in for the window. Without
// one, the main context's frame buffer is used, or 0 when there is no main context.
uint32_t GetBackBufferFramebufferGL()
{
    if (gDefaultFBOGL != 0)
        return gDefaultFBOGL;
    GraphicsContextHandle main = GetMainGraphicsContext();
    return main.IsValid() ? GetGraphicsContextGL(main)->framebuffer : 0;
}

RenderSurfaceHandle CreateRenderColorSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height,
                                               int samples, TextureDimension dim, uint32_t flags,
                                               RenderTextureFormat format, uint32_t /*sharedFBO*/)
{
    // All checks come before the allocation, so a refusal has nothing to undo. The range test on
    // format has to stand before format is used as an index.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || int(format) >= int(kGraphicsCapsRenderTextureFormatCount) ||
        !gGraphicsCaps.supportsRenderTextureFormat[format] || !CheckSurfaceSize(width, height))
        return RenderSurfaceHandle();
    const FormatTripleGL triple = ColorFormatGL(format, flags);
    // Depth formats get no colour storage, so a zero triple is an error only for the others.
    if (!IsDepthRTFormat(format) && triple.internalFormat == 0)
    {
        ErrorString("RenderTexture: format has no OpenGL colour format");
        return RenderSurfaceHandle();
    }
    RenderColorSurfaceGL* rs = new RenderColorSurfaceGL();
    FillBase(*rs, texture, width, height, samples, flags, true);
    rs->format = format;
    rs->dim = dim;
    // The ID needs a GL name before it can be bound here and attached by name in
    // AttachColorSurfaces.
    if (texture.IsValid())
        TextureIdMapGL_QueryOrCreate(texture);

    // The colour half of a depth target gets no colour image. When it has neither a texture name
    // nor a render buffer, AttachColorSurfaces sets its draw buffer to GL_NONE.
    if (IsDepthRTFormat(format))
    {
        // A depth-only frame buffer is incomplete on some drivers: give it a
        // colour buffer nobody reads.
        if (gGraphicsCaps.buggyDepthOnlyFramebuffer)
        {
            rs->renderBuffer = CreateRenderBuffer();
            TOVIXGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
        }
        return RenderSurfaceHandle(rs);
    }

    BindSurfaceTexture(device, texture, dim);
    if (dim == kTexDimCUBE)
    {
        // A cube map is complete only when all six faces have storage of the same size and format.
        // The null pixels allocate it and leave the contents undefined.
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(triple.internalFormat), width, height, 0,
                         triple.format, triple.type, nullptr);
        // Nothing has been drawn yet, so this call serves to allocate the smaller levels. Without
        // them a mipmapped lookup would find the texture incomplete, and a mip level above 0 could
        // not be rendered into.
        if (flags & kSurfaceCreateMipmap)
            TOVIXGL_glGenerateMipmapEXT(GL_TEXTURE_CUBE_MAP);
    }
    else if (texture.IsValid())
    {
        const GLenum target = TextureTargetGL(dim);
        glTexImage2D(target, 0, GLint(triple.internalFormat), width, height, 0, triple.format, triple.type, nullptr);
        if (flags & kSurfaceCreateMipmap)
            TOVIXGL_glGenerateMipmapEXT(target);
    }
    else
    {
        // A render buffer cannot be sampled by shaders; ResolveColorSurfaceGL copies it into a
        // surface that has a texture.
        rs->renderBuffer = CreateRenderBuffer();
        AllocateRenderBufferStorage(triple.internalFormat, samples, width, height);
    }
    return RenderSurfaceHandle(rs);
}

RenderSurfaceHandle CreateRenderDepthSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height,
                                               int samples, uint32_t flags, DepthBufferFormat depthFormat,
                                               uint32_t /*sharedFBO*/)
{
    if (!gGraphicsCaps.hasRenderToTexture || !CheckSurfaceSize(width, height))
        return RenderSurfaceHandle();
    RenderDepthSurfaceGL* rs = new RenderDepthSurfaceGL();
    FillBase(*rs, texture, width, height, samples, flags, false);
    rs->depthFormat = depthFormat;
    FormatTripleGL triple = DepthFormatGL(depthFormat);
    if (texture.IsValid())
    {
        TextureIdMapGL_QueryOrCreate(texture);
        BindSurfaceTexture(device, texture, kTexDim2D);
        // The texture gets depth without stencil on these drivers, and AttachDepthSurface leaves
        // the stencil attachment empty to match.
        if (triple.internalFormat == GL_DEPTH24_STENCIL8_EXT && gGraphicsCaps.buggyPackedDepthStencilTexture)
            triple = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(triple.internalFormat), width, height, 0, triple.format, triple.type,
                     nullptr);
        // Only level 0 exists. GL's default minifying filter expects a mip chain, so without this
        // line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The sampler compares instead of returning the depth: against a stored 0.5, a reference
        // of 0.4 gives 1 and a reference of 0.6 gives 0.
        if (flags & kSurfaceCreateShadowmap)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    else if (depthFormat == kDepthFormat16 || depthFormat == kDepthFormat24)
    {
        // A surface of any other depth format is still returned as a valid handle, with no storage
        // allocated for it.
        rs->renderBuffer = CreateRenderBuffer();
        AllocateRenderBufferStorage(triple.internalFormat, samples, width, height);
    }
    return RenderSurfaceHandle(rs);
}

// Tells SetRenderTargetGL that a switch would change nothing. The counts are compared first, so
// the loop reads only slots in use on both sides; the order of the colours matters.
static bool SameTargets(int count, RenderColorSurfaceGL* const* colors, RenderDepthSurfaceGL* depth, int mipLevel,
                        int face)
{
    if (count != s_ActiveColorTargetCount || depth != s_ActiveDepthTarget || mipLevel != s_ActiveMip ||
        face != s_ActiveFace)
        return false;
    for (int i = 0; i < count; ++i)
        if (colors[i] != s_ActiveColorTargets[i])
            return false;
    return true;
}

// Attaches the colour surfaces to the bound frame buffer, detaching what it
// had beyond them (attached: its colour attachment count, updated); true when
// the first one has no colour.
static bool AttachColorSurfaces(int count, RenderColorSurfaceGL* const* colors, int mipLevel, int face, int& attached)
{
    GLenum drawBuffers[kMaxSupportedRenderTargets] = {}; // GL_NONE
    bool firstHasNoColor = false;
    for (int i = 0; i < count; ++i)
    {
        const GLenum attachment = GL_COLOR_ATTACHMENT0_EXT + i;
        RenderColorSurfaceGL* rs = colors[i];
        const GLuint name = rs ? TextureNameGL(rs->textureID) : 0;
        drawBuffers[i] = attachment;
        // A texture takes precedence over a render buffer. A null surface, or one with neither, is
        // detached in the last branch and gets no draw buffer.
        if (rs && name != 0)
        {
            const GLenum target = rs->dim == kTexDimCUBE ? CubeFaceTargetGL(face) : GLenum(GL_TEXTURE_2D);
            TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, target, name, mipLevel);
        }
        else if (rs && rs->renderBuffer != 0)
            TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, rs->renderBuffer);
        else
        {
            TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, 0);
            drawBuffers[i] = GL_NONE;
            if (i == 0)
                firstHasNoColor = true;
        }
    }
    // With 3 colours attached before and 1 now, attachments 1 and 2 are cleared. Left in place,
    // they could make the frame buffer incomplete, for instance by differing in size or sample
    // count.
    for (int i = count; i < attached; ++i)
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D, 0, 0);
    attached = count;

    // glDrawBuffer names a single buffer, so two or more targets need the ARB call; where that is
    // not available, drawing reaches the first target only. The choice is stored in the frame
    // buffer object, so a cached one does not need it made again.
    if (count >= 2 && gGraphicsCaps.maxMRTs > 1 && TOVIXGL_glDrawBuffersARB != nullptr)
        TOVIXGL_glDrawBuffersARB(count, drawBuffers);
    else
        glDrawBuffer(drawBuffers[0]);
    // A read buffer that names an empty attachment makes the frame buffer incomplete, hence
    // GL_NONE when the first target has no colour.
    glReadBuffer(firstHasNoColor ? GL_NONE : GL_COLOR_ATTACHMENT0_EXT);
    return firstHasNoColor;
}

static void AttachDepthSurface(RenderColorSurfaceGL* firstColor, RenderDepthSurfaceGL* depth)
{
    const GLuint depthTexture = depth ? TextureNameGL(depth->textureID) : 0;
    const bool packed = depth && depth->depthFormat == kDepthFormat24;
    // Drivers that cannot attach packed depth-stencil textures draw into the
    // render buffer instead.
    const bool useRenderBuffer = gGraphicsCaps.buggyPackedDepthStencilTexture && firstColor &&
                                 firstColor->textureID.IsValid() && packed;
    if (depthTexture == 0 || useRenderBuffer)
    {
        // Without a depth surface rb is 0, which detaches the depth and stencil an earlier set may
        // have left in the shared frame buffer.
        const GLuint rb = depth ? depth->renderBuffer : 0;
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, rb);
        // Packed storage holds both depth and stencil, so one render buffer goes on both
        // attachment points. 16-bit depth has no stencil and clears that point.
        const bool stencil = gGraphicsCaps.hasRenderTargetStencil && packed;
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                             stencil ? rb : 0);
        return;
    }
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0);
    // With the packed texture bug the texture was created as depth only, so there is no stencil in
    // it to attach.
    const bool stencil = gGraphicsCaps.hasRenderTargetStencil && packed && !gGraphicsCaps.buggyPackedDepthStencilTexture;
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                      stencil ? depthTexture : 0, 0);
}

// Binds the frame buffer of these targets, made and attached when it is new.
// Without frame buffer names to spare (no extension) the given one is used
// and attached every time.
static void BindTargetFramebufferGL(int count, RenderColorSurfaceGL* const* colors, RenderDepthSurfaceGL* depth, int mipLevel,
                                    int face, uint32_t fallback)
{
    const uint32_t caps = AttachmentCapsGL();
    // The whole key must match, including the order of the colours: {A, B} and {B, A} get separate
    // frame buffers because their attachment numbers differ. A hit only binds, since attachments
    // and draw buffers are kept in the object.
    for (const TargetFramebufferGL& entry : s_TargetFramebuffers)
    {
        if (entry.count != count || entry.depth != depth || entry.mipLevel != mipLevel || entry.face != face || entry.caps != caps)
            continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i)
            same = entry.colors[i] == colors[i];
        if (!same)
            continue;
        s_BoundTargetFramebuffer = entry.name;
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, entry.name);
        return;
    }
    GLuint name = 0;
    if (TOVIXGL_glGenFramebuffersEXT != nullptr)
        TOVIXGL_glGenFramebuffersEXT(1, &name);
    // GL does not hand out 0 as a new name, so 0 means no frame buffer was made.
    if (name == 0)
    {
        s_BoundTargetFramebuffer = fallback;
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fallback);
        AttachColorSurfaces(count, colors, mipLevel, face, s_AttachedColorTargetCount);
        // The first colour is read whatever count is, so count must be at least 1;
        // SetRenderTargetGL refuses less.
        AttachDepthSurface(colors[0], depth);
        return;
    }
    if (s_TargetFramebuffers.size() >= kMaxTargetFramebuffers)
    {
        // The front entry is the oldest by creation, not by last use: with 32 held, the 33rd set
        // deletes the first one made, even if it was drawn to a moment ago. This comes before the
        // new name is recorded, because deleting may reset s_BoundTargetFramebuffer.
        DeleteTargetFramebufferGL(s_TargetFramebuffers.front());
        s_TargetFramebuffers.erase(s_TargetFramebuffers.begin());
    }
    TargetFramebufferGL entry = {};
    for (int i = 0; i < count; ++i)
        entry.colors[i] = colors[i];
    entry.depth = depth;
    entry.count = count;
    entry.mipLevel = mipLevel;
    entry.face = face;
    entry.caps = caps;
    entry.name = name;
    s_TargetFramebuffers.push_back(entry);
    s_BoundTargetFramebuffer = name;
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    int attached = 0; // a new frame buffer has none
    AttachColorSurfaces(count, colors, mipLevel, face, attached);
    AttachDepthSurface(colors[0], depth);
}

// True means the targets changed. False covers both a refused argument and a set that is already
// active, so it is not by itself an error. The order is bind, rebuild the previous target's mips,
// then record the new set, since the mip step still needs the old record.
bool SetRenderTargetGL(GfxDeviceGL& device, int count, const RenderSurfaceHandle* colorHandles,
                       RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, uint32_t framebuffer)
{
    if (count < 1 || count > kMaxSupportedRenderTargets || colorHandles == nullptr)
    {
        ErrorString("SetRenderTargets: between 1 and 4 colour targets are needed");
        return false;
    }
    // An empty handle becomes a null surface, which is allowed and ends up as an attachment
    // without colour.
    RenderColorSurfaceGL* colors[kMaxSupportedRenderTargets] = {};
    for (int i = 0; i < count; ++i)
        colors[i] = static_cast<RenderColorSurfaceGL*>(colorHandles[i].object);
    RenderDepthSurfaceGL* depth = static_cast<RenderDepthSurfaceGL*>(depthHandle.object);
    // Nothing is bound on this path. It relies on the resolve functions binding the active frame
    // buffer again when they finish.
    if (SameTargets(count, colors, depth, mipLevel, face))
        return false;
    CountRenderTargetChange(device);

    // The back buffer is bound by name and stays out of the cache. Its depth surface is recorded
    // below but not attached, as the window's frame buffer brings its own.
    if (colors[0] && colors[0]->backBuffer)
    {
        s_BoundTargetFramebuffer = GetBackBufferFramebufferGL();
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s_BoundTargetFramebuffer);
    }
    else
        BindTargetFramebufferGL(count, colors, depth, mipLevel, face, framebuffer);

    // Rendering into the previous target has ended: rebuild its mip chain.
    RenderColorSurfaceGL* previous = s_ActiveColorTargetCount > 0 ? s_ActiveColorTargets[0] : nullptr;
    // Both flags are required: a texture with mips but without automatic generation keeps the
    // levels it has.
    const uint32_t autoMips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
    if (previous && (previous->flags & autoMips) == autoMips && TextureNameGL(previous->textureID) != 0)
    {
        BindSurfaceTexture(device, previous->textureID, previous->dim);
        TOVIXGL_glGenerateMipmapEXT(TextureTargetGL(previous->dim));
    }

    // Every slot is written, not just the first count, so a switch from 3 targets to 1 leaves no
    // pointers to surfaces that may be destroyed later.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        s_ActiveColorTargets[i] = i < count ? colors[i] : nullptr;
    s_ActiveColorTargetCount = count;
    s_ActiveDepthTarget = depth;
    s_ActiveMip = mipLevel;
    s_ActiveFace = face;
    return true;
}

// An index in range but beyond the active count gives a handle to a null surface, because
// SetRenderTargetGL clears those slots.
RenderSurfaceHandle GetActiveRenderColorSurfaceGL(int index)
{
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(s_ActiveColorTargets[index]);
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGL()
{
    return RenderSurfaceHandle(s_ActiveDepthTarget);
}

// No target set, a null first target and the back buffer all count as having colour; the answer is
// false only when the first target has a depth format.
bool IsActiveRenderTargetWithColorGL()
{
    const RenderColorSurfaceGL* first = s_ActiveColorTargets[0];
    return s_ActiveColorTargetCount == 0 || first == nullptr || first->backBuffer || !IsDepthRTFormat(first->format);
}

void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle dest, uint32_t sharedFBO, uint32_t helperFBO)
{
    RenderSurfaceBase* src = source.object;
    RenderSurfaceBase* dst = dest.object;
    if (src == nullptr || dst == nullptr || !src->colorSurface || !dst->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The source must be a render buffer and the destination a texture, so a source that was
    // created with a texture normally has nothing to resolve and ends in the warning below.
    const GLuint sourceBuffer = static_cast<RenderColorSurfaceGL*>(src)->renderBuffer;
    const GLuint destTexture = TextureNameGL(dst->textureID);
    if (sourceBuffer == 0 || destTexture == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, sharedFBO);
    TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, sourceBuffer);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, helperFBO);
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, destTexture, 0);
    // Both attachments are in place before the bindings are split: sharedFBO holds the source for
    // reading, helperFBO the destination for drawing.
    TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, sharedFBO);
    TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, helperFBO);
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    // GL resolves a multisampled source only at equal size, so both surfaces need the same width
    // and height when the source has several samples.
    TOVIXGL_glBlitFramebufferEXT(0, 0, src->width, src->height, 0, 0, dst->width, dst->height, GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
    // The helper is used again by the other copies, so a texture left attached would stay in it
    // after its surface is done with.
    TOVIXGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    // The shared frame buffer served as the blit's source only.
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, ActiveTargetFramebufferGL(sharedFBO));
}

void ResolveDepthIntoTextureGL(GfxDeviceGL& device, RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle,
                               uint32_t sharedFBO, uint32_t helperFBO)
{
    RenderDepthSurfaceGL* depth = static_cast<RenderDepthSurfaceGL*>(depthHandle.object);
    if (depth == nullptr || depth->colorSurface)
        return;
    // A depth surface without a GL texture has nowhere to resolve to and is skipped silently,
    // unlike in ResolveColorSurfaceGL.
    const GLuint depthTexture = TextureNameGL(depth->textureID);
    if (depthTexture == 0)
        return;
    if (!gGraphicsCaps.hasFrameBufferBlit)
    {
        // This copies from whatever is bound for reading, so the frame buffer that holds the depth
        // must still be bound when the function is called.
        BindSurfaceTexture(device, depth->textureID, kTexDim2D);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, depth->width, depth->height);
        return;
    }
    RenderColorSurfaceGL* color = static_cast<RenderColorSurfaceGL*>(colorHandle.object);
    // Only the depth bit is blitted, so the colour render buffer attached here is not written. A
    // colour surface with a texture is left out.
    const bool attachColor = color && color->colorSurface && !color->textureID.IsValid() && color->renderBuffer != 0;
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, helperFBO);
    if (attachColor)
        TOVIXGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                             color->renderBuffer);
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0);
    // The helper may have no colour attachment and is complete without one only if it neither
    // draws to nor reads from colour. The setting stays with the helper, so a later colour copy
    // has to choose its draw buffer again.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    TOVIXGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // The depth is read from what the active targets are drawn through.
    const GLuint source = ActiveTargetFramebufferGL(sharedFBO);
    TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, source);
    TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, helperFBO);
    TOVIXGL_glBlitFramebufferEXT(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height,
                                 GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // Depth is detached for the same reason: otherwise the next colour copy through the helper
    // would run with this texture still attached.
    TOVIXGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
    if (attachColor)
        TOVIXGL_glFramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, 0);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, source);
}

void GrabIntoRenderTextureGL(GfxDeviceGL& device, RenderSurfaceHandle dest, int x, int y, int width, int height,
                             uint32_t helperFBO)
{
    RenderSurfaceBase* rs = dest.object;
    if (rs == nullptr)
        return;
    const GLuint texture = TextureNameGL(rs->textureID);
    if (texture == 0)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    // The off-screen window buffer may be multisampled, and glCopyTexSubImage2D cannot read such a
    // frame buffer; a blit can. Other frame buffers take the plain copy below.
    if (gDefaultFBOGL != 0 && GLuint(bound) == gDefaultFBOGL && gGraphicsCaps.hasFrameBufferBlit)
    {
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, helperFBO);
        TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
        TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, gDefaultFBOGL);
        TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, helperFBO);
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
        TOVIXGL_glBlitFramebufferEXT(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                                     GL_NEAREST);
        TOVIXGL_glFramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
        TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(bound));
        return;
    }
    BindSurfaceTexture(device, rs->textureID, kTexDim2D);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

void DestroyRenderSurfaceGL(GfxDeviceGL& device, RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* rs = handle.object;
    // Back buffer surfaces belong to the device and are freed through DestroyBackBufferSurfaceGL.
    // Their handle is left as it is.
    if (rs == nullptr || rs->backBuffer)
        return;
    if (rs->textureID.IsValid())
        device.DeleteTexture(rs->textureID);
    RenderSurfaceHandle backColor = device.GetBackBufferColorSurface();
    // Replaces the whole set of targets, not only the surface being destroyed, so colours and
    // depth that were used with it stop being active too.
    const auto switchToBackBuffer = [&]() {
        WarningString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetRenderTargetGL(device, 1, &backColor, device.GetBackBufferDepthSurface(), 0, kCubeFaceUnknown,
                          gDefaultFBOGL);
    };
    if (rs == s_ActiveDepthTarget)
        switchToBackBuffer();
    // After a switch the count is 1 and slot 0 no longer holds rs, so the loop ends without a
    // second switch.
    for (int i = 0; i < s_ActiveColorTargetCount; ++i)
        if (rs == s_ActiveColorTargets[i])
            switchToBackBuffer();
    // A later surface at the same address must not find these.
    ForgetTargetFramebuffersGL([rs](const TargetFramebufferGL& entry) {
        for (int i = 0; i < entry.count; ++i)
            if (entry.colors[i] == rs)
                return true;
        return entry.depth == rs;
    });
    // A back buffer the device never had leaves nothing to switch to: forget
    // the surface rather than keep a dangling target.
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        if (s_ActiveColorTargets[i] == rs)
            s_ActiveColorTargets[i] = nullptr;
    if (s_ActiveDepthTarget == rs)
        s_ActiveDepthTarget = nullptr;

    // The base type has no renderBuffer, so colorSurface decides which type to read it from. The
    // name is taken before FreeSurface, which destroys the only record of it here.
    const GLuint renderBuffer = rs->colorSurface ? static_cast<RenderColorSurfaceGL*>(rs)->renderBuffer
                                                 : static_cast<RenderDepthSurfaceGL*>(rs)->renderBuffer;
    if (renderBuffer != 0)
        TOVIXGL_glDeleteRenderbuffersEXT(1, &renderBuffer);
    FreeSurface(rs);
    // Only the caller's handle is emptied; copies of it must not be used after this call.
    handle.Reset();
}

template<class Surface>
static RenderSurfaceBase* CreateBackBufferSurface(bool color)
{
    // This surface stands for the window and is given no texture or render buffer. Its backBuffer
    // flag makes SetRenderTargetGL bind the window's frame buffer and DestroyRenderSurfaceGL leave
    // the surface alone.
    Surface* rs = new Surface();
    rs->samples = 1;
    rs->colorSurface = color;
    rs->backBuffer = true;
    return rs;
}

RenderSurfaceBase* CreateBackBufferColorSurfaceGL()
{
    return CreateBackBufferSurface<RenderColorSurfaceGL>(true);
}

RenderSurfaceBase* CreateBackBufferDepthSurfaceGL()
{
    return CreateBackBufferSurface<RenderDepthSurfaceGL>(false);
}

// Frees the record without any GL call, which suffices because CreateBackBufferSurface attaches no
// GL objects to it. Null is accepted.
void DestroyBackBufferSurfaceGL(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        FreeSurface(surface);
}

// Makes GL calls, so the context that owns the frame buffers must be current. The active surfaces
// stay recorded; only the bound name is reset, if it was one of those deleted.
void DeleteTargetFramebuffersGL()
{
    ForgetTargetFramebuffersGL([](const TargetFramebufferGL&) { return true; });
}

void ResetActiveRenderTargetsGL()
{
    // Names of another device's frame buffers are forgotten, not deleted:
    // their context may be gone.
    s_TargetFramebuffers.clear();
    s_BoundTargetFramebuffer = 0;
    for (RenderColorSurfaceGL*& rs : s_ActiveColorTargets)
        rs = nullptr;
    // A count of 0 cannot equal a requested count, which is at least 1, so the next
    // SetRenderTargetGL does not take its targets for already active and binds them.
    s_ActiveColorTargetCount = 0;
    s_ActiveDepthTarget = nullptr;
    s_ActiveMip = 0;
    s_ActiveFace = kCubeFaceUnknown;
    s_AttachedColorTargetCount = 0;
}
