#pragma once
// Grab passes of shaders copy what the render manager's current camera has
// drawn so far into a temporary render texture. Installed with the camera
// class and removed with it; outside camera rendering (no current camera)
// grab passes do nothing.
void InstallCameraGrabPassHost();
void RemoveCameraGrabPassHost();
