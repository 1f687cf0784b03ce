#pragma once
// The component that makes a camera draw the GUI elements: after its scene,
// a camera whose game object carries an enabled GUILayer draws every
// registered element on a layer of its culling mask, back to front by depth,
// in its own pixel rectangle. The layer also answers which element lies under
// a screen point. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class GUIElement;
class GUIElementSet;

class GUILayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUILayer, Behaviour)
public:
    // The element set lives from the class initialisation to its clean-up.
    static void InitializeClass();
    static void CleanupClass();
    // Null outside that span.
    static GUIElementSet* GetElementSet() { return ms_GUIElements; }

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the pending entries and exits, then draws the elements for the
    // camera of this game object (nothing without one).
    void RenderGUILayer();
    // The topmost element under a screen point (pixels, bottom-left origin)
    // for this game object's camera, or null. Pending changes are not applied,
    // and elements on layer 2 are never hit.
    GUIElement* HitTest(const Vector2f& screenPoint);

private:
    // Exactly class Camera on this game object, or null.
    Camera* GetLayerCamera() const;

    static GUIElementSet* ms_GUIElements;
};

// The draw order: a before b when a's local z is the smaller. Not a stable
// order: elements of equal depth draw in no defined order.
bool SortGUIByDepth(const GUIElement* a, const GUIElement* b);
