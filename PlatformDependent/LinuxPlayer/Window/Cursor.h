#pragma once
// System cursors made from textures. In the automatic mode a texture becomes
// a hardware cursor; in the forced-software mode the system cursor becomes one
// made from the built-in black texture and the engine draws the texture itself
// at the mouse position (it reads GetSoftwareCursor and GetCursorHotspot).
// Cursors are built once per texture and cached by the texture's ID. Main
// thread only; hardware cursors need the window system.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <map>

class Texture2D;
class ImageReference;
struct SDL_Cursor;

namespace Cursors
{
enum CursorMode
{
    kAutoHardwareCursor = 0,
    kForceSoftwareCursor = 1
};

template<class HardwareCursor>
struct TovixCursor
{
    HardwareCursor hardwareCursor = nullptr;
    int softwareTextureInstanceID = 0; // 0 for a hardware cursor
    Vector2f hotspot = Vector2f(0.0f, 0.0f); // pixels from the image's top-left corner
};

template<class Cursor>
struct CursorManager
{
    Cursor defaultCursor;
    Cursor currentCursor;
    std::map<uint32_t, Cursor> cache; // by TextureID, compared as unsigned

    // Created empty on first use, destroyed by CleanupCursors.
    static CursorManager* s_CursorManager;
};

// What cursors need of textures and of the object ID map until the texture
// classes land; each answers null or 0 until installed.
class ICursorTextureServices
{
public:
    virtual ~ICursorTextureServices() {}
    virtual TextureID GetTextureID(const Texture2D& texture) { return TextureID(); }
    virtual int GetInstanceID(const Texture2D& texture) { return 0; }
    virtual int GetGLWidth(const Texture2D& texture) { return 0; }
    virtual int GetGLHeight(const Texture2D& texture) { return 0; }
    // Fills an RGBA32 image of GL width × height, rows bottom up; false when it cannot.
    virtual bool ExtractImage(const Texture2D& texture, ImageReference& image) { return false; }
    // The texture with that instance ID, loaded when needed; null when it is gone.
    virtual Texture2D* InstanceIDToTexture(int instanceID) { return nullptr; }
    // The built-in black texture.
    virtual Texture2D* GetBlackTexture() { return nullptr; }
};
// Null restores the default; not owned.
void SetCursorTextureServices(ICursorTextureServices* services);

// The project's default cursor: the texture's, or the system arrow keeping the
// previous default hotspot; it becomes the current cursor.
void InitializeCursors(Texture2D* texture, Vector2f hotspot);
// No texture restores the default cursor. A hotspot is clamped into the
// image; one that is not finite is refused with an error, changing nothing.
void SetCursor(Texture2D* texture, Vector2f hotspot, CursorMode mode);
// Sets the current hardware cursor as the system cursor again; every frame.
void ResetCursor();
SDL_Cursor* GetHardwareCursor();
Texture2D* GetSoftwareCursor();
Vector2f GetCursorHotspot();
// Frees every cursor; the next call starts with a fresh, empty manager.
void CleanupCursors();
// Null when the texture gives no image or the window system cannot make a
// cursor (said once). The hotspot is clamped into the image.
SDL_Cursor* CreateSDLCursor(Texture2D* texture, Vector2f hotspot);
} // namespace Cursors
