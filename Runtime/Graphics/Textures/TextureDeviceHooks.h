#pragma once
// Where textures meet the player's settings and the device's life: quality
// levels set the anisotropy mode and master texture limit; a device resource
// reload or rebuild unloads and uploads every texture again.

// The quality level's anisotropic mode (0 off, 1 per texture, 2 forced) and
// master texture limit; every texture is uploaded again when the limit changes.
void SetTextureLimitsFromQuality(int anisotropicTextures, int masterTextureLimit);

// Installs the device's texture reload callback and the device re-creation
// walks (release: a forced unload; rebuild: an upload of every texture).
void InstallTextureDeviceHooks();

// Runs once every texture is uploaded again on a rebuilt device (fonts empty
// their glyph caches there). Null for none.
typedef void (*TextureDeviceRebuiltListener)();
void SetTextureDeviceRebuiltListener(TextureDeviceRebuiltListener listener);
TextureDeviceRebuiltListener GetTextureDeviceRebuiltListener();
