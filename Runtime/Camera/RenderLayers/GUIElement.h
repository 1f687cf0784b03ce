#pragma once
// The base of the screen-space GUI elements (text and textures). An element's
// transform places it in a camera's viewport: world x and y run from 0 to 1
// across the camera rectangle from its bottom left corner, and local z is the
// depth (larger z draws later, on top, and wins hit tests). Enabled elements
// register with the GUI layer's element set; cameras with a GUILayer draw
// them. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GUIElement, Behaviour)
public:
    // cameraRect: the camera's pixel rectangle with its origin at zero.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // Pixels, y upwards; each element kind says which pixel space it uses.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // Left and bottom edges inside, right and top edges outside; NaN never hits.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    // Requests entry and exit; they take effect when a GUI layer next draws.
    void AddToManager() override;
    void RemoveFromManager() override;
};
