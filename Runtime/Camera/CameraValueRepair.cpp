#include "Runtime/Camera/CameraValueRepair.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/FiniteChecks.h"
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
const float kDefaultFar = 1000.0f;
// What IsValidToRender calls empty.
const float kMinimumViewportSize = 0.00001f;
// A viewport is a fraction of its target; one past this many targets wide
// overflows once scaled to pixels (scripts are held to the same).
const float kMaximumViewportFraction = 1e6f;
// Reset's values.
const ColorRGBAf kDefaultBackgroundColor(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
const float kDefaultStereoSeparation = 0.022f;
const float kDefaultStereoConvergence = 10.0f;

void Warn(const Camera& camera, const char* what)
{
    const std::string message = std::string("Camera '") + camera.GetName() + "': " + what;
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, camera.GetInstanceID());
}

bool IsWithinViewportFraction(float value)
{
    return std::fabs(value) <= kMaximumViewportFraction;
}

bool IsUsableViewport(const Rectf& rect)
{
    return IsWithinViewportFraction(rect.x) && IsWithinViewportFraction(rect.y) && IsWithinViewportFraction(rect.width) &&
           IsWithinViewportFraction(rect.height) && rect.width > kMinimumViewportSize && rect.height > kMinimumViewportSize;
}

} // namespace

void RepairImpossibleCameraValues(Camera& camera)
{
    char what[256];
    // A non-finite near plane takes the smallest one: the tests below would
    // keep a NaN, and an infinite one leaves no far plane beyond it.
    if (!std::isfinite(camera.GetNear()) || (!camera.GetOrthographic() && camera.GetNear() < kMinimumNear))
        camera.SetNear(kMinimumNear);
    const float nearClip = camera.GetNear();
    // An infinite far plane takes Reset's, or the nearest beyond the near one.
    if (std::isinf(camera.GetFar()) && camera.GetFar() > 0.0f)
    {
        const float repaired = std::fmax(kDefaultFar, nearClip + kMinimumNear);
        std::snprintf(what, sizeof(what), "far clip plane %g is not finite; it is set to %g.", camera.GetFar(), repaired);
        camera.SetFar(repaired);
        Warn(camera, what);
    }
    if (!(camera.GetFar() >= nearClip + kMinimumNear))
    {
        std::snprintf(what, sizeof(what), "far clip plane %g is not beyond the near clip plane %g; it is set to %g.",
                      camera.GetFar(), nearClip, nearClip + kMinimumNear);
        camera.SetFar(nearClip + kMinimumNear);
        Warn(camera, what);
    }
    // The size and the field of view are read whichever projection is in
    // use: a non-finite one takes Reset's value in either.
    if (!std::isfinite(camera.GetOrthographicSize()))
    {
        std::snprintf(what, sizeof(what), "orthographic size %g is not finite; it is set to %g.", camera.GetOrthographicSize(),
                      kDefaultOrthographicSize);
        camera.SetOrthographicSize(kDefaultOrthographicSize);
        Warn(camera, what);
    }
    if (!std::isfinite(camera.GetFov()))
    {
        std::snprintf(what, sizeof(what), "field of view %g is not finite; it is set to %g.", camera.GetFov(), kDefaultFieldOfView);
        camera.SetFov(kDefaultFieldOfView);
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
        std::snprintf(what, sizeof(what), "viewport rectangle (%g, %g, %g, %g) is empty or out of range; it is set to (0, 0, 1, 1).",
                      rect.x, rect.y, rect.width, rect.height);
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        Warn(camera, what);
    }

    // The clear colour goes to the device as it is; the stereo terms offset
    // both eyes' matrices.
    const ColorRGBAf background = camera.GetBackgroundColor();
    if (!IsFinite(background))
    {
        std::snprintf(what, sizeof(what), "background colour (%g, %g, %g, %g) is not finite; it is set to the default.",
                      background.r, background.g, background.b, background.a);
        camera.SetBackgroundColor(kDefaultBackgroundColor);
        Warn(camera, what);
    }
    if (!std::isfinite(camera.GetStereoSeparation()))
    {
        std::snprintf(what, sizeof(what), "stereo separation %g is not finite; it is set to %g.", camera.GetStereoSeparation(),
                      kDefaultStereoSeparation);
        camera.SetStereoSeparation(kDefaultStereoSeparation);
        Warn(camera, what);
    }
    if (!std::isfinite(camera.GetStereoConvergence()))
    {
        std::snprintf(what, sizeof(what), "stereo convergence %g is not finite; it is set to %g.", camera.GetStereoConvergence(),
                      kDefaultStereoConvergence);
        camera.SetStereoConvergence(kDefaultStereoConvergence);
        Warn(camera, what);
    }
}
