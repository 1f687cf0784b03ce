#pragma once
// A script's control-ID list: the hints its controls asked with, in the order
// of their first request, and the IDs they got. A pass that asks with the same
// hints in the same order gets the same IDs again; after the first hint that
// does not match, every later control of the pass gets a new ID. The list
// also records, during key-down passes, the focusable controls around the
// keyboard control, which Tab cycling reads. Records live as long as the
// script; only the search position and the Tab bookkeeping reset per pass.

#include "Runtime/Math/Rect.h"

#include <cstddef>
#include <vector>

class GUIState;

// Numbering is part of the scripting API; any other value counts as keyboard.
enum FocusType
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2
};

class IDList
{
public:
    struct Record
    {
        int m_Hint;
        int m_ID;
        bool m_IsKeyboardFocusable;
        Rectf m_Rect; // all -1 until a rectangle is stored
    };

    enum TabSearchState
    {
        kLookingForKeyboardControl = 1,
        kFoundKeyboardControl = 2,
        kFoundNextControl = 3
    };

    IDList();

    void BeginOnGUI();
    // The ID for the hint; -1 during a used event. With a rectangle, it is
    // stored for focusable controls outside layout events.
    int GetNext(GUIState& state, int hint, FocusType focusType);
    int GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect);

    bool GetRectOfControl(int id, Rectf& rect) const;
    bool CanHaveKeyboardFocus(int id) const;
    static bool ShouldBeKeyboardControl(FocusType focusType) { return focusType != kFocusNative && focusType != kFocusPassive; }
    // Ignored outside [0, record count).
    void SetSearchIndex(int index);
    int GetSearchIndex() const { return m_SearchIndex; }
    size_t GetRecordCount() const { return m_IDs.size(); }

    int m_TabSearchState;
    int m_FirstKeyControl;
    int m_LastKeyControl;
    int m_PreviousKeyControl;
    int m_NextKeyControl;
    bool m_HasKeyboardControl;

private:
    int GetNext(GUIState& state, int hint, FocusType focusType, const Rectf* rect);

    std::vector<Record> m_IDs;
    int m_SearchIndex;
};

// The GUI state of one script (or of the developer console), kept for its lifetime.
class ObjectGUIState
{
public:
    void BeginOnGUI() { m_IDList.BeginOnGUI(); }

    IDList m_IDList;
};

// The control Tab moves the focus to across the lists (in dispatch order);
// 0 when no list has a focusable control.
int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward);
