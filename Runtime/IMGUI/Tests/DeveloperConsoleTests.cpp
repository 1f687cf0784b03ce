/*
 * Drives the developer console through the GUI manager with made-up repaints and clicks and checks
 * which log entries it keeps, shows, hides and expands. HandleLog only queues an entry; a repaint
 * moves it into the list that GetEntries returns, so tests repaint before they read the list.
 * Clicks aim at the buttons right of the screen's middle or at the entry bands at the lower left.
 * Two tests stand apart: one runs in child processes because it changes process-wide state, the
 * other starts and cleans up the console itself while threads log.
 */
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/IMGUI/DeveloperConsole.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/Tests/ChildProcess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace
{
// Log handler for the clean-up test, whose workers log in a tight loop; it ignores the entry.
bool DropEntry(LogType, const char*, va_list)
{
    return false;
}

// A positive m_MessageLength limits the result to the message; otherwise the whole text comes
// back, stack trace included. Units outside ASCII become '?', so a surrogate pair shows as two.
std::string Message(const LogBufferEntry& entry)
{
    std::string text;
    const int length = entry.m_MessageLength > 0 ? entry.m_MessageLength : entry.m_Text.length;
    for (int i = 0; i < length; ++i)
        text += char(entry.m_Text.text[i] < 128 ? entry.m_Text.text[i] : '?');
    return text;
}

class DeveloperConsoleTest : public GUIManagerTest
{
protected:
    DeveloperConsole& Console() { return GetDeveloperConsole(); }

    void Repaint()
    {
        InputEvent event;
        event.type = InputEvent::kRepaint;
        GetGUIManager().DoGUIEvent(event, false);
    }
    // A press and a release at one point, as the queue would bring them.
    void Click(float x, float y)
    {
        for (int type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            InputEvent event;
            event.type = type;
            event.mousePosition = Vector2f(x, y);
            GetGUIManager().DoGUIEvent(event, true);
        }
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const LogBufferEntry& entry : Console().GetEntries())
            shown.push_back(Message(entry));
        return shown;
    }
};
} // namespace

TEST_F(DeveloperConsoleTest, KeepsOnlyErrorsAssertsAndExceptions)
{
    const struct
    {
        int type;
        bool kept;
    } cases[] = {{kLogTypeError, true}, {kLogTypeAssert, true}, {kLogTypeWarning, false},
                 {kLogTypeLog, false},  {kLogTypeException, true}};
    for (const auto& c : cases)
    {
        // Clear leaves queued entries alone, but the previous case's repaint has already emptied
        // the queue, so each case starts with nothing.
        Console().Clear();
        Console().HandleLog("m", "trace", c.type);
        Repaint();
        EXPECT_EQ(c.kept ? 1u : 0u, Console().GetEntries().size()) << "type " << c.type;
    }
}

// Four workers log three errors each, twelve in all, against a limit of ten. Their order is up to
// the scheduler, so only the count is checked. The second half queues from one thread, where the
// order is fixed and e0 and e1 must be the ones to go.
TEST_F(DeveloperConsoleTest, ErrorsLoggedFromWorkersBetweenFramesLeaveTheTenNewest)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < 3; ++i)
                DebugStringToFile(("worker " + std::to_string(t)).c_str(), 0, "f", 1, kLogModeError);
        });
    for (std::thread& worker : workers)
        worker.join();
    Repaint();
    EXPECT_EQ(10u, Console().GetEntries().size());

    Console().Clear();
    for (int i = 0; i < 12; ++i)
        Console().HandleLog("e" + std::to_string(i), "", kLogTypeError);
    Repaint();
    const std::vector<std::string> newest = {"e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11"};
    EXPECT_EQ(newest, Shown());
}

TEST_F(DeveloperConsoleTest, ClosingHidesItUntilTheNextErrorAndOpeningNeedsEntries)
{
    EXPECT_FALSE(Console().IsVisible());
    Console().SetOpen(true);
    EXPECT_FALSE(Console().IsVisible()) << "open but empty";
    Console().HandleLog("first", "", kLogTypeError);
    EXPECT_TRUE(Console().IsVisible()) << "a queued entry is enough";

    Repaint();
    const float w = screen.width * 0.5f;
    const float h = float(screen.height);
    // The middle of the 70 by 20 button whose top left corner is at (w, h - 25).
    Click(w + 35, h - 15); // "Close"
    EXPECT_FALSE(Console().IsVisible());
    // Closing kept the entry, so opening is enough to show the console again.
    Console().SetOpen(true);
    EXPECT_TRUE(Console().IsVisible());
    Console().SetOpen(false);
    Console().HandleLog("second", "", kLogTypeError);
    Repaint();
    EXPECT_TRUE(Console().IsVisible()) << "a new error reopens it, with no OnGUI script to bring a pass";
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), Shown());
}

// At the first Clear, "shown" has been through a repaint and "queued" has not, so only "shown"
// goes. By the time of the click "queued" is in the list too, and the button removes it.
TEST_F(DeveloperConsoleTest, ClearEmptiesTheScreenListButKeepsQueuedEntries)
{
    Console().HandleLog("shown", "", kLogTypeError);
    Repaint();
    Console().HandleLog("queued", "", kLogTypeError);
    Console().Clear();
    EXPECT_FALSE(Console().HasLogMessages());
    Repaint();
    EXPECT_EQ(std::vector<std::string>{"queued"}, Shown());

    Click(screen.width * 0.5f + 35, screen.height - 40.0f); // "Clear"
    EXPECT_TRUE(Shown().empty());
}

