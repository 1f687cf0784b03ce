// Copying a rectangle of the frame buffer (or of the active render texture)
// into a 2D texture's main-memory copy.

#include "Runtime/Graphics/Textures/Texture2D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/RenderTextureCameraServices.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <string>

namespace
{
// The window's origin in the frame buffer: that of the render manager's
// window rectangle, which the camera library's services give; (0, 0) without
// them.
void RenderManagerWindowOrigin(float& x, float& y)
{
    x = y = 0.0f;
    Rectf window;
    if (IRenderTextureCameraServices* services = GetRenderTextureCameraServices())
        if (services->GetWindowRect(window))
        {
            x = window.x;
            y = window.y;
        }
}
Texture2D::WindowOriginFunc gWindowOrigin = &RenderManagerWindowOrigin;
} // namespace

bool Texture2D::s_ScreenReadAllowed = true;

void Texture2D::SetReadPixelsWindowOriginFunc(WindowOriginFunc func)
{
    gWindowOrigin = func != nullptr ? func : &RenderManagerWindowOrigin;
}

void Texture2D::ReadPixels(int imageIndex, int left, int bottom, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipMaps)
{
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const bool toRenderTexture = device.GetActiveRenderTexture(0) != nullptr;
    if (!device.IsInsideFrame() && !toRenderTexture)
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                          GetInstanceID());
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        const std::string message = "ReadPixels called on undefined image " + std::to_string(imageIndex) +
                                    " (valid values are 0 - " + std::to_string(m_ImageCount - 1);
        ErrorStringObject(message.c_str(), GetInstanceID());
        return;
    }
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32)
    {
        ErrorStringObject("Unsupported image format - the texture needs to be ARGB32 or RGB24", GetInstanceID());
        return;
    }
    ImageReference image;
    if (m_DeviceCopyOnly || !GetWriteImageReference(&image, imageIndex, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    if (!toRenderTexture)
    {
        float x, y;
        gWindowOrigin(x, y);
        left = FloatToIntSaturated(float(left) + x);
        bottom = FloatToIntSaturated(float(bottom) + y);
    }
    // What lies left of or below the frame buffer is not read: the rest of
    // the rectangle lands where it would have, further into the texture. In
    // 64 bits, since a script's corner may sit at the end of the int range.
    long long x0 = left, y0 = bottom, w = width, h = height, dx = destX, dy = destY;
    if (x0 < 0)
    {
        w += x0;
        dx -= x0;
        x0 = 0;
    }
    if (y0 < 0)
    {
        h += y0;
        dy -= y0;
        y0 = 0;
    }
    w = std::min(w, m_Width - dx);
    h = std::min(h, m_Height - dy);
    // Nor what would end past the int range: no frame buffer reaches there,
    // and the driver's own clipping sums would wrap.
    w = std::min(w, INT_MAX - x0);
    h = std::min(h, INT_MAX - y0);
    // Clipping can leave nothing: the device is never handed an empty rectangle.
    if (w <= 0 || h <= 0)
        return;
    left = int(x0), bottom = int(y0), width = int(w), height = int(h), destX = int(dx), destY = int(dy);
    // The device says why when it cannot read (a multisampled target it cannot resolve).
    if (!device.ReadbackImage(image, left, bottom, width, height, destX, destY))
        return;
    if (flip)
    {
        ImageReference written = image.ClipImage(destX, destY, width, height);
        written.FlipImageY();
    }
    if (rebuildMipMaps && m_MipMap)
        RebuildMipMap();
}
