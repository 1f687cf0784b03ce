/*
 * Collects error messages logged on any thread and shows them as a stack of clickable bands during
 * the GUI pass. HandleLog fills a queue; DoGUI drains it into the screen list, measures the
 * entries, draws them and handles clicks, holding the screen list's mutex throughout. Everything
 * drawn passes through one content object that borrows its text, so each borrow must be followed
 * by its draw or measurement before the next. The free functions publish a single console through
 * an atomic pointer, which the log callback reads.
 */
#include "Runtime/IMGUI/DeveloperConsole.h"

#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <atomic>

namespace
{
// Null before initialisation and after clean-up. It is atomic because the log callback can read it
// on any thread.
std::atomic<DeveloperConsole*> s_DeveloperConsole{nullptr};

// Moves the text buffer into a fresh entry: no characters are copied.
void MoveEntry(LogBufferEntry& from, LogBufferEntry& to)
{
    to.m_MessageLength = from.m_MessageLength;
    to.m_LogType = from.m_LogType;
    to.m_Height = from.m_Height;
    to.m_Text.text = from.m_Text.text;
    to.m_Text.length = from.m_Text.length;
    to.m_Text.owns = from.m_Text.owns;
    // The source gives up the buffer, so destroying it when it is popped from the queue can't free
    // text that the new entry now owns.
    from.m_Text.text = nullptr;
    from.m_Text.length = 0;
    from.m_Text.owns = false;
}

Texture2D* GameSkinTexture(const char* name)
{
    return static_cast<Texture2D*>(GetBuiltinResourceOfClass(ClassID(Texture2D), name));
}

void DeveloperConsole_HandleLogFunction(const std::string& message, const std::string& stackTrace, int type)
{
    // Messages logged during a replay don't reach the console.
    if (GetReproduceMode() == kReproductionReplay)
        return;
    if (DeveloperConsole* console = s_DeveloperConsole.load(std::memory_order_seq_cst))
        console->HandleLog(message, stackTrace, type);
}
} // namespace

// The styles stay null until the first pass that has something to show, so a console can be
// constructed before the built-in resources are loaded.
DeveloperConsole::DeveloperConsole()
    : m_Closed(false),
      m_EntryStyle(nullptr),
      m_ButtonStyle(nullptr),
      m_BoxStyle(nullptr),
      m_Title("Development Console"),
      m_ClearText("Clear"),
      m_CloseText("Close")
{
}

DeveloperConsole::~DeveloperConsole()
{
    // The content only borrows; it must not free what it points at.
    m_Content.m_Text.text = nullptr;
    m_Content.m_Text.owns = false;
    // These are still null if the console was never drawn, and deleting null does nothing.
    delete m_EntryStyle;
    delete m_ButtonStyle;
    delete m_BoxStyle;
}

// The text is built before the lock is taken, which keeps the time under the mutex short. Message
// "Oops" with trace "A()" is stored as "Oops\n> A()", 10 units long, with a message length of 4.
void DeveloperConsole::HandleLog(const std::string& message, const std::string& stackTrace, int logType)
{
    if (logType != kLogTypeError && logType != kLogTypeAssert && logType != kLogTypeException)
        return;
    const std::string text = message + "\n> " + stackTrace;
    // Converted on its own just for its length: the byte count won't do, since "é" is two bytes in
    // UTF-8 but one UTF-16 unit.
    UTF16String messageAlone(message.c_str());
    Mutex::AutoLock lock(m_NewEntriesMutex);
    m_NewEntries.emplace_back();
    LogBufferEntry& entry = m_NewEntries.back();
    UTF8ToUTF16String(text.c_str(), entry.m_Text);
    entry.m_MessageLength = messageAlone.length;
    entry.m_LogType = logType;
    // An eleventh queued entry pushes out the oldest, so the queue stays bounded even if no GUI
    // pass comes to drain it.
    if (int(m_NewEntries.size()) > kMaxEntries)
        m_NewEntries.pop_front();
}

// The caller must already hold the screen list's mutex. The queue's mutex is released on return,
// before any drawing, so an error logged while the console draws can be queued without a deadlock.
void DeveloperConsole::AppendNewEntries()
{
    Mutex::AutoLock lock(m_NewEntriesMutex);
    while (!m_NewEntries.empty())
    {
        m_Entries.emplace_back();
        MoveEntry(m_NewEntries.front(), m_Entries.back());
        m_NewEntries.pop_front();
        if (int(m_Entries.size()) > kMaxEntries)
            m_Entries.pop_front();
        // Reset for each entry moved, so an empty queue leaves a closed console closed.
        m_Closed = false;
    }
}

