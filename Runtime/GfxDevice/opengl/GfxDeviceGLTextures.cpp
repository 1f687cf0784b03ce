// The GL device's texture operations and read-back, forwarded to the texture
// upload, sparse-texture and read-back code.
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/ReadbackGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

// Forwards the GL device's texture work to the GL helper functions, handing over the device itself
// where the helper takes it. The engine's TextureID is passed through as it is; TextureIdMap ties
// it to a GL name, with 0 treated as no texture. Deletion is the one operation with steps of its
// own here, because it has to keep the map, the sparse-texture and memory records, and the cached
// unit bindings in m_State in agreement. The read-back calls return the helper's success flag.
void GfxDeviceGL::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize,
                                  int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                  int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    UploadTexture2DGL(*this, texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags,
                      skipMipLevels, usageMode, colorSpace);
}

// The colour space parameter is unnamed and goes no further, so the partial upload depends on the
// format alone.
void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y,
                                         int width, int height, int format, TextureColorSpace)
{
    UploadTextureSubData2DGL(*this, texture, srcData, srcSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceGL::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size,
                                    int format, int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace)
{
    UploadTextureCubeGL(*this, texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags,
                        colorSpace);
}

void GfxDeviceGL::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth,
                                  int format, int mipCount, uint32_t uploadFlags)
{
    UploadTexture3DGL(*this, texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
}

void GfxDeviceGL::DeleteTexture(TextureID texture)
{
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    // An ID without a GL name ends here, so deleting the same texture twice does nothing the
    // second time.
    if (name == 0)
        return;
    DeleteSparseTextureGL(texture);
    ReportTextureMemoryFreedGL(texture);
    // The name was copied out of the map beforehand because both this call and the unit scan below
    // need it; the map entry itself goes last.
    glDeleteTextures(1, &name);
    // GL may hand the name out again: no unit may believe it still bound.
    for (DeviceStateGL::TextureUnitStateGL& unit : m_State.textureUnits)
        if (unit.texName == name)
            unit.Invalidate();
    TextureIdMap::RemoveTexture(texture);
}

GfxSparseTileSize GfxDeviceGL::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                   TextureColorSpace colorSpace)
{
    const SparseTileSizeGL tile = CreateSparseTextureGL(*this, texture, width, height, format, mipCount, colorSpace);
    return GfxSparseTileSize{tile.width, tile.height};
}

void GfxDeviceGL::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData,
                                          int srcSize, int srcPitch)
{
    UploadSparseTextureTileGL(*this, texture, tileX, tileY, mip, srcData, srcSize, srcPitch);
}

// The value is the GL name widened to an integer, not an address that can be dereferenced.
intptr_t GfxDeviceGL::GetNativeTexturePointer(TextureID id)
{
    return TextureIdMap::QueryNativeTexture(id);
}

// Four bytes are written per pixel, so rgba32 needs room for at least width * height * 4 bytes:
// 640 by 480 takes 1228800.
bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    return GLReadPixelsWrapper(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
}

bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                int destY)
{
    return ReadbackTextureGL(image, left, bottom, width, height, destX, destY);
}
