/*
 * Joins the cursor layer and the engine in both directions. One object answers the layer's
 * questions about textures from Texture2D, the instance ID lookup and the built-in textures; the
 * other gives the engine's software drawing the current cursor texture, its hotspot and the mouse
 * position. InstallCursorTextureServices registers both and the default-cursor hook; neither
 * object holds state of its own.
 */
#include "PlatformDependent/LinuxPlayer/Window/CursorTextureServices.h"

#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/SoftwareCursor.h"

namespace
{
class Texture2DCursorServices : public Cursors::ICursorTextureServices
{
public:
    TextureID GetTextureID(const Texture2D& texture) override { return texture.GetTextureID(); }
    int GetInstanceID(const Texture2D& texture) override { return texture.GetInstanceID(); }
    int GetGLWidth(const Texture2D& texture) override { return texture.GetGLWidth(); }
    int GetGLHeight(const Texture2D& texture) override { return texture.GetGLHeight(); }
    bool ExtractImage(const Texture2D& texture, ImageReference& image) override { return texture.ExtractImage(&image); }
    Texture2D* InstanceIDToTexture(int instanceID) override { return PPtr<Texture2D>(instanceID); }
    Texture2D* GetBlackTexture() override { return builtintex::GetBlackTexture(); }
};

// Static storage, because the cursor layer keeps only the address and calls through it later.
Texture2DCursorServices gServices;

// What the engine's software-cursor drawing reads: this layer's cursor and the mouse.
class WindowSoftwareCursorServices : public ISoftwareCursorServices
{
public:
    Texture* GetSoftwareCursor() override { return Cursors::GetSoftwareCursor(); }
    Vector2f GetCursorHotspot() override { return Cursors::GetCursorHotspot(); }
    Vector2f GetMousePosition() override
    {
        // Asked for on each call, so a missing input manager gives (0, 0) instead of a crash.
        const InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
            return Vector2f(0.0f, 0.0f);
        const float* mouse = input->GetMousePosition();
        return Vector2f(mouse[0], mouse[1]);
    }
};

WindowSoftwareCursorServices gSoftwareCursorServices;

// Fits the hook's two floats to the Vector2f that InitializeCursors takes.
void InitializeDefaultCursors(Texture2D* texture, float hotspotX, float hotspotY)
{
    Cursors::InitializeCursors(texture, Vector2f(hotspotX, hotspotY));
}
} // namespace

void InstallCursorTextureServices()
{
    // The texture services are set before the hook, so a default cursor made through the hook can
    // already read its texture.
    Cursors::SetCursorTextureServices(&gServices);
    SetSoftwareCursorServices(&gSoftwareCursorServices);
    GetPlayerSubsystemHooks().initializeCursors = &InitializeDefaultCursors;
}
