#pragma once
// What render textures and their pool need of the cameras: the render
// manager's current camera's pixel rectangle (camera-relative temporaries,
// such as the image filters' intermediates) and the window rectangle that
// the back buffer's viewport takes. The player installs them at start-up.

void InstallCameraRenderTextureServices();
void UninstallCameraRenderTextureServices();
