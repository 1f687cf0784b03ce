/*
 * Copies pixels from the bound frame buffer to memory. ReadbackTextureGL checks the image's format
 * and the destination rectangle, sets GL's packing to the image's row stride and calls
 * GLReadPixelsWrapper. That either reads directly or goes through ReadThroughBlit, when the bound
 * frame buffer is gDefaultFBOGL or has sample buffers. Both routes end in glReadPixels, so the
 * packing set beforehand applies to either.
 */
#include "Runtime/GfxDevice/opengl/ReadbackGL.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

// GL refuses to read a multisampled frame buffer directly (the window's
// off-screen buffer, an anti-aliased render texture): the rectangle is
// resolved by a blit into a plain temporary frame buffer, which is read. The
// source stays bound afterwards. False when GL refused the blit.
static bool ReadThroughBlit(GLuint source, int x, int y, int width, int height, GLenum glFormat, GLenum glType, void* output)
{
    // Errors left by earlier calls are drained first, so that the glGetError after the blit
    // reports only on the calls made here.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    TOVIXGL_glGenFramebuffersEXT(1, &framebuffer);
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    TOVIXGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    TOVIXGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, source);
    TOVIXGL_glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer);
    // A multisample resolve needs equal source and destination sizes. The pixels land at the
    // origin: 64 × 32 read from (10, 20) fills (0, 0) to (64, 32).
    TOVIXGL_glBlitFramebufferEXT(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const bool blitted = glGetError() == GL_NO_ERROR;
    // The source is still bound for reading; binding the temporary to both targets makes
    // glReadPixels take the resolved copy.
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    if (blitted)
        glReadPixels(0, 0, width, height, glFormat, glType, output);
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    TOVIXGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, source);
    TOVIXGL_glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return blitted;
}

bool GLReadPixelsWrapper(int x, int y, int width, int height, uint32_t glFormat, uint32_t glType, void* output)
{
    if (output == nullptr || width <= 0 || height <= 0)
        return false;
    GLint bound = 0, sampleBuffers = 0;
    // Without render-to-texture support bound stays 0, which is the window's own frame buffer.
    if (gGraphicsCaps.hasRenderToTexture)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if ((gDefaultFBOGL != 0 && GLuint(bound) == gDefaultFBOGL) || sampleBuffers > 0)
    {
        if (!gGraphicsCaps.hasFrameBufferBlit)
        {
            ErrorString("Cannot read from image without framebuffer blit extension!");
            return false;
        }
        if (!ReadThroughBlit(GLuint(bound), x, y, width, height, glFormat, glType, output))
        {
            ErrorString("Cannot read from a multisampled image: resolving it failed");
            return false;
        }
        return true;
    }
    glReadPixels(x, y, width, height, glFormat, glType, output);
    return true;
}

bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const int format = int(image.GetFormat());
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatARGB32)
        return false;
    // The rectangle must lie inside the image, or GL would write past its pixels.
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // GL_PACK_ROW_LENGTH counts whole pixels, so at 3 bytes per pixel a row of 64 bytes is
    // refused. The 64-bit sums keep destX + width from overflowing.
    if (image.GetImageData() == nullptr || image.GetRowBytes() < image.GetWidth() * bytesPerPixel ||
        image.GetRowBytes() % bytesPerPixel != 0 || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        int64_t(destX) + width > image.GetWidth() || int64_t(destY) + height > image.GetHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return false;
    }
    const TextureFormatGL& gl = kTextureFormatTable[format];
    glPixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / bytesPerPixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    uint8_t* dest = image.GetRowPtr(destY) + intptr_t(destX) * bytesPerPixel;
    const bool read = GLReadPixelsWrapper(left, bottom, width, height, gl.format, gl.type, dest);
    // Pack state belongs to the context: a row length left set would misplace the rows of later
    // reads.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return read;
}