// Entries are stacked up from the bottom edge with the newest lowest. The newest entry's height is
// read once, while it is collapsed, and places each click: half of it up hits the newest, one unit
// beyond it the older.
TEST_F(DeveloperConsoleTest, ClickingAnEntryTogglesItsStackTrace)
{
    Console().HandleLog("older", "at A", kLogTypeError);
    Console().HandleLog("newer", "at B", kLogTypeError);
    Repaint();
    const float h = float(screen.height);
    const float newest = Console().GetEntries().back().m_Height;
    Click(10, h - newest / 2);
    Repaint();
    EXPECT_EQ((std::vector<std::string>{"older", "newer\n> at B"}), Shown()) << "the bottom band is the newest";
    Click(10, h - newest - 1);
    Repaint();
    EXPECT_EQ((std::vector<std::string>{"older\n> at A", "newer\n> at B"}), Shown());
    // No repaint follows, so the click itself must change the entry.
    Click(10, h - newest / 2);
    EXPECT_EQ((std::vector<std::string>{"older\n> at A", "newer"}), Shown());
}

// Lengths count UTF-16 units, not bytes. The first two messages are five bytes each but three
// units: a two-byte sequence makes one unit, a four-byte one makes two. With the three units of
// the separator and the five of the trace the whole text is 11 units, or 8 for the empty message.
TEST_F(DeveloperConsoleTest, AnEntryCollapsesToExactlyItsMessage)
{
    struct Case
    {
        const char* message;
        int units;
    };
    const Case cases[] = {{"\xc3\xa9t\xc3\xa9", 3}, {"\xf0\x9f\x98\x80!", 3}, {"", 0}};
    for (const Case& c : cases)
    {
        Console().Clear();
        Console().HandleLog(c.message, "trace", kLogTypeError);
        Repaint();
        ASSERT_EQ(1u, Console().GetEntries().size());
        const LogBufferEntry& entry = Console().GetEntries()[0];
        EXPECT_EQ(c.units, entry.m_MessageLength) << c.message;
        EXPECT_EQ(c.units + 3 + 5, entry.m_Text.length) << "message, \"\\n> \", trace";
    }
}

// There is no repaint before the click, so the entry is still queued when the mouse events arrive;
// a queued entry already makes the console visible.
TEST_F(DeveloperConsoleTest, TheConsoleGetsEventsWithoutScriptsWhileVisible)
{
    Console().HandleLog("only", "", kLogTypeError);
    Click(screen.width * 0.5f + 35, screen.height - 15.0f);
    EXPECT_FALSE(Console().IsVisible()) << "its Close button was reached";
}

// A replay must look exactly like its recording, so errors of the replaying run
// never open the console; recording keeps it. The run is entered as the player
// enters it, from the instruction file at start-up (in a child: it redirects
// the log and keeps its mode for the process).
TEST_F(DeveloperConsoleTest, AReplayingRunShowsNothingWhileRecordingDoes)
{
    const struct
    {
        const char* instruction;
        int mode;
        bool shown;
    } cases[] = {{"-reproduceInput", kReproductionReplay, false}, {"-recordInput", kReproductionRecord, true}};
    for (const auto& c : cases)
    {
        TempFolder state;
        const ChildResult result = RunInChildProcess([&]() -> std::string {
            // Set before any reproduction path is asked for, so that the run works in the
            // temporary folder.
            setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
            ResetReproductionLogForTests();
            const std::string folder = GetReproductionRootFolder() + "/run";
            CreateDirectoryRecursive(folder);
            const char* log = "Version 6\nTime\n0 0 20 20 50000 0\nEndOfFrame";
            WriteBytesToFile(log, int(std::strlen(log)), folder + "/Reproduction.log");
            // The first line names the run's folder, the second the mode. The stream is a
            // temporary, closed at the end of this statement, so the file is complete before the
            // next call.
            std::ofstream(GetReproductionInstructionsPath()) << folder << "\n" << c.instruction << "\n";
            BatchInitializeReproductionLog();
            // Checked first because a run that had stayed out of recording mode could show the
            // error as well and pass for the recording case.
            if (GetReproduceMode() != c.mode)
                return "the run did not start in mode " + std::to_string(c.mode);
            DebugStringToFile("during the run", 0, "f", 1, kLogModeError);
            Repaint();
            std::string report;
            // Differences go back as text, since the expectations are made in the parent; an empty
            // report means that both checks held.
            if (Console().IsVisible() != c.shown)
                report += "visible " + std::to_string(Console().IsVisible()) + "; ";
            if (Console().GetEntries().empty() == c.shown)
                report += std::to_string(Console().GetEntries().size()) + " entries; ";
            return report;
        });
        // Catches a child that ended badly, whatever it reported.
        EXPECT_EQ(0, result.exitStatus) << c.instruction;
        EXPECT_EQ("", result.report) << c.instruction;
    }
}

// Workers log without pause while the console is cleaned up, over twenty rounds to vary the
// timing. Apart from the pointer check, the test passes by finishing without a crash. It uses no
// fixture because it creates and destroys the console itself.
TEST(DeveloperConsoleCleanup, WorkersLoggingDuringCleanUpNeverReachADestroyedConsole)
{
    SetLogEntryHandler(DropEntry);
    for (int round = 0; round < 20; ++round)
    {
        InitializeDeveloperConsole();
        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t)
            workers.emplace_back([&stop] {
                while (!stop.load())
                    DebugStringToFile("late error", 0, "f", 1, kLogModeError);
            });
        // Gives the workers time to be logging when the clean-up begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CleanupDeveloperConsole();
        EXPECT_EQ(nullptr, GetDeveloperConsolePtr());
        // Set only after the clean-up, so that errors keep coming during and after it. The joins
        // must end before the round does, because the workers hold a reference to stop.
        stop = true;
        for (std::thread& worker : workers)
            worker.join();
    }
    // Reset only after the last workers have been joined, so none of them logs past DropEntry.
    SetLogEntryHandler(nullptr);
}
