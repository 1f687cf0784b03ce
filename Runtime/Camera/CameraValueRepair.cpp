#include "Runtime/Camera/CameraValueRepair.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
const float kMinimumNear = 0.01f;
const float kMinimumOrthographicSize = 0.01f;
const float kMinimumFieldOfView = 1.0f;
const float kMaximumFieldOfView = 179.0f;
const float kDefaultFieldOfView = 60.0f;
const float kDefaultOrthographicSize = 5.0f;
// What IsValidToRender calls empty.
const float kMinimumViewportSize = 0.00001f;

void Warn(const Camera& camera, const char* what)
{
    const std::string message = std::string("Camera '") + camera.GetName() + "': " + what;
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, camera.GetInstanceID());
}

bool IsUsableViewport(const Rectf& rect)
{
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height) &&
           rect.width > kMinimumViewportSize && rect.height > kMinimumViewportSize;
}
} // namespace

void RepairImpossibleCameraValues(Camera& camera)
{
    char what[256];
    // A NaN near plane takes the smallest one: the tests below would keep it.
    if (std::isnan(camera.GetNear()) || (!camera.GetOrthographic() && camera.GetNear() < kMinimumNear))
        camera.SetNear(kMinimumNear);
    const float nearClip = camera.GetNear();
    if (!(camera.GetFar() >= nearClip + kMinimumNear))
    {
        std::snprintf(what, sizeof(what), "far clip plane %g is not beyond the near clip plane %g; it is set to %g.",
                      camera.GetFar(), nearClip, nearClip + kMinimumNear);
        camera.SetFar(nearClip + kMinimumNear);
        Warn(camera, what);
    }
    if (camera.GetOrthographic())
    {
        const float size = camera.GetOrthographicSize();
        if (!(size > 0.0f))
        {
            const float repaired = std::isnan(size) ? kDefaultOrthographicSize : kMinimumOrthographicSize;
            std::snprintf(what, sizeof(what), "orthographic size %g is not positive; it is set to %g.", size, repaired);
            camera.SetOrthographicSize(repaired);
            Warn(camera, what);
        }
    }
    else
    {
        const float fov = camera.GetFov();
        if (!(fov > 0.0f && fov < 180.0f))
        {
            const float repaired = std::isnan(fov) ? kDefaultFieldOfView
                                                   : (fov <= 0.0f ? kMinimumFieldOfView : kMaximumFieldOfView);
            std::snprintf(what, sizeof(what), "field of view %g is outside (0, 180) degrees; it is set to %g.", fov,
                          repaired);
            camera.SetFov(repaired);
            Warn(camera, what);
        }
    }
    const Rectf rect = camera.GetNormalizedViewportRect();
    if (!IsUsableViewport(rect))
    {
        std::snprintf(what, sizeof(what), "viewport rectangle (%g, %g, %g, %g) is empty or not finite; it is set to (0, 0, 1, 1).",
                      rect.x, rect.y, rect.width, rect.height);
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        Warn(camera, what);
    }
}