// Takes both mutexes in the same order as DoGUI; the reverse order could deadlock against it.
bool DeveloperConsole::IsVisible()
{
    Mutex::AutoLock entries(m_EntriesMutex);
    Mutex::AutoLock queued(m_NewEntriesMutex);
    // A queued entry reopens the console at the next pass, so it counts as
    // shown even while closed: else a closed console with no OnGUI scripts
    // would never get the pass that reopens it.
    return !m_NewEntries.empty() || (!m_Closed && !m_Entries.empty());
}

void DeveloperConsole::Clear()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    m_Entries.clear();
}

bool DeveloperConsole::HasLogMessages()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return !m_Entries.empty();
}

// Makes all three styles together, which is why DoGUI needs to test only one of them for null. The
// built-in textures must be loadable by then.
void DeveloperConsole::InitGUIStyles()
{
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf grey(230.0f / 255.0f, 230.0f / 255.0f, 230.0f / 255.0f, 1);

    m_EntryStyle = new GUIStyle();
    m_EntryStyle->m_Normal.m_TextColor = white;
    m_EntryStyle->m_Padding = RectOffset{3, 0, 3, 3};
    m_EntryStyle->m_Alignment = 0;
    // Long messages wrap, so an entry's height depends on the width passed to CalcHeight.
    m_EntryStyle->m_WordWrap = 1;
    m_EntryStyle->m_RichText = 1;
    m_EntryStyle->m_TextClipping = 0;
    m_EntryStyle->m_ImagePosition = 3;

    m_ButtonStyle = new GUIStyle();
    GUIStyle& button = *m_ButtonStyle;
    button.m_Normal = {GameSkinTexture("GameSkin/button.png"), grey};
    button.m_Hover = {GameSkinTexture("GameSkin/button hover.png"), white};
    button.m_Active = {GameSkinTexture("GameSkin/button active.png"), grey};
    button.m_OnNormal = {GameSkinTexture("GameSkin/button on.png"), grey};
    button.m_OnHover = {GameSkinTexture("GameSkin/button on hover.png"), white};
    button.m_OnActive = {GameSkinTexture("GameSkin/button active.png"), grey};
    button.m_Focused.m_TextColor = white;
    button.m_Border = RectOffset{6, 6, 6, 4};
    button.m_Margin = RectOffset{4, 4, 4, 4};
    button.m_Padding = RectOffset{6, 6, 3, 3};
    button.m_Alignment = 4;
    button.m_FontSize = 10;
    button.m_RichText = 0;
    button.m_StretchWidth = 1;
    button.m_StretchHeight = 0;

    m_BoxStyle = new GUIStyle();
    m_BoxStyle->m_Normal = {GameSkinTexture("GameSkin/box.png"), ColorRGBAf(0.8f, 0.8f, 0.8f, 1)};
    m_BoxStyle->m_Border = RectOffset{6, 6, 6, 6};
    m_BoxStyle->m_Margin = RectOffset{4, 4, 4, 4};
    m_BoxStyle->m_Padding = RectOffset{4, 4, 4, 4};
    m_BoxStyle->m_Alignment = 1;
    m_BoxStyle->m_FontStyle = 1;
    m_BoxStyle->m_RichText = 0;
    m_BoxStyle->m_StretchWidth = 1;
    m_BoxStyle->m_StretchHeight = 0;
}

// Overwriting the old pointer leaks nothing, because it was borrowed too. The length may be
// shorter than the buffer, which is how an entry shows just its message.
void DeveloperConsole::BorrowText(const UTF16String& text, int length)
{
    m_Content.m_Text.text = text.text;
    m_Content.m_Text.length = length;
    m_Content.m_Text.owns = false;
}

// With a message length of 4 the first 4 units show; with -4 the whole text does. An empty message
// has length 0, so its whole text shows, and a click leaves it so because negating 0 changes
// nothing.
void DeveloperConsole::BorrowEntryText(const LogBufferEntry& entry)
{
    BorrowText(entry.m_Text, entry.m_MessageLength > 0 ? entry.m_MessageLength : entry.m_Text.length);
}

