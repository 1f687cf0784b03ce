#pragma once
// Sparse (partially resident) 2D textures: created with the driver's virtual
// page size as tile size, filled or released one tile at a time. The mip
// tail below the sparse levels is committed whole at creation.
//
// Thread warning: the records belong to the thread that owns the GL context.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class GfxDeviceGL;

struct SparseTileSizeGL
{
    int width = 1;
    int height = 1;
};

// Tile size 1 × 1 on failure (logged).
SparseTileSizeGL CreateSparseTextureGL(GfxDeviceGL& device, TextureID texture, int width, int height, int format,
                                       int mipCount, TextureColorSpace colorSpace);
// Null data releases the tile's page (tail levels are never released).
// srcSize bounds the read; srcPitch is the row pitch of the data in bytes.
void UploadSparseTextureTileGL(GfxDeviceGL& device, TextureID texture, int tileX, int tileY, int mip,
                               const uint8_t* data, int srcSize, int srcPitch);
void DeleteSparseTextureGL(TextureID texture);
bool HasSparseTextureGL(TextureID texture);

void InitializeSparseTexturesGL();
void DestroySparseTexturesGL();
