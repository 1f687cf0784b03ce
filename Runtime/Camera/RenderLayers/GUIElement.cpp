/*
 * Gives screen elements a rectangle hit test and enters them in or takes them out of the GUI
 * layer's shared element set, doing nothing while no set exists.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUIElementSet.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

GUIElement::~GUIElement()
{
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Right and top edges are excluded: x 10 with width 20 covers 10 up to, but not including, 30.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElement::AddToManager()
{
    if (GUIElementSet* set = GUILayer::GetElementSet())
        set->RequestAdd(PPtr<GUIElement>(this));
}

void GUIElement::RemoveFromManager()
{
    if (GUIElementSet* set = GUILayer::GetElementSet())
        set->RequestRemove(PPtr<GUIElement>(this));
}

IMPLEMENT_ABSTRACT_CLASS(GUIElement)
