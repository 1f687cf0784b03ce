/*
 * Draws a script's cursor texture as a pixel-aligned rectangle over the finished frame.
 * RenderSoftwareCursor asks the installed services for the texture, mouse position, hotspot and
 * size, and returns early when there is no texture, no screen manager showing the cursor, or no
 * device. The services pointer falls back to a default object that reports no cursor, so it can be
 * used without a null check.
 */
#include "Runtime/Misc/SoftwareCursor.h"

#include "External/tessaline/Library/TextureInterface.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture.h"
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

// The cast is checked at run time: a texture that is not a Tovix::Texture reaches the global
// drawing function as null.
void ISoftwareCursorServices::DrawGUITexture(const Rectf& rect, Texture* texture, const ColorRGBA32& color, Tovix::Material* material)
{
    ::DrawGUITexture(rect, dynamic_cast<Tovix::Texture*>(texture), color, material);
}

namespace
{
ISoftwareCursorServices gNoCursor;
ISoftwareCursorServices* gServices = &gNoCursor;

// The render manager's window rectangle; before it exists, the device's
// current viewport.
Rectf CursorWindowRect(const GfxDevice& device)
{
    if (const RenderManager* renderManager = GetRenderManagerPtr())
        return renderManager->GetWindowRect();
    int viewport[4];
    device.GetViewport(viewport);
    return Rectf(float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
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

    // Has to be constructed before the next line replaces the matrices, and stays alive until the
    // draw at the end is done.
    DeviceMVPMatricesState savedMatrices(*device);
    SetupPixelCorrectCoordinates(*device, CursorWindowRect(*device), screen->GetHeight());
    const Vector2f mouse = services.GetMousePosition();
    // The hotspot is measured down from the image's top while y grows upward here, so it is
    // subtracted in x and added in y. Mouse (100.5, 50) with hotspot (4, 3) and a 32 by 32 image
    // gives left 96, top 53 and bottom 21.
    const Vector2f hotspot = services.GetCursorHotspot();
    // Truncation toward zero keeps the image on whole pixels; the negative
    // height makes it extend downward from its top edge.
    const Rectf rect(float(int(mouse.x - hotspot.x)), float(int(mouse.y + hotspot.y)),
                     float(services.GetGLWidth(*texture)), -float(services.GetGLHeight(*texture)));
    services.DrawGUITexture(rect, texture, ColorRGBA32(128, 128, 128, 128), nullptr);
}
