#pragma once
// The render textures' view of the current camera and the window, installed
// with the camera class and removed with it.
void InstallCameraRenderTextureServices();
void RemoveCameraRenderTextureServices();
