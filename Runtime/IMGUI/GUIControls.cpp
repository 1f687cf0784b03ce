/*
 * Button and toggle split the events in two: a repaint only draws through the style, the rest goes
 * to one shared reaction built on the hot control, the keyboard control and the event type. A
 * press stores the control's ID as hot and the release compares against it, so a control needs the
 * same ID in both events. The label takes no ID and acts on repaints alone.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace IMGUI
{
const int kButtonHint = 2001146706;
// The literal is above the largest int, so it is written unsigned and converted.
const int kToggleHint = int(0x95A3A774u);

namespace
{
// The reaction button and toggle share; true on a click.
bool DoButtonLogic(GUIState& state, const Rectf& rect, int controlID)
{
    InputEvent& event = *state.m_CurrentEvent;
    int& hot = state.m_EternalGUIState->m_HotControl;
    const bool inside = rect.Contains(event.mousePosition.x, event.mousePosition.y);
    bool clicked = false;
    // The filtered type lets a hot control get its release after the mouse has left the clip; a
    // disabled control gets kIgnore.
    switch (GetEventTypeForControl(state, event, controlID))
    {
        case InputEvent::kMouseDown:
            if (inside)
            {
                hot = controlID;
                event.type = InputEvent::kUsed;
            }
            break;
        case InputEvent::kMouseUp:
            if (hot == controlID)
            {
                // Hot is cleared for a release outside the rectangle too, or the mouse would stay
                // captured; only the click depends on inside.
                hot = 0;
                event.type = InputEvent::kUsed;
                clicked = inside;
            }
            break;
        case InputEvent::kMouseDrag:
            if (hot == controlID)
                event.type = InputEvent::kUsed;
            break;
        case InputEvent::kKeyDown:
            if (event.character == 32 && state.m_KeyboardControl == controlID)
            {
                event.type = InputEvent::kUsed;
                clicked = true;
            }
            break;
        default:
            break;
    }
    if (clicked)
        state.m_OnGUIState.m_Changed = 1;
    return clicked;
}
} // namespace

bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style, int controlID)
{
    if (state.m_CurrentEvent->type == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, false);
        return false;
    }
    return DoButtonLogic(state, rect, controlID);
}

bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style)
{
    // The ID is drawn before the event type is looked at, so layout and repaint use one up as
    // well.
    return GUIButton(state, rect, content, style, state.GetControlID(kButtonHint, kFocusNative, rect));
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style, int controlID)
{
    if (state.m_CurrentEvent->type == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, value);
        return value;
    }
    return DoButtonLogic(state, rect, controlID) ? !value : value;
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style)
{
    return GUIToggle(state, rect, value, content, style, state.GetControlID(kToggleHint, kFocusNative, rect));
}

void GUILabel(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style)
{
    if (state.m_CurrentEvent->type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    const Vector2f mouse = state.m_CurrentEvent->mousePosition;
    // A mouse over a part of the label that the clip cuts off must not raise the tooltip.
    if (content.m_Tooltip.length > 0 && rect.Contains(mouse.x, mouse.y) && state.m_GUIClipState.m_VisibleRect.Contains(mouse.x, mouse.y))
        GUIStyle::SetMouseTooltip(state, content.m_Tooltip, rect);
}
} // namespace IMGUI
