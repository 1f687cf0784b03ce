#pragma once
// What a camera needs of the render manager: its lists, the current camera
// and the window rectangle. A plain stand-in keeps the window rectangle and
// the current camera until the render manager is linked in.

#include "Runtime/Math/Rect.h"

class Camera;

void CameraManagerAddCamera(Camera& camera);
void CameraManagerRemoveCamera(Camera& camera);
Camera* CameraManagerGetCurrentCamera();
void CameraManagerSetCurrentCamera(Camera* camera);
const Rectf& CameraManagerGetWindowRect();
void CameraManagerSetWindowRect(const Rectf& rect);
