#include "Runtime/Misc/SoftwareCursor.h"

#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

int ISoftwareCursorServices::GetGLWidth(const Texture& texture)
{
    return texture.GetGLWidth();
}

int ISoftwareCursorServices::GetGLHeight(const Texture& texture)
{
    return texture.GetGLHeight();
}

namespace
{
ISoftwareCursorServices gNoCursor;
ISoftwareCursorServices* gServices = &gNoCursor;

// One unit is one pixel of the current viewport, y growing upwards.
void SetupPixelCorrectCoordinates(GfxDevice& device)
{
    int viewport[4];
    device.GetViewport(viewport);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, float(viewport[2]), 0.0f, float(viewport[3]), -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
}
} // namespace

ISoftwareCursorServices& GetSoftwareCursorServices()
{
    return *gServices;
}

void SetSoftwareCursorServices(ISoftwareCursorServices* services)
{
    gServices = services != nullptr ? services : &gNoCursor;
}

void Cursors::RenderSoftwareCursor()
{
    ISoftwareCursorServices& services = GetSoftwareCursorServices();
    Texture* texture = services.GetSoftwareCursor();
    if (texture == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr || !screen->GetShowCursor())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;

    DeviceMVPMatricesState savedMatrices(*device);
    SetupPixelCorrectCoordinates(*device);
    const Vector2f mouse = services.GetMousePosition();
    const Vector2f hotspot = services.GetCursorHotspot();
    // Truncation toward zero keeps the image on whole pixels; the negative
    // height makes it extend downward from its top edge.
    const Rectf rect(float(int(mouse.x - hotspot.x)), float(int(mouse.y + hotspot.y)),
                     float(services.GetGLWidth(*texture)), -float(services.GetGLHeight(*texture)));
    services.DrawGUITexture(rect, texture, ColorRGBA32(128, 128, 128, 128), nullptr);
}
