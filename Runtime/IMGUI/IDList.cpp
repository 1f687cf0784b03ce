/*
 * Hands out control IDs by matching each request's hint against the records of earlier passes, and
 * notes which focusable controls surround the keyboard control. BeginOnGUI has to precede each
 * pass, because GetNext searches forward from where the previous request stopped. On enabled
 * key-down requests GetNext also advances a small search state, and GetNextKeyboardControlID later
 * reads the results of several lists to pick the Tab target.
 */
#include "Runtime/IMGUI/IDList.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

IDList::IDList()
    : m_TabSearchState(kLookingForKeyboardControl)
    , m_FirstKeyControl(-1)
    , m_LastKeyControl(-1)
    , m_PreviousKeyControl(-1)
    , m_NextKeyControl(-1)
    , m_HasKeyboardControl(false)
    , m_SearchIndex(0)
{
}

// The records stay. Without this reset a pass would search on from where the last one ended, match
// nothing and append new IDs for the same controls.
void IDList::BeginOnGUI()
{
    m_SearchIndex = 0;
    m_FirstKeyControl = m_LastKeyControl = m_PreviousKeyControl = m_NextKeyControl = -1;
    m_HasKeyboardControl = false;
    m_TabSearchState = kLookingForKeyboardControl;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType)
{
    return GetNext(state, hint, focusType, nullptr);
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect)
{
    return GetNext(state, hint, focusType, &rect);
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType, const Rectf* rect)
{
    const int eventType = state.m_CurrentEvent->type;
    if (eventType == InputEvent::kUsed)
        return -1;

    const bool focusable = ShouldBeKeyboardControl(focusType);
    int found = -1;
    // Records can be skipped but not revisited: with hints 5, 6, 7 stored, asking for 5 and then 7
    // moves the position to 3, so a later 6 gets a new record.
    for (int i = m_SearchIndex; i < int(m_IDs.size()); ++i)
        if (m_IDs[i].m_Hint == hint)
        {
            found = i;
            break;
        }
    if (found >= 0)
        m_SearchIndex = found + 1;
    else
    {
        Record record;
        record.m_Hint = hint;
        record.m_ID = GetEternalGUIState().m_UniqueID++;
        record.m_IsKeyboardFocusable = focusable;
        record.m_Rect = Rectf(-1, -1, -1, -1);
        m_IDs.push_back(record);
        found = int(m_IDs.size()) - 1;
        m_SearchIndex = int(m_IDs.size());
    }
    // Taken by index after the possible push_back, which can move the records and invalidate an
    // earlier reference.
    Record& record = m_IDs[found];
    const int id = record.m_ID;

    if (eventType == InputEvent::kKeyDown && state.m_OnGUIState.m_Enabled == 1 && focusable)
    {
        if (m_TabSearchState == kFoundKeyboardControl)
        {
            m_NextKeyControl = id;
            m_TabSearchState = kFoundNextControl;
        }
        else if (m_TabSearchState == kLookingForKeyboardControl)
        {
            // Until the keyboard control turns up, each focusable control overwrites
            // m_PreviousKeyControl, which so ends as the nearest one before it. With IDs 10, 11,
            // 12 and the focus on 11, previous is 10, next is 12, first is 10 and last is 12.
            if (m_FirstKeyControl == -1)
                m_FirstKeyControl = id;
            if (id == state.m_KeyboardControl)
            {
                m_TabSearchState = kFoundKeyboardControl;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyControl = id;
        }
        m_LastKeyControl = id;
    }

    if (rect != nullptr && eventType != InputEvent::kLayout && focusable)
        record.m_Rect = *rect;
    return id;
}

bool IDList::GetRectOfControl(int id, Rectf& rect) const
{
    for (const Record& record : m_IDs)
        if (record.m_ID == id && record.m_Rect.width != -1.0f)
        {
            rect = record.m_Rect;
            return true;
        }
    return false;
}

bool IDList::CanHaveKeyboardFocus(int id) const
{
    for (const Record& record : m_IDs)
        if (record.m_ID == id)
            return record.m_IsKeyboardFocusable;
    return false;
}

void IDList::SetSearchIndex(int index)
{
    if (index >= 0 && index < int(m_IDs.size()))
        m_SearchIndex = index;
}

int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward)
{
    const int count = int(lists.size());
    if (count == 0)
        return 0;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (lists[i]->m_HasKeyboardControl)
        {
            current = i;
            break;
        }

    if (forward)
    {
        if (current >= 0 && lists[current]->m_NextKeyControl != -1)
            return lists[current]->m_NextKeyControl;
        // The current list comes last, so a lone focusable control keeps the focus.
        const int start = current >= 0 ? (current + 1) % count : 0;
        // With three lists and the focus in list 1, the order is 2, 0, 1.
        for (int step = 0; step < count; ++step)
        {
            const int first = lists[(start + step) % count]->m_FirstKeyControl;
            if (first != -1)
                return first;
        }
        return 0;
    }

    if (current >= 0 && lists[current]->m_PreviousKeyControl != -1)
        return lists[current]->m_PreviousKeyControl;
    // Adding count before the remainder keeps the index from going negative: from list 0 of three
    // the walk goes 2, 1, 0.
    const int start = current >= 0 ? (current - 1 + count) % count : count - 1;
    for (int step = 0; step < count; ++step)
    {
        const int last = lists[(start - step + count) % count]->m_LastKeyControl;
        if (last != -1)
            return last;
    }
    return 0;
}
