#pragma once
// Where textures meet the player's settings and the device's life: quality
// levels set the anisotropy mode and master texture limit; a device resource
// reload or rebuild unloads and uploads every texture again.

// The quality level's anisotropic mode (0 off, 1 per texture, 2 forced) and
// master texture limit; every texture is uploaded again when the limit changes.
void SetTextureLimitsFromQuality(int anisotropicTextures, int masterTextureLimit);

// Installs the device's texture reload callback, the device re-creation walks
// (release: a forced unload; rebuild: an upload of every texture and the
// built-in texture names bound again; render textures drop their surfaces in
// both), the screen manager's blit texture factory and the profiler's read
// of the render textures' count and bytes. The built-in textures are made by
// the render settings' class post-initialisation.
void InstallTextureDeviceHooks();

// Runs once every texture is uploaded again on a rebuilt device (fonts empty
// their glyph caches there). Null for none.
typedef void (*TextureDeviceRebuiltListener)();
void SetTextureDeviceRebuiltListener(TextureDeviceRebuiltListener listener);
TextureDeviceRebuiltListener GetTextureDeviceRebuiltListener();
