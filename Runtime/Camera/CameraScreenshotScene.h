#pragma once
// The scene screenshots render and read: the render manager's window and
// on-screen cameras. Installed with the render manager, removed with it.
void InstallCameraScreenshotScene();
void RemoveCameraScreenshotScene();

// Draws one frame of a super-size shot. The player installs the function its
// frames draw with, so that shots show the GUI and overlays as the screen does;
// null keeps the cameras and overlay canvases alone.
typedef void (*ScreenshotFrameDrawer)();
void SetScreenshotFrameDrawer(ScreenshotFrameDrawer drawer);
