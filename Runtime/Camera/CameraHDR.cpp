// Whether a camera renders in high dynamic range, and the warnings given when
// it asks for it but cannot have it.

#include "Runtime/Camera/Camera.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kPathForward = 1;
const int kPathPrePass = 2;

// Missing quality settings count as no multisampling.
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

// The format index is range-checked before it reaches the capability table, so a negative or too
// large format counts as unsupported, as does having no device.
bool SupportsHDRRenderTexture()
{
    if (!IsGfxDevice())
        return false;
    const int format = int(GetGfxDevice().GetDefaultHDRRTFormat());
    return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}
} // namespace

// With antiAliasing at 4, the forward path gives false and the prepass path true; at 0 the path is
// not evaluated at all.
bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR || !SupportsHDRRenderTexture())
        return false;
    // Multisampled forward targets cannot be floating point.
    return QualityAntiAliasing() == 0 || CalculateRenderingPath() == kPathPrePass;
}

// The two checks are independent, so one call can log both warnings. The camera's own HDR flag is
// not consulted here, so it is up to the caller to ask only when HDR is wanted.
void Camera::DisplayHDRWarnings() const
{
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == kPathForward)
        DebugStringToFile("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without "
                          "HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.",
                          0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
    if (!SupportsHDRRenderTexture())
        DebugStringToFile("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", 0,
                          __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}
