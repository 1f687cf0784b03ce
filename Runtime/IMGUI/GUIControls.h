#pragma once
// The controls the engine implements natively: button, toggle and label.
// Each is called for every GUI event with its rectangle, content and style:
// it takes the mouse on a press inside (the hot control), gives it back on
// the release, clicks on a release inside or on space while it has keyboard
// focus, marks what it handles as used, and draws only during repaints.

#include "Runtime/Math/Rect.h"

class GUIState;
class GUIStyle;
struct GUIContent;

namespace IMGUI
{
extern const int kButtonHint;
extern const int kToggleHint;

// True when clicked during this event.
bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style, int controlID);
bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style);
// The new value: the negation of value when clicked, else value.
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style, int controlID);
bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style);
// Draws and offers its tooltip on repaint; takes no input.
void GUILabel(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style);
} // namespace IMGUI
