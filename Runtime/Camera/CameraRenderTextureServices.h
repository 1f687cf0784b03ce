#pragma once
// What render textures and their temporary pool ask of cameras: the render
// manager's current camera and window. Installed with the camera class and
// removed with it; without a render manager there is neither.
void InstallCameraRenderTextureServices();
void RemoveCameraRenderTextureServices();
