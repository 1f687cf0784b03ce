#pragma once
// The cursors' view of 2D textures: handles, device sizes, images and the
// object ID map. Installed by the windowed player.

// Installs the services, the engine's software-cursor services and the
// player's default-cursor hook.
void InstallCursorTextureServices();