// Must run before the entries are drawn: it fills in each m_Height and puts the box behind them.
// With a screen height of 600, entries totalling 90 and a title of 24, the box starts at 486 and
// is 114 high.
float DeveloperConsole::DrawBox(GUIState& state, float screenHeight, float width)
{
    float entriesHeight = 0.0f;
    for (LogBufferEntry& entry : m_Entries)
    {
        BorrowEntryText(entry);
        entry.m_Height = m_EntryStyle->CalcHeight(m_Content, width);
        entriesHeight += entry.m_Height;
    }
    BorrowText(m_Title, m_Title.length);
    const float titleHeight = m_BoxStyle->CalcHeight(m_Content, width);
    IMGUI::GUILabel(state, Rectf(0, screenHeight - (entriesHeight + titleHeight), width, entriesHeight + titleHeight),
                    m_Content, *m_BoxStyle);
    return entriesHeight;
}

bool DeveloperConsole::DrawButton(GUIState& state, const Rectf& rect, const UTF16String& text)
{
    BorrowText(text, text.length);
    return IMGUI::GUIButton(state, rect, m_Content, *m_ButtonStyle);
}

bool DeveloperConsole::DoGUI()
{
    GUIState* state = GetGUIStatePtr();
    if (state == nullptr)
        return false;
    Mutex::AutoLock lock(m_EntriesMutex);
    AppendNewEntries();
    // Tested after the queue is drained, since a new entry may just have reopened the console.
    // Nothing has begun yet, so there is nothing to end.
    if (m_Closed || m_Entries.empty())
        return false;
    if (m_EntryStyle == nullptr)
        InitGUIStyles();

    state->m_GUIClipState.BeginOnGUI(*state->m_CurrentEvent);
    state->BeginOnGUI(m_ObjectGUIState);

    ScreenManager* screen = GetScreenManagerPtr();
    const float screenWidth = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const float width = screenWidth * 0.5f;
    const float entriesHeight = DrawBox(*state, screenHeight, width);

    // Newest first, stacked upwards from the bottom; a pressed button uses
    // the event, so a click lands on the band it hits.
    float above = 0.0f;
    for (auto entry = m_Entries.rbegin(); entry != m_Entries.rend(); ++entry)
    {
        BorrowEntryText(*entry);
        const bool plain = entry->m_LogType != kLogTypeError && entry->m_LogType != kLogTypeAssert &&
                           entry->m_LogType != kLogTypeWarning && entry->m_LogType != kLogTypeException;
        // All entries share one style, so the colour is set just before each is drawn.
        m_EntryStyle->m_Normal.m_TextColor = plain ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(1, 0, 0, 1);
        above += entry->m_Height;
        // The rectangle is as high as all entries together, so it reaches down over newer ones.
        // With a screen height of 600 and heights of 20 (newest) and 30, the tops are at 580 and
        // 550: a click at 590 is used by the newest before the older one sees it. The new height
        // is measured in the next pass.
        if (IMGUI::GUIButton(*state, Rectf(0, screenHeight - above, width, entriesHeight), m_Content, *m_EntryStyle))
            entry->m_MessageLength = -entry->m_MessageLength;
    }
    // Drawn after the loop, as clearing would invalidate its iterators. The content borrows the
    // button's label by now, so no pointer to a freed entry is left in it.
    if (DrawButton(*state, Rectf(width, screenHeight - 50, 70, 20), m_ClearText))
        m_Entries.clear();
    // The entries are kept and show again when a new one reopens the console.
    if (DrawButton(*state, Rectf(width, screenHeight - 25, 70, 20), m_CloseText))
        m_Closed = true;

    state->EndOnGUI();
    state->m_GUIClipState.EndOnGUI(*state->m_CurrentEvent);
    return state->m_CurrentEvent->type == InputEvent::kUsed;
}

void InitializeDeveloperConsole()
{
    if (s_DeveloperConsole.load() != nullptr)
        return;
    // Stored before the callback is registered, so the first message already finds the console.
    s_DeveloperConsole.store(new DeveloperConsole(), std::memory_order_seq_cst);
    RegisterLogCallback(&DeveloperConsole_HandleLogFunction, true);
}

void CleanupDeveloperConsole()
{
    // Returns once no thread is inside the callback any more, so nothing can
    // reach the console after this.
    RegisterLogCallback(nullptr, false);
    // A second clean-up gets null from the exchange and deletes nothing.
    DeveloperConsole* console = s_DeveloperConsole.exchange(nullptr, std::memory_order_seq_cst);
    delete console;
}

DeveloperConsole* GetDeveloperConsolePtr()
{
    return s_DeveloperConsole.load(std::memory_order_seq_cst);
}

// Call this only between initialisation and clean-up, as the pointer isn't checked.
DeveloperConsole& GetDeveloperConsole()
{
    return *GetDeveloperConsolePtr();
}

void DeveloperConsole_OpenConsoleFile()
{
    OpenEngineFile(GetConsoleLogPath());
}
