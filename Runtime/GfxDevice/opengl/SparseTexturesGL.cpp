/*
 * Creates 2D textures whose memory is committed page by page and uploads or releases single tiles
 * of them. Creation asks the driver for the page size of the chosen format, allocates the mip
 * chain, commits the mip tail and then stores a record under the texture ID. The upload call works
 * from that record alone: it finds the level size, checks the tile and the source bytes against
 * it, then commits or releases the page. A texture without a record is ignored by uploads. Both
 * paths first bind the texture through the device, because the GL calls that follow act on the
 * bound texture.
 */
#include "Runtime/GfxDevice/opengl/SparseTexturesGL.h"

#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
struct SparseTextureInfoGL
{
    int width, height;
    int tileWidth, tileHeight;
    // Levels 0 up to this count, exclusive, are committed tile by tile; a level at or above it
    // belongs to the mip tail.
    int sparseLevels;
    uint32_t glFormat, glType;
    int bytesPerPixel;
};

// An entry is written at the end of a successful creation, so its presence means that the size
// checks have passed.
std::map<TextureID, SparseTextureInfoGL> s_SparseTexturesGL;
} // namespace

static RegisterRuntimeInitializeAndCleanup s_SparseTexturesCallbacks(InitializeSparseTexturesGL, DestroySparseTexturesGL);

void InitializeSparseTexturesGL()
{
}

void DestroySparseTexturesGL()
{
    s_SparseTexturesGL.clear();
}

// Drops the record and makes no GL call; the GL texture itself is left alone.
void DeleteSparseTextureGL(TextureID texture)
{
    s_SparseTexturesGL.erase(texture);
}

bool HasSparseTextureGL(TextureID texture)
{
    return s_SparseTexturesGL.count(texture) != 0;
}

// Falls back to 1 when the query is unavailable or yields nothing positive. The result is used as
// a divisor, so it must not be 0, and 1 divides any size.
static int GetInternalFormatInt(GLenum internalFormat, GLenum name)
{
    GLint value = 1;
    if (TOVIXGL_glGetInternalformativ != nullptr)
        TOVIXGL_glGetInternalformativ(GL_TEXTURE_2D, internalFormat, name, 1, &value);
    return value > 0 ? value : 1;
}

SparseTileSizeGL CreateSparseTextureGL(GfxDeviceGL& device, TextureID texture, int width, int height, int format,
                                       int mipCount, TextureColorSpace colorSpace)
{
    const SparseTileSizeGL failed;
    // Removing the old record first means that a failed re-creation leaves the ID without one.
    DeleteSparseTextureGL(texture);
    if (TextureIdMapGL_QueryOrCreate(texture) == 0)
        return failed;
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    if (format == kTexFormatAlpha8)
    {
        ErrorString("Sparse textures on OpenGL can't use Alpha8 format");
        return failed;
    }
    uint32_t internalFormat, glFormat, glType;
    const bool sRGB = colorSpace == kTexColorSpaceSRGB || colorSpace == kTexColorSpaceSRGBXenon;
    if (!GetUncompressedTextureFormatGL(format, sRGB, internalFormat, glFormat, glType) || glFormat == ~0u ||
        width < 1 || height < 1 || mipCount < 1)
    {
        ErrorString(Format("Sparse textures on OpenGL can't use format %i at %ix%i", format, width, height).c_str());
        return failed;
    }
    SparseTileSizeGL tile;
    tile.width = GetInternalFormatInt(internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB);
    tile.height = GetInternalFormatInt(internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB);
    if (width % tile.width != 0 || height % tile.height != 0)
    {
        ErrorString(Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                           "%ix%i; trying to create texture of size %ix%i",
                           tile.width, tile.height, width, height)
                        .c_str());
        return failed;
    }
    // GL accepts the sparse flag only before immutable storage exists, so this has to precede
    // glTexStorage2D.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    if (TOVIXGL_glTexStorage2D != nullptr)
        TOVIXGL_glTexStorage2D(GL_TEXTURE_2D, mipCount, internalFormat, width, height);
    GLint sparseLevels = 1;
    // The count depends on the allocated storage. For example, a 1024-wide texture with 128-wide
    // pages has full pages down to level 3 (128); level 4 is 64 wide.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_NUM_SPARSE_LEVELS_ARB, &sparseLevels);
    if (sparseLevels < 1)
        sparseLevels = 1;
    // One commitment at the first tail level brings in the entire tail, since GL treats the tail
    // as a unit.
    if (sparseLevels < mipCount && TOVIXGL_glTexPageCommitmentARB != nullptr)
        TOVIXGL_glTexPageCommitmentARB(GL_TEXTURE_2D, sparseLevels, 0, 0, 0, std::max(1, width >> sparseLevels),
                                       std::max(1, height >> sparseLevels), 1, GL_TRUE);
    s_SparseTexturesGL[texture] = {width,     height,   tile.width, tile.height, sparseLevels,
                                   glFormat, glType, GetBytesFromTextureFormat(format)};
    return tile;
}

