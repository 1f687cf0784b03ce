#pragma once
// The drawing helpers' view of cameras and sprites, installed with the
// render manager and removed with it.
void InstallCameraDrawHelperServices();
void RemoveCameraDrawHelperServices();
