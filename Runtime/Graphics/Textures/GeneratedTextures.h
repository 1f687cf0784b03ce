#pragma once
// The built-in textures made once in code when graphics are up: plain
// colours, the normal-map default, a grey ramp, the halo spot, the light
// attenuation ramp, the random-rotation tile, the level-of-detail dither mask
// and one default texture per dimension. Shaders see several of them under
// the device's built-in texture names. Main thread only.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class Texture2D;
class Texture3D;
class Cubemap;

namespace builtintex
{
// Makes every built-in texture and binds the device's built-in texture
// names; later calls do nothing.
void GenerateBuiltinTextures();
// Binds the device's built-in texture names to the textures again (after the
// device recreated its resources).
void ReinitBuiltinTextures();
// Destroys the textures and lets the next GenerateBuiltinTextures make them
// again (object-model shutdown, tests).
void ReleaseBuiltinTextures();

// Null before generation or once destroyed.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetRandomRotationTexture();
Texture3D* GetDitherMaskTexture();
Texture3D* GetDefault3DTexture();
Cubemap* GetDefaultCubeTexture();
Texture2D* GetDefault2DTexture();
// The black texture's device handle; generation must have run.
TextureID GetBlackTextureID();

// A texture made from code: registered, Reset, woken with the mode.
Texture2D* CreateTexture2DFromCode(int awakeMode);
Cubemap* CreateCubemapFromCode(int awakeMode);
Texture3D* CreateTexture3DFromCode(int awakeMode);

// Fills a 2D texture pixel by pixel over its stored size (x fastest), then
// uploads it (rebuilding the mip levels when it has them). Hide flags 13,
// anisotropy 0. Null when the size or format is refused.
typedef void (*FillPixel8)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);
typedef void (*FillPixel16)(Texture2D& texture, uint16_t* pixel, int x, int y, int width, int height);
Texture2D* BuildTexture(int width, int height, int format, FillPixel8 fill, bool mipmaps);
Texture2D* BuildTexture(int width, int height, int format, FillPixel16 fill, bool mipmaps);
typedef void (*FillVoxel)(Texture3D& texture, uint8_t* voxel, int x, int y, int z, int width, int height, int depth);
Texture3D* Build3DTexture(int width, int height, int depth, int format, FillVoxel fill);
// The fill function gets each texel's direction from the cube's centre.
typedef void (*FillCubeTexel)(Cubemap& texture, uint8_t* texel, const float direction[3]);
Cubemap* BuildCubeTexture(int size, int format, FillCubeTexel fill);
} // namespace builtintex