void UploadSparseTextureTileGL(GfxDeviceGL& device, TextureID texture, int tileX, int tileY, int mip,
                               const uint8_t* data, int srcSize, int srcPitch)
{
    auto it = s_SparseTexturesGL.find(texture);
    // The upper bound on mip keeps the shifts below defined for a 32-bit int.
    if (it == s_SparseTexturesGL.end() || mip < 0 || mip >= 32 || tileX < 0 || tileY < 0)
        return;
    const SparseTextureInfoGL& info = it->second;
    const int levelWidth = std::max(1, info.width >> mip), levelHeight = std::max(1, info.height >> mip);
    // Tiles are counted per level: a smaller level has fewer of them.
    if (tileX >= (levelWidth + info.tileWidth - 1) / info.tileWidth ||
        tileY >= (levelHeight + info.tileHeight - 1) / info.tileHeight)
    {
        ErrorString(Format("UploadSparseTextureTile: tile (%i, %i) is outside mip level %i", tileX, tileY, mip).c_str());
        return;
    }
    device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    const int x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // A level smaller than a page still has one tile, cut to the level: with 128-wide pages, a
    // 64-wide level gives (64 + 127) / 128 = 1 tile, 64 texels wide.
    const int width = std::min(info.tileWidth, levelWidth);
    const int height = std::min(info.tileHeight, levelHeight);
    const bool sparseLevel = mip < info.sparseLevels && TOVIXGL_glTexPageCommitmentARB != nullptr;
    if (data == nullptr)
    {
        if (sparseLevel)
            TOVIXGL_glTexPageCommitmentARB(GL_TEXTURE_2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, GL_FALSE);
        return;
    }
    const int rowBytes = width * info.bytesPerPixel;
    const int pitch = srcPitch > 0 ? srcPitch : rowBytes;
    // The last row needs no padding after it. With 512 row bytes, a pitch of 1024 and 128 rows,
    // 1024 * 127 + 512 = 130560 bytes suffice. The 64-bit product can't overflow.
    if (pitch < rowBytes || pitch % std::max(1, info.bytesPerPixel) != 0 ||
        int64_t(pitch) * (height - 1) + rowBytes > int64_t(srcSize))
    {
        ErrorString(Format("UploadSparseTextureTile: tile data too small (%i bytes, pitch %i)", srcSize, srcPitch).c_str());
        return;
    }
    // The page must be resident before the upload, as GL discards writes to uncommitted pages.
    if (sparseLevel)
        TOVIXGL_glTexPageCommitmentARB(GL_TEXTURE_2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, GL_TRUE);
    // GL counts the row length in pixels, which is why the pitch had to be a multiple of the pixel
    // size.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / std::max(1, info.bytesPerPixel));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, info.glFormat, info.glType, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
