#pragma once
// The small on-screen panel of the player's latest errors, asserts and
// exceptions: bottom left, half the screen wide, one clickable entry per
// message (a click shows or hides its stack trace), "Clear" and "Close"
// beside it. Any thread that logs queues new entries under their own mutex;
// the GUI pass (main thread) moves them onto the screen list, reopening a
// closed console. Lock order: the screen list's mutex before the queue's.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Misc/Strings/UTF16String.h"
#include "Runtime/Threads/Mutex.h"

#include <deque>
#include <string>

class GUIState;
class GUIStyle;

struct LogBufferEntry
{
    // Message length in UTF-16 units: positive while only the message shows,
    // negated while the whole text does; 0 for an empty message.
    int m_MessageLength = 0;
    int m_LogType = 0;
    float m_Height = 0.0f; // measured anew in every pass
    UTF16String m_Text;    // message, "\n> ", stack trace
};

class DeveloperConsole
{
public:
    static constexpr int kMaxEntries = 10;

    DeveloperConsole();
    ~DeveloperConsole();
    DeveloperConsole(const DeveloperConsole&) = delete;
    DeveloperConsole& operator=(const DeveloperConsole&) = delete;

    // Any thread. Only errors, asserts and exceptions are kept.
    void HandleLog(const std::string& message, const std::string& stackTrace, int logType);
    // The pass for the GUI state's current event; true when it used the event.
    bool DoGUI();
    ObjectGUIState& GetObjectGUIState() { return m_ObjectGUIState; }

    // Open with entries, or with new entries queued (which reopen it).
    bool IsVisible();
    void SetOpen(bool open) { m_Closed = !open; }
    // The screen list only; queued entries show on the next pass.
    void Clear();
    bool HasLogMessages();

    // For tests and tools: the screen list, oldest first (main thread).
    const std::deque<LogBufferEntry>& GetEntries() const { return m_Entries; }

private:
    void AppendNewEntries();
    void InitGUIStyles();
    float DrawBox(GUIState& state, float screenHeight, float width);
    bool DrawButton(GUIState& state, const Rectf& rect, const UTF16String& text);
    // m_Content shows the entry's message alone while it is collapsed.
    void BorrowEntryText(const LogBufferEntry& entry);
    void BorrowText(const UTF16String& text, int length);

    bool m_Closed;
    std::deque<LogBufferEntry> m_Entries;
    std::deque<LogBufferEntry> m_NewEntries;
    ObjectGUIState m_ObjectGUIState;
    GUIContent m_Content; // borrows what it shows, never owns it
    GUIStyle* m_EntryStyle;
    GUIStyle* m_ButtonStyle;
    GUIStyle* m_BoxStyle;
    UTF16String m_Title;
    UTF16String m_ClearText;
    UTF16String m_CloseText;
    Mutex m_EntriesMutex;
    Mutex m_NewEntriesMutex;
};

// Made and destroyed with the GUI manager; clean-up returns only once no
// thread is still handing the console a message.
void InitializeDeveloperConsole();
void CleanupDeveloperConsole();
DeveloperConsole* GetDeveloperConsolePtr();
DeveloperConsole& GetDeveloperConsole();
// Opens the engine's log file with the desktop's handler (no shell).
void DeveloperConsole_OpenConsoleFile();
