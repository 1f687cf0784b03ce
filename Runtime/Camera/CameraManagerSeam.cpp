/*
 * Keeps one current camera and one window rectangle; adding a camera records nothing, and removing
 * one clears the current camera only if it is the same one.
 */
#include "Runtime/Camera/CameraManagerSeam.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"

namespace
{
PPtr<Camera> s_CurrentCamera;
Rectf s_WindowRect(0.0f, 0.0f, 128.0f, 128.0f);
} // namespace

void CameraManagerAddCamera(Camera&)
{
}

void CameraManagerRemoveCamera(Camera& camera)
{
    if (s_CurrentCamera.GetInstanceID() == camera.GetInstanceID())
        s_CurrentCamera = PPtr<Camera>();
}

Camera* CameraManagerGetCurrentCamera()
{
    // Looked up by ID on each call; anything that is not a camera yields null.
    return dynamic_cast<Camera*>(PPtrToObject(s_CurrentCamera.GetInstanceID()));
}

void CameraManagerSetCurrentCamera(Camera* camera)
{
    s_CurrentCamera = PPtr<Camera>(camera);
}

const Rectf& CameraManagerGetWindowRect()
{
    return s_WindowRect;
}

void CameraManagerSetWindowRect(const Rectf& rect)
{
    s_WindowRect = rect;
}
