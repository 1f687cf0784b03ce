#pragma once
// The scene screenshots render and read: the render manager's window and
// on-screen cameras. Installed with the render manager, removed with it.
void InstallCameraScreenshotScene();
void RemoveCameraScreenshotScene();
