#pragma once
// The cursor the player draws itself, as the last thing of a rendered frame,
// when a script's cursor texture cannot be shown by the system. Main thread.

#include "Runtime/Math/Vector2.h"

class Texture;
namespace Tovix { class Material; }
struct ColorRGBA32;
template<class T> class RectT;
typedef RectT<float> Rectf;

namespace Cursors
{
// Draws the software cursor at the mouse position; nothing when none is set
// or the cursor is hidden. Leaves the device's matrices as it found them.
void RenderSoftwareCursor();
}

// What the software cursor reads of the host layer's cursors, the input
// manager and textures, and the GUI drawing it uses, installed by a program
// through SetSoftwareCursorServices; the defaults have no cursor and draw
// nothing (batch players keep them).
class ISoftwareCursorServices
{
public:
    virtual ~ISoftwareCursorServices() {}
    // Cursors::GetSoftwareCursor: null while the hardware cursor is used.
    virtual Texture* GetSoftwareCursor() { return nullptr; }
    // Cursors::GetCursorHotspot, pixels from the image's top-left corner.
    virtual Vector2f GetCursorHotspot() { return Vector2f(0.0f, 0.0f); }
    // The input manager's current mouse position, pixels.
    virtual Vector2f GetMousePosition() { return Vector2f(0.0f, 0.0f); }
    // Texture::GetGLWidth and GetGLHeight.
    virtual int GetGLWidth(const Texture& texture);
    virtual int GetGLHeight(const Texture& texture);
    // DrawGUITexture; a null material means the GUI default.
    virtual void DrawGUITexture(const Rectf& rect, Texture* texture, const ColorRGBA32& color, Tovix::Material* material);
};

// Never null; null restores the default. Not owned.
ISoftwareCursorServices& GetSoftwareCursorServices();
void SetSoftwareCursorServices(ISoftwareCursorServices* services);
