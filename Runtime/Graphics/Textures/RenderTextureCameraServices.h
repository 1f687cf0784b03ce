#pragma once
// What render textures and their temporary pool need of the cameras and the
// render manager, which live above this library: the current camera's pixel
// rectangle (camera-relative pool requests) and the window rectangle that
// the back buffer's viewport takes (and whose origin screen reads add). The camera library installs one
// implementation; until then there is no current camera (camera-relative
// requests give null) and binding the back buffer leaves the viewport alone.

#include "Runtime/Math/Rect.h"

class IRenderTextureCameraServices
{
public:
    virtual ~IRenderTextureCameraServices() {}
    // The current camera's pixel rectangle in its target (its camera rect);
    // false when there is none or it no longer exists.
    virtual bool GetCurrentCameraRect(Rectf& rect) = 0;
    // The render manager's window rectangle in pixels; false when there is
    // no window (no render manager), and binding the back buffer then
    // leaves the viewport alone.
    virtual bool GetWindowRect(Rectf& rect) = 0;
    // Flips a window-space viewport vertically when the device needs it.
    virtual void FlipScreenRectIfNeeded(int viewport[4]) = 0;
};

// The services stay the caller's; null uninstalls them.
void SetRenderTextureCameraServices(IRenderTextureCameraServices* services);
IRenderTextureCameraServices* GetRenderTextureCameraServices();

