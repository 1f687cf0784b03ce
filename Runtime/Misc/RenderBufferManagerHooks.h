#pragma once
// Where the temporary render texture pool meets the engine's start-up and
// shutdown: the player's subsystem hooks create the pool while the engine
// initialises without graphics, destroy its textures with all objects and
// free the pool at engine clean-up.

// Sets the three pool entries of the player's subsystem hooks.
void InstallRenderBufferManagerHooks();
// The frame's collection of unused temporary render textures (and, with 0,
// the one after a level load); nothing before the pool exists.
void GarbageCollectTempRenderTextures(int maxAge);
