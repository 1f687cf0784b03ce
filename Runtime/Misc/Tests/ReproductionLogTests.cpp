/*
 * Records and replays short runs of the player loop and checks the log, the screenshots and how a
 * refused or damaged log ends a run. RunFrame calls the log's hooks in loop order over a hand-set
 * clock, a fake input and a scene whose pixels depend on what the frame saw, so a value replayed
 * wrongly shows up as a different log or picture. Tests that start a run work in a child process
 * and return a string that is empty on success; the parent then checks the exit status and the
 * files left behind.
 */
#include "Runtime/Misc/MiscCore/ReproductionLog.h"

#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/MiscCore/ReproductionPaths.h"
#include "Runtime/Misc/Tests/ChildProcess.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
// Upper bound for key numbers given to the record reader, which drops keys outside it. The
// round-trip test passes 100 instead to see key 323 disappear.
const int kKeyCount = 512;

// The input manager's side of the log, over one plain frame record.
class FakeInput : public ReproductionInput
{
public:
    // The input record holds two numbers per axis and no axis count, so a frame needs its axes
    // sized before it can be read. Two axes make four numbers.
    FakeInput() { frame.axes.resize(2); }
    void WriteLog(std::ostream& stream) override { WriteReproductionInputRecord(stream, frame); }
    void ReadLog(std::istream& stream) override
    {
        // The version of the log being replayed selects the layout, because older records store
        // the text differently and have no cursor flag.
        ReadReproductionInputRecord(stream, frame, kKeyCount, GetReproduceVersion());
    }
    void SetKeyState(int key, bool down) override
    {
        std::vector<int>& held = frame.heldKeys;
        // Only a change of state is recorded as an edge. Pressing a held key or releasing a free
        // one does nothing, so heldKeys never contains a duplicate added here.
        const bool wasHeld = std::find(held.begin(), held.end(), key) != held.end();
        if (down && !wasHeld)
        {
            held.push_back(key);
            frame.downKeys.push_back(key);
        }
        else if (!down && wasHeld)
        {
            held.erase(std::find(held.begin(), held.end(), key));
            frame.upKeys.push_back(key);
        }
    }
    bool GetKey(int key) override { return Contains(frame.heldKeys, key); }
    bool GetKeyDown(int key) override { return Contains(frame.downKeys, key); }

    // What the devices would report this frame.
    void SetLive(float axis, const std::string& text)
    {
        // Presses and releases last one frame and are cleared, while held keys stay. The
        // screenshot key pressed earlier in the same frame is therefore still held when the input
        // is logged.
        frame.downKeys.clear();
        frame.upKeys.clear();
        // Value and raw value are set on different axes and with opposite signs, so a mix-up of
        // fields in the record cannot go unnoticed.
        frame.axes[0].value = axis;
        frame.axes[1].rawValue = -axis;
        frame.mousePosition[0] = axis * 10.0f;
        frame.typedText = text;
    }

    ReproductionInputFrame frame;

private:
    static bool Contains(const std::vector<int>& keys, int key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

// Renders a picture that depends on what the frame saw.
class StateScene : public ScreenshotScene
{
public:
    Rectf GetWindowRect() override { return Rectf(0, 0, 8, 4); }
    void GetCameras(std::vector<ScreenshotCamera*>&) override {}
    void BeginSuperSizeTextureSettings(int) override {}
    void RestoreTextureSettings() override {}
    void RenderFrame() override {}
    bool ReadPixels(int, int, int width, int height, uint8_t* rgba32) override
    {
        // The colours carry the low 24 bits of the seed. Red is the lowest byte times 7 plus the
        // pixel index, modulo 256: seed 1 gives pixel 2 a red of 9. As 7 is odd, different low
        // bytes give different reds, so seeds that differ in those 24 bits give different
        // pictures.
        for (int i = 0; i < width * height; ++i)
        {
            rgba32[i * 4 + 0] = uint8_t(seed * 7 + i);
            rgba32[i * 4 + 1] = uint8_t(seed >> 8);
            rgba32[i * 4 + 2] = uint8_t(seed >> 16);
            rgba32[i * 4 + 3] = 255;
        }
        return true;
    }
    uint32_t seed = 0;
};

// Seconds reported by HandClock, which tests install with SetTimeSinceStartupSource so that time
// moves only when they assign it.
double gNow = 0.0;
double HandClock() { return gNow; }

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so callers that need the file to
    // exist have to check for that.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The first line names the run's folder and each further line is one option. The parent folder is
// created first, because opening the stream would not create it.
void WriteInstructions(const std::vector<std::string>& lines)
{
    const std::string path = GetReproductionInstructionsPath();
    CreateDirectoryRecursive(path.substr(0, path.rfind('/')));
    std::ofstream file(path.c_str());
    for (const std::string& line : lines)
        file << line << "\n";
}

// The object model and a time manager in its context slot (inside a child).
TimeManager& StartTimeManager()
{
    StartObjectModelForTests();
    TimeManager* time =
        static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    // The log's time hooks work on the manager in this slot, so a test that replays a time record
    // has to call this before its first frame.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    return *time;
}

class Reproduction : public testing::Test
{
protected:
    // Every run redirects the log and may end the process: each body runs in
    // a child with the user's state folder in a fresh temporary folder.
    ChildResult Run(const std::function<std::string()>& body)
    {
        const std::string state = m_Temp.Path();
        return RunInChildProcess([&]() {
            // Set inside the child, so the parent's environment stays as it was. It has to come
            // before the root folder is asked for, which lies below it.
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            ResetReproductionLogForTests();
            CreateDirectoryRecursive(GetReproductionRootFolder());
            return body();
        });
    }
    // Built from the temporary folder instead of asking GetReproductionRootFolder, so that the
    // parent process, where XDG_STATE_HOME is not redirected, names the same files as the child.
    std::string Root() const { return m_Temp.Path() + "/Tovix/Reproductions"; }

    TempFolder m_Temp;
};

TEST(ReproductionNumbers, FormsRoundToThousandthsOrMillionthsAndReplaceTheValue)
{
    // Halves round upwards, not away from zero: 1.5 thousandths become 2 and -1.5 become -1. The
    // big form counts millionths, so 3000.0 is written as 3000000000 and 0.0000004, which is 0.4
    // millionths, as 0.
    struct Case
    {
        double value;
        int form; // 0 float, 1 double, 2 big float
        const char* written;
        double readBack;
    } cases[] = {
        {0.0015, 0, "2", 0.002},       {-0.0015, 0, "-1", -0.001},  {1.25, 1, "1250", 1.25},
        {3000.0, 2, "3000000000", 3000.0}, {0.0000004, 2, "0", 0.0}, {-2.5, 1, "-2500", -2.5},
    };
    for (const Case& c : cases)
    {
        std::ostringstream out;
        double readBack = 0.0;
        if (c.form == 0)
        {
            float value = float(c.value);
            WriteFloat(out, value);
            // The writer changes its argument to the rounded value. A recording run thereby
            // continues with the same number a replay will read, which keeps the two from drifting
            // apart.
            readBack = value;
        }
        else if (c.form == 1)
        {
            double value = c.value;
            WriteFloat(out, value);
            readBack = value;
        }
        else
        {
            double value = c.value;
            WriteBigFloat(out, value);
            readBack = value;
        }
        EXPECT_EQ(c.written, out.str()) << c.value;
        // Compared with a tolerance because 0.002 as a float is not the same number as the double.
        // The value read from the text is then compared exactly with the one the writer left.
        EXPECT_NEAR(c.readBack, readBack, 1e-7) << c.value;

        std::istringstream in(out.str());
        double read = 0.0;
        if (c.form == 0)
        {
            float value = 0;
            ReadFloat(in, value);
            read = value;
        }
        else if (c.form == 1)
            ReadFloat(in, read);
        else
            ReadBigFloat(in, read);
        EXPECT_EQ(readBack, read) << c.value;
    }

    // Values the log cannot hold saturate instead of wrapping.
    std::ostringstream out;
    // In thousandths this is far beyond a 32-bit integer, so the largest one is written.
    float huge = 1e30f;
    WriteFloat(out, huge);
    EXPECT_EQ("2147483647", out.str());
}

TEST(ReproductionNumbers, CountedStringsAndTruncatedNumbers)
{
    std::ostringstream out;
    WriteReproductionString(out, "ab");
    WriteReproductionString(out, "\xC3\xA9");
    // A string is its byte count followed by each byte as a signed number: 0xC3 is 195 - 256 = -61
    // and 0xA9 is 169 - 256 = -87. Spaces and line breaks in a text thus cannot disturb the
    // parsing of the log.
    EXPECT_EQ("2 97 98\n2 -61 -87\n", out.str());

    std::istringstream in(out.str());
    std::string text;
    ReadReproductionString(in, text);
    EXPECT_EQ("ab", text);
    ReadReproductionString(in, text);
    EXPECT_EQ("\xC3\xA9", text);

    // A hostile length ends with the data; missing numbers read as 0.
    std::istringstream hostile("2000000000 65");
    ReadReproductionString(hostile, text);
    EXPECT_EQ("A", text);
    float value = 5.0f;
    ReadFloat(hostile, value);
    EXPECT_EQ(0.0f, value);
}

TEST(ReproductionNumbers, TagCheckRewindsOnMismatch)
{
    std::istringstream in("Audio_IsPlaying 1 RealTime 5");
    // A failed check must leave the stream in front of the tag it found. That is what lets
    // optional records be tried one after the other, as the next line does.
    EXPECT_FALSE(CheckReproduceTag("RealTime", in));
    EXPECT_TRUE(CheckReproduceTag("Audio_IsPlaying", in));
    int playing = 0;
    in >> playing;
    EXPECT_EQ(1, playing);
    EXPECT_TRUE(CheckReproduceTag("RealTime", in));
    EXPECT_FALSE(CheckReproduceTag("EndOfFrame", in)); // at the end
}

TEST(ReproductionInputRecord, RoundTripsAndDropsUnknownKeys)
{
    ReproductionInputFrame frame;
    frame.axes.resize(2);
    frame.axes[0].value = 0.5f;
    frame.axes[1].rawValue = -1.0f;
    frame.heldKeys = {97, 323};
    frame.downKeys = {97};
    frame.mouseDelta[0] = 1.0f;
    frame.mousePosition[1] = 300.0f;
    frame.typedText = "a";
    frame.allowCursorLock = false;

    std::ostringstream out;
    WriteReproductionInputRecord(out, frame);
    // Two numbers per axis in thousandths (0.5 is 500, -1 is -1000), then counted lists of held,
    // pressed and released keys. Of the eight mouse numbers, the first is the delta of 1.0 and the
    // sixth the position of 300.0. The counted text and the cursor flag end the record.
    EXPECT_EQ("Input\n500 0 0 -1000 \n2 97 323 \n1 97 \n0 \n1000 0 0 0 0 300000 0 0\n1 97\n0 ", out.str());

    ReproductionInputFrame read;
    read.axes.resize(2);
    std::istringstream in(out.str());
    ReadReproductionInputRecord(in, read, 100, kReproductionLogVersion); // 323 is outside
    EXPECT_EQ(0.5f, read.axes[0].value);
    EXPECT_EQ(-1.0f, read.axes[1].rawValue);
    EXPECT_EQ(std::vector<int>({97}), read.heldKeys);
    EXPECT_EQ(std::vector<int>({97}), read.downKeys);
    EXPECT_TRUE(read.upKeys.empty());
    EXPECT_EQ(300.0f, read.mousePosition[1]);
    EXPECT_EQ("a", read.typedText);
    EXPECT_FALSE(read.allowCursorLock);
}

TEST(ReproductionInputRecord, OldVersionsKeepTextOnARawLineAndNoCursorFlag)
{
    // Version 2: the text is the rest of the line after one character.
    std::istringstream in("Input\n\n0 \n0 \n0 \n0 0 0 0 0 0 0 0\nhello world\nEndOfFrame");
    // This frame has no axes, which is why the line after Input is blank. The reader must take the
    // text line whole, space included, and stop right behind it, so that the next token is the end
    // tag.
    ReproductionInputFrame read;
    ReadReproductionInputRecord(in, read, kKeyCount, 2);
    EXPECT_EQ("hello world", read.typedText);
    EXPECT_TRUE(read.allowCursorLock);
    std::string next;
    in >> next;
    EXPECT_EQ("EndOfFrame", next);
}

TEST(ReproductionPaths, FoldersAreConfinedToTheRoot)
{
    TempFolder temp;
    const std::string root = temp / "Tovix/Reproductions";
    CreateDirectoryRecursive(root + "/inside");
    // The link lies inside the root but leads to the temporary folder above it, so a comparison of
    // path texts alone would accept it.
    ASSERT_EQ(0, symlink(temp.Path().c_str(), (root + "/escape").c_str()));

    // Dots and a trailing slash are resolved and relative paths are placed below the root. The
    // root's path followed by x shares its beginning with the root but is a different folder. The
    // last escape row has parts that do not exist yet, so the link must be noticed in the part
    // that does.
    struct Case
    {
        std::string requested;
        bool accepted;
        std::string folder;
    } cases[] = {
        {root + "/run1", true, root + "/run1"},
        {root, true, root},
        {root + "/inside/./deeper/", true, root + "/inside/deeper"},
        {"relative/run", true, root + "/relative/run"},
        {root + "/../Reproductions/run", true, root + "/run"},
        {root + "/../elsewhere", false, ""},
        {"../../x", false, ""},
        {"/tmp", false, ""},
        {root + "x", false, ""},
        {root + "/escape", false, ""},
        {root + "/escape/new/folder", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        std::string folder;
        EXPECT_EQ(c.accepted, ConfineReproductionFolder(c.requested, root, folder)) << c.requested;
        if (c.accepted)
        {
            EXPECT_EQ(c.folder, folder) << c.requested;
        }
    }
    std::string folder;
    // Without a root there is nothing to confine to, so every folder is refused.
    EXPECT_FALSE(ConfineReproductionFolder(root + "/a", "", folder));
}

TEST_F(Reproduction, NoInstructionFileLeavesTheRunOff)
{
    const ChildResult result = Run([&]() -> std::string {
        BatchInitializeReproductionLog();
        if (GetReproduceMode() != kReproductionOff || RunningReproduction())
            return "a run started";
        // Run creates the root itself, so an empty listing means that the start left nothing
        // behind.
        std::set<std::string> contents;
        GetFolderContentsAtPath(Root(), contents);
        return contents.empty() ? "" : "files were created";
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}

TEST_F(Reproduction, InstructionsChooseTheModeAndAreDeleted)
{
    // Where several options are given, the last one spelled exactly decides. The final row ends
    // with an option that has a leading space, so it does not count and the remap mode before it
    // stands. In the third row replay is chosen, but the fresh folder has no log and nothing runs.
    struct Case
    {
        std::vector<std::string> options;
        int mode;
        bool running;
        bool modeError;
    } cases[] = {
        {{}, kReproductionOff, false, true},
        {{"-recordInput"}, kReproductionRecord, true, false},
        {{"-recordInput", "-reproduceInput"}, kReproductionReplay, false, false}, // no log to read
        {{"-reproduceInput", "-recordInputAndRemapWWW", " -recordInput"}, kReproductionRecordAndRemapWWW, true, false},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        ++run;
        const ChildResult result = Run([&]() -> std::string {
            const std::string folder = Root() + "/run" + std::to_string(run);
            std::vector<std::string> lines = {folder};
            lines.insert(lines.end(), c.options.begin(), c.options.end());
            WriteInstructions(lines);
            BatchInitializeReproductionLog();
            // Flushes all C output streams, so that the redirected log is complete on disk before
            // it is read back.
            std::fflush(nullptr);
            std::string report;
            if (GetReproduceMode() != c.mode)
                report += "mode " + std::to_string(GetReproduceMode()) + "; ";
            if (RunningReproduction() != c.running)
                report += "running; ";
            if (IsFileCreated(GetReproductionInstructionsPath()))
                report += "instructions kept; ";
            const std::string log = ReadWholeFile(folder + "/PlayerComplete.log");
            const bool modeError = log.find("Failed setting Reproduction mode from reproduction log file") != std::string::npos;
            if (modeError != c.modeError)
                report += "mode error in the log: " + log;
            if (GetReproductionDirectory() != folder)
                report += "folder " + GetReproductionDirectory();
            return report;
        });
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.report) << c.options.size();
    }
}

TEST_F(Reproduction, AFolderOutsideTheRootIsRefused)
{
    const std::string outside = m_Temp / "outside";
    const ChildResult result = Run([&]() -> std::string {
        WriteInstructions({outside, "-recordInput"});
        // The refusal has to be read from standard output, because a folder that was refused
        // receives no log of the run.
        testing::internal::CaptureStdout();
        BatchInitializeReproductionLog();
        const std::string log = testing::internal::GetCapturedStdout();
        std::string report;
        if (log.find("Refusing the reproduction folder") == std::string::npos)
            report += "no error logged; ";
        if (GetReproduceMode() != kReproductionOff || RunningReproduction())
            report += "a run started; ";
        if (IsFileCreated(GetReproductionInstructionsPath()))
            report += "instructions kept; ";
        if (IsDirectoryCreated(outside))
            report += "wrote outside; ";
        return report;
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}

TEST_F(Reproduction, LinksInsideTheFolderDoNotLeadWritesOutside)
{
    const std::string outside = m_Temp / "outside";
    CreateDirectoryRecursive(outside);
    const std::string victim = outside + "/victim.txt";
    const char* const kVictimText = "keep me";
    struct Case
    {
        const char* link; // made inside the run's folder, pointing outside
        bool toFolder;
        const char* message;
    } cases[] = {
        {"Reproduction.log", false, "Refusing to write the reproduction log"},
        {"PlayerComplete.log", false, "Refusing to write the run's log"},
        {"Images", true, "Refusing the reproduction folder"},
        {"Audio", true, "Refusing the reproduction folder"},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        ++run;
        // Written anew for every case, so that damage done by one link could not be blamed on the
        // next.
        WriteBytesToFile(kVictimText, int(strlen(kVictimText)), victim);
        const std::string folder = Root() + "/linked" + std::to_string(run);
        const ChildResult result = Run([&]() -> std::string {
            CreateDirectoryRecursive(folder);
            const std::string target = c.toFolder ? outside : victim;
            // The folder itself lies properly below the root and only an entry in it leads away,
            // so each refusal has to come from checking the entry. The links must exist before the
            // start that opens or creates these names.
            if (symlink(target.c_str(), (folder + "/" + c.link).c_str()) != 0)
                return "no link";
            WriteInstructions({folder, "-recordInput"});
            testing::internal::CaptureStdout();
            BatchInitializeReproductionLog();
            std::fflush(nullptr);
            std::string log = testing::internal::GetCapturedStdout();
            // A refusal may be reported before or after the output is redirected to the run's log,
            // so the message is looked for in both.
            log += ReadWholeFile(folder + "/PlayerComplete.log");
            std::string report;
            if (log.find(c.message) == std::string::npos)
                report += "no error logged: " + log + "; ";
            if (RunningReproduction())
                report += "a run started; ";
            return report;
        });
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.report) << c.link;
        EXPECT_EQ(kVictimText, ReadWholeFile(victim)) << c.link;
        std::set<std::string> contents;
        GetFolderContentsAtPath(outside, contents);
        // Only the victim file may be in the outside folder; a second entry would mean that
        // something was written through the link.
        EXPECT_EQ(1u, contents.size()) << c.link;
    }
}

// One player-loop frame as far as the log is concerned.
void RunFrame(TimeManager& time, FakeInput& input, StateScene& scene, float liveAxis, const std::string& liveText,
              double& realtime)
{
    // The order of the calls is the order of the log. The screenshot key is pressed first so that
    // the input record sees it held, the time record precedes the input record, and the end tag
    // closes the frame.
    RepeatReproductionScreenshot();
    time.Update();
    ReadWriteReproductionTime();
    // While replaying, the next call overwrites these live values with the logged ones, so nothing
    // of them may reach the picture.
    input.SetLive(liveAxis, liveText);
    ReadWriteReproductionInput();
    // The query is itself logged, as a RealTime record behind the input. It is made exactly once
    // per frame, which is what the text rebuilt by the replaying tests expects.
    realtime = time.GetRealtime();
    // The picture depends on the time and input the frame saw.
    scene.seed = uint32_t(time.GetCurTime() * 1000.0) * 31u + uint32_t(input.frame.axes[0].value * 1000.0f) +
                 uint32_t(input.frame.typedText.size()) * 977u + uint32_t(realtime * 1000.0);
    // Runs before the screenshot hook below, so a shot asked for in one frame is written by the
    // call in the next. After the last frame one more call is needed.
    UpdateCaptureScreenshot();
    CaptureScreenshotReproduction(false);
    ReadWriteReproductionEnd();
}

TEST_F(Reproduction, ThreeRecordedFramesReplayToTheSameLogAndScreenshots)
{
    const ChildResult result = Run([&]() -> std::string {
        TimeManager* time = &StartTimeManager();
        SetTimeSinceStartupSource(&HandClock);
        FakeInput input;
        StateScene scene;
        SetReproductionInput(&input);
        SetScreenshotScene(&scene);

        // Record: 0.6 s frames, so the automatic screenshot key is down every frame.
        const std::string recording = Root() + "/record";
        WriteInstructions({recording, "-recordInput"});
        BatchInitializeReproductionLog();
        if (GetReproduceMode() != kReproductionRecord)
            return "not recording";
        double realtime = 0.0;
        const char* texts[] = {"", "x", "yz"};
        for (int frame = 0; frame < 3; ++frame)
        {
            // The tail of 0.0001234 s, like the 0.0004 on the axis, has digits the log cannot
            // hold. Recording must therefore go on with the rounded values, or the replay would
            // compute other frames than the ones recorded.
            gNow = 10.0 + 0.6 * frame + 0.0001234;
            RunFrame(*time, input, scene, 0.25f * float(frame + 1) + 0.0004f, texts[frame], realtime);
        }
        UpdateCaptureScreenshot(); // the next frame writes the last shot
        // Ends the recording, so that the log is complete before it is read back.
        PlayerCleanupReproduction();
        const std::string recordedLog = ReadWholeFile(recording + "/Reproduction.log");

        // Replay a copy with different live time and input; re-encode what each frame saw.
        ResetReproductionLogForTests();
        time->ResetTime();
        // Assigned in place: the object keeps the address registered with SetReproductionInput
        // while its frame starts afresh.
        input = FakeInput();
        const std::string replaying = Root() + "/replay";
        CreateDirectoryRecursive(replaying);
        // The replay gets a folder of its own, so its screenshots do not overwrite those they are
        // compared with.
        WriteBytesToFile(recordedLog.data(), int(recordedLog.size()), replaying + "/Reproduction.log");
        WriteInstructions({replaying, "-reproduceInput"});
        BatchInitializeReproductionLog();
        if (!RunningReproduction() || GetReproduceVersion() != kReproductionLogVersion)
            return "not replaying";
        std::ostringstream seen;
        seen << "Version " << kReproductionLogVersion;
        for (int frame = 0; frame < 3; ++frame)
        {
            // The clock starts elsewhere and steps by 0.01 s instead of 0.6 s, so any use of live
            // time would change the frames and the moments at which screenshots are due.
            gNow = 500.0 + 0.01 * frame;
            if (frame == 2 && !RunningReproduction())
                return "the run ended early";
            RunFrame(*time, input, scene, -9.0f, "live", realtime);
            // Encodes what the frame saw in the order the recording used: time, input, real time,
            // end tag. The result has to match the recorded log byte for byte, so a new record
            // type in RunFrame needs its counterpart here.
            time->WriteLog(seen);
            input.WriteLog(seen);
            seen << "RealTime ";
            WriteBigFloat(seen, realtime);
            seen << "\n"
                 << "EndOfFrame";
        }
        UpdateCaptureScreenshot();
        std::string report;
        if (RunningReproduction() || GetReproduceMode() != kReproductionReplay)
            report += "the run did not end with the log; ";
        if (seen.str() != recordedLog)
            report += "replayed frames differ:\n" + seen.str() + "\n---\n" + recordedLog + "\n";
        for (int shot = 0; shot < 3; ++shot)
        {
            const std::string name = "/Images/" + std::to_string(shot) + ".png";
            const std::string recorded = ReadWholeFile(recording + name);
            // The check for an empty file matters because a missing file also reads as empty, and
            // two missing screenshots would otherwise count as equal.
            if (recorded.empty() || recorded != ReadWholeFile(replaying + name))
                report += "screenshot " + std::to_string(shot) + " differs; ";
        }
        if (IsFileCreated(recording + "/Images/3.png"))
            report += "an extra screenshot; ";
        // Scene and input are local to this body, so both are unregistered before they go out of
        // scope.
        SetScreenshotScene(nullptr);
        SetReproductionInput(nullptr);
        return report;
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}

TEST_F(Reproduction, RecordingWritesVersionThenTimeInputAndEndPerFrame)
{
    const ChildResult result = Run([&]() -> std::string {
        TimeManager* time = &StartTimeManager();
        SetTimeSinceStartupSource(&HandClock);
        FakeInput input;
        SetReproductionInput(&input);
        const std::string folder = Root() + "/three";
        WriteInstructions({folder, "-recordInput", "-disableScreenshots"});
        BatchInitializeReproductionLog();
        for (int frame = 0; frame < 3; ++frame)
        {
            gNow = 1.0 + frame;
            time->Update();
            ReadWriteReproductionTime();
            ReadWriteReproductionInput();
            ReadWriteReproductionEnd();
        }
        PlayerCleanupReproduction();
        std::istringstream log(ReadWholeFile(folder + "/Reproduction.log"));
        std::vector<std::string> tags;
        // Numbers and typed text are logged as digits, so a token that begins with a letter is a
        // tag. No RealTime is expected, because this loop never asks for the real time.
        for (std::string token; log >> token;)
            if (!token.empty() && std::isalpha(static_cast<unsigned char>(token[0])))
                tags.push_back(token);
        const std::vector<std::string> expected = {"Version", "Time", "Input", "EndOfFrame", "Time", "Input",
                                                   "EndOfFrame", "Time", "Input", "EndOfFrame"};
        return tags == expected ? "" : "unexpected tags";
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}

TEST_F(Reproduction, ReplayEdgesOfTheLog)
{
    // The first log ends with its only frame, so the run is over after it. In the second, the junk
    // is skipped within the first frame and another frame remains, so the run has to go on.
    struct Case
    {
        const char* log;
        int version;
        const char* error; // expected in the complete log
        bool endsAfterOneFrame;
    } cases[] = {
        // No "Version": version 1.
        {"\nTime\n0 0 20 20 50000 0\nEndOfFrame", 1, nullptr, true},
        // A stray token before the end tag is skipped forward.
        {"Version 6\nTime\n0 0 20 20 50000 0\nJunk 12 EndOfFrame\nTime\n0 0 20 20 50000 0\nEndOfFrame", 6,
         "Error reading reproduce EndOfFrame tag in Reproduction log. Forwarding to next EndOfFrame.", false},
    };
    for (const Case& c : cases)
    {
        const ChildResult result = Run([&]() -> std::string {
            TimeManager* time = &StartTimeManager();
            const std::string folder = Root() + "/edge";
            CreateDirectoryRecursive(folder);
            WriteBytesToFile(c.log, int(strlen(c.log)), folder + "/Reproduction.log");
            WriteInstructions({folder, "-reproduceInput"});
            BatchInitializeReproductionLog();
            std::string report;
            if (GetReproduceVersion() != c.version)
                report += "version " + std::to_string(GetReproduceVersion()) + "; ";
            ReadWriteReproductionTime();
            ReadWriteReproductionEnd();
            if (RunningReproduction() == c.endsAfterOneFrame)
                report += "run state after one frame; ";
            // The third number of the record is the step in thousandths: 20 is read as 0.02. This
            // also shows that the log without a version line is read from its first record.
            if (time->GetDeltaTime() != 0.02f)
                report += "time not read; ";
            std::fflush(nullptr);
            const std::string complete = ReadWholeFile(folder + "/PlayerComplete.log");
            if (c.error && complete.find(c.error) == std::string::npos)
                report += "no error logged; ";
            return report;
        });
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.report) << c.log;
    }
}

TEST_F(Reproduction, AMissingRecordEndsTheProcessWithTheFrame)
{
    // The rows cover a missing time record, a missing input record, an input block cut short, a
    // letter where an axis value belongs, and a negative key count. The remap rows leave out the
    // width, the Remap line's equals sign, or use an unknown entry.
    struct Case
    {
        const char* log;
        const char* remap;
        const char* message;
    } cases[] = {
        {"Version 6\nInput\n", nullptr, "Error reading reproduce log\nFrame: 0"},
        {"Version 6\nTime\n0 0 20 20 50000 0\nEndOfFrame", nullptr, "Failed to read: Input\nFrame: 0"},
        // Input blocks cut short or malformed.
        {"Version 6\nTime\n0 0 20 20 50000 0\nInput\n1 2 3 4 \n2 97", nullptr, "Failed to read: Input\nFrame: 0"},
        {"Version 6\nTime\n0 0 20 20 50000 0\nInput\n1 2 3 x \n0 \n0 \n0 \n0 0 0 0 0 0 0 0\n0\n1 EndOfFrame", nullptr,
         "Failed to read: Input\nFrame: 0"},
        {"Version 6\nTime\n0 0 20 20 50000 0\nInput\n1 2 3 4 \n-3 \n0 \n0 \n0 0 0 0 0 0 0 0\n0\n1 EndOfFrame", nullptr,
         "Failed to read: Input\nFrame: 0"},
        {"Version 6", "absoluteUrl= \"\"\nsrcValue= \"\"\nheight= 3\n", "Failed parsing  width"},
        {"Version 6", "absoluteUrl= \"\"\nsrcValue= \"\"\nwidth= 1\nheight= 3\nWWW= a\nRemap b\n",
         "Failed parsing Remap"},
        {"Version 6", "absoluteUrl= \"\"\nsrcValue= \"\"\nwidth= 1\nheight= 3\nNope\n", "Failed parsing WWW GOT:Nope"},
    };
    for (const Case& c : cases)
    {
        const std::string folder = Root() + "/fail";
        const ChildResult result = Run([&]() -> std::string {
            StartTimeManager();
            // Its two axes match the four numbers in the input rows, so those rows fail at the
            // place intended and not because of the axis count.
            FakeInput input;
            SetReproductionInput(&input);
            CreateDirectoryRecursive(folder);
            WriteBytesToFile(c.log, int(strlen(c.log)), folder + "/Reproduction.log");
            // Rows with a remap file already fail in BatchInitializeReproductionLog, which parses
            // it; the others fail in the time or input call after it.
            if (c.remap)
                WriteBytesToFile(c.remap, int(strlen(c.remap)), folder + "/WWWRemap.log");
            WriteInstructions({folder, "-reproduceInput"});
            BatchInitializeReproductionLog();
            ReadWriteReproductionTime();
            ReadWriteReproductionInput();
            // Reached only if no call ended the process. An exit status of 1 together with an
            // empty report shows that the child stopped before this line.
            return "the replay went on";
        });
        EXPECT_EQ(1, result.exitStatus) << c.message;
        EXPECT_EQ("", result.report);
        const std::string complete = ReadWholeFile(folder + "/PlayerComplete.log");
        EXPECT_NE(std::string::npos, complete.find(c.message)) << complete;
        EXPECT_NE(std::string::npos, complete.find("Aborting Reproduction playback")) << complete;
    }
}

// A recording's frame clock only moves forward and no step is negative: a
// time record that breaks this ends the replay with the frame, as other
// damaged records do. One that jumped ahead and back had left the fixed clock
// ahead, and no fixed step ran for the rest of the replay.
TEST_F(Reproduction, ATimeRecordThatMovesTheClockBackEndsTheReplay)
{
    // Each record is one frame. In thousandths, 2000000 is 2000 s, so going back to 40 is refused
    // although the third record is well-formed by itself. A step of 0 is accepted, since a paused
    // clock stands still without going back. A RealTime query counts in millionths: 5000 is 0.005
    // s.
    struct Case
    {
        const char* name;
        std::vector<const char*> records; // cur last delta smooth inverse realtime, in thousandths
        bool accepted;
    } cases[] = {
        {"forward", {"0 0 20 20 50000 0", "20 0 20 20 50000 20", "40 20 20 20 50000 40"}, true},
        {"standing still (time scale 0)", {"20 0 20 20 50000 20", "20 20 0 0 1000 40", "20 20 0 0 1000 60"}, true},
        {"far ahead, then back", {"0 0 20 20 50000 0", "2000000 0 20 20 50000 20", "40 2000000 20 20 50000 40"}, false},
        {"one frame back", {"0 0 20 20 50000 0", "40 20 20 20 50000 20", "20 0 20 20 50000 40"}, false},
        {"a negative step", {"0 0 20 20 50000 0", "20 0 -20 20 50000 20"}, false},
        {"the last frame after this one", {"0 0 20 20 50000 0", "20 40 20 20 50000 20"}, false},
        {"a negative real time", {"0 0 20 20 50000 -20"}, false},
        {"not a number", {"0 0 20 20 50000 0", "x 0 20 20 50000 20"}, false},
        // The frame's real-time query, which a record may follow.
        {"real time", {"0 0 20 20 50000 0\nRealTime 5000", "20 0 20 20 50000 20\nRealTime 25000"}, true},
        {"a negative real time query", {"0 0 20 20 50000 0\nRealTime -5000"}, false},
    };
    for (const Case& c : cases)
    {
        std::string log = "Version 6";
        // A row's RealTime part is placed before the end tag, where a frame's query would have
        // logged it.
        for (const char* record : c.records)
            log += std::string("\nTime\n") + record + "\nEndOfFrame";
        const std::string folder = Root() + "/time";
        const ChildResult result = Run([&]() -> std::string {
            StartTimeManager();
            CreateDirectoryRecursive(folder);
            WriteBytesToFile(log.data(), int(log.size()), folder + "/Reproduction.log");
            WriteInstructions({folder, "-reproduceInput"});
            BatchInitializeReproductionLog();
            for (const char* record : c.records)
            {
                ReadWriteReproductionTime();
                // The query is replayed only where the row has a record for it, just as the
                // recorded frame would have made it.
                if (std::strstr(record, "RealTime") != nullptr)
                    GetTimeManager().GetRealtime();
                ReadWriteReproductionEnd();
            }
            return "";
        });
        // A refused row ends the child with status 1 from inside a hook, so it never reports. The
        // error line must be present exactly for these rows, which also catches an accepted row
        // that logs it.
        EXPECT_EQ(c.accepted ? 0 : 1, result.exitStatus) << c.name;
        EXPECT_EQ("", result.report) << c.name;
        const std::string complete = ReadWholeFile(folder + "/PlayerComplete.log");
        EXPECT_EQ(!c.accepted, complete.find("Error reading reproduce log\nFrame: ") != std::string::npos)
            << c.name << "\n" << complete;
    }
}

TEST_F(Reproduction, RemapRecordOfMode3ReplaysPastItsEmptyValues)
{
    const ChildResult result = Run([&]() -> std::string {
        const std::string folder = Root() + "/remap";
        WriteInstructions({folder, "-recordInputAndRemapWWW"});
        BatchInitializeReproductionLog();
        // Fills in the width and height of the remap record; the two values before them stay empty
        // and are written as a pair of quotes.
        WriteWebplayerSize(640, 480);
        PlayerCleanupReproduction();
        const std::string remap = ReadWholeFile(folder + "/WWWRemap.log");
        if (remap != "absoluteUrl= \"\"\nsrcValue= \"\"\nwidth= 640\nheight= 480\n")
            return "remap record: " + remap;
        ResetReproductionLogForTests();
        // The same folder is used again, so the replay finds both the input log and the remap
        // record just written.
        WriteInstructions({folder, "-reproduceInput"});
        BatchInitializeReproductionLog(); // parses the record; a mismatch would end the process
        return RunningReproduction() ? "" : "not replaying";
    });
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}

TEST_F(Reproduction, AutomaticScreenshotKeyEveryHalfSecondUntilF6)
{
    // F6 stops the automatic presses, unless reproduction screenshots are off.
    for (bool disabled : {false, true})
    {
        const ChildResult result = Run([&]() -> std::string {
            SetTimeSinceStartupSource(&HandClock);
            FakeInput input;
            SetReproductionInput(&input);
            std::vector<std::string> instructions = {Root() + "/keys", "-recordInput"};
            if (disabled)
                instructions.push_back("-disableScreenshots");
            WriteInstructions(instructions);
            BatchInitializeReproductionLog();
            // The key is pressed once more than half a second has passed since the last press: at
            // 0.501, and again at 1.0015, which is 0.5005 later. The calls in between must find it
            // released.
            struct Step
            {
                double seconds;
                bool held;
            } steps[] = {{0.0, false}, {0.501, true}, {0.9, false}, {1.0015, true}, {1.2, false}};
            std::string report;
            for (const Step& step : steps)
            {
                gNow = step.seconds;
                RepeatReproductionScreenshot();
                if (input.GetKey(kReproductionScreenshotKey) != step.held)
                    report += "wrong key state at " + std::to_string(step.seconds) + "; ";
            }
            // The toggle key is placed directly among this frame's presses, where the screenshot
            // hook looks for it.
            input.frame.downKeys = {kReproductionToggleScreenshotKey};
            CaptureScreenshotReproduction(false);
            gNow = 5.0;
            RepeatReproductionScreenshot();
            // At 5.0 s a press is long overdue. It must fail to come after F6, but with
            // screenshots disabled F6 has no effect and the key is pressed, hence the comparison
            // with the flag itself.
            if (input.GetKey(kReproductionScreenshotKey) != disabled)
                report += "F6 handled wrongly; ";
            return report;
        });
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ("", result.report) << disabled;
    }
}
} // namespace

namespace
{
// The folders "-replay" made in the root.
std::vector<std::string> ReplayFolders(const std::string& root)
{
    // Only directories with the replay prefix are returned, so other entries that a test leaves in
    // the root do not count.
    std::set<std::string> contents;
    GetFolderContentsAtPath(root, contents);
    std::vector<std::string> folders;
    for (const std::string& path : contents)
        if (path.find("/Replay-") != std::string::npos && IsDirectoryCreated(path))
            folders.push_back(path);
    return folders;
}

void SetArguments(const std::vector<std::string>& arguments)
{
    // Both vectors are static, so the pointers handed to SetupArgv stay valid after this function
    // returns, until the next call replaces them.
    static std::vector<std::string> kept;
    static std::vector<const char*> argv;
    kept = arguments;
    kept.insert(kept.begin(), "player");
    // Filled only after the program name has been inserted, since the insertion can move the
    // strings and leave earlier pointers dangling.
    argv.clear();
    for (const std::string& argument : kept)
        argv.push_back(argument.c_str());
    SetupArgv(int(argv.size()), argv.data());
}
} // namespace

TEST_F(Reproduction, AReplayLogThatCannotBeReplayedFailsTheStartWithItsReason)
{
    const std::string logs = m_Temp / "logs";
    CreateDirectoryRecursive(logs + "/folder");
    // Null content means that no file is written: missing.log stays absent, while folder names the
    // directory created above. Each row has to fail with its own reason, so that a user learns
    // what is wrong with the path.
    struct Case
    {
        const char* name; // beside the other logs; null: no value after -replay
        const char* content; // null: no such file
        const char* message;
    } cases[] = {
        {"missing.log", nullptr, "there is no such file"},
        {"folder", nullptr, "it is not a plain file"},
        {"empty.log", "", "it is not a reproduction log"},
        {"text.log", "Hello replay\n", "it is not a reproduction log"},
        {"future.log", "Version 7\nTime\n0 0 20 20 50000 0\n", "its version is not one this player reads"},
        {"bad-version.log", "Version six\n", "its version is not one this player reads"},
        {nullptr, nullptr, "-replay needs the path of a reproduction log"},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.name ? logs + "/" + c.name : std::string();
        if (c.content)
            WriteBytesToFile(c.content, int(strlen(c.content)), path);
        const ChildResult result = Run([&]() -> std::string {
            SetArguments(c.name ? std::vector<std::string>{"-batchmode", "-replay", path}
                                : std::vector<std::string>{"-batchmode", "-replay"});
            testing::internal::CaptureStdout();
            const bool started = BatchInitializeReproductionLog();
            std::fflush(nullptr);
            const std::string log = testing::internal::GetCapturedStdout();
            std::string report;
            if (started)
                report += "started; ";
            if (log.find(c.message) == std::string::npos)
                report += "no reason logged: " + log + "; ";
            if (RunningReproduction())
                report += "a run started; ";
            // The log has to be examined before anything is created, so a failed start leaves no
            // empty replay folder.
            if (!ReplayFolders(Root()).empty())
                report += "an output folder was made; ";
            return report;
        });
        EXPECT_EQ(0, result.exitStatus) << c.message;
        EXPECT_EQ("", result.report) << c.message;
    }
}

// A recording replayed with "-replay": a fresh output folder per run, the
// same frames as the recording saw, and the end of the log is announced.
TEST_F(Reproduction, TheCommandLineReplaysARecordingIntoAFolderOfItsOwn)
{
    // The recording and both replays run in separate processes and share only files, so a replay
    // cannot profit from state left by the recording.
    const std::string recording = Root() + "/record";
    const ChildResult recorded = Run([&]() -> std::string {
        TimeManager* time = &StartTimeManager();
        SetTimeSinceStartupSource(&HandClock);
        FakeInput input;
        StateScene scene;
        SetReproductionInput(&input);
        SetScreenshotScene(&scene);
        WriteInstructions({recording, "-recordInput", "-disableScreenshots"});
        BatchInitializeReproductionLog();
        double realtime = 0.0;
        for (int frame = 0; frame < 2; ++frame)
        {
            gNow = 3.0 + 0.05 * frame;
            RunFrame(*time, input, scene, 0.5f * float(frame + 1), "k", realtime);
        }
        PlayerCleanupReproduction();
        return "";
    });
    ASSERT_EQ(0, recorded.exitStatus);
    const std::string log = recording + "/Reproduction.log";
    const std::string recordedLog = ReadWholeFile(log);
    ASSERT_FALSE(recordedLog.empty());

    std::set<std::string> folders;
    for (int run = 0; run < 2; ++run)
    {
        // An instruction file left for a later start stays where it is.
        const ChildResult result = Run([&]() -> std::string {
            WriteInstructions({Root() + "/other", "-recordInput"});
            TimeManager* time = &StartTimeManager();
            SetTimeSinceStartupSource(&HandClock);
            FakeInput input;
            StateScene scene;
            SetReproductionInput(&input);
            SetScreenshotScene(&scene);
            SetArguments({"-batchmode", "-replay", log});
            testing::internal::CaptureStdout();
            const bool started = BatchInitializeReproductionLog();
            const std::string startLog = testing::internal::GetCapturedStdout();
            std::string report;
            if (!started || GetReproduceMode() != kReproductionReplay || !RunningReproduction())
                return "not replaying";
            const std::string folder = GetReproductionDirectory();
            // The 8 is the length of "/Replay-"; only this beginning is compared, since the rest
            // of the name differs from run to run.
            if (folder.compare(0, Root().size() + 8, Root() + "/Replay-") != 0)
                report += "output folder " + folder + "; ";
            if (startLog.find("Replaying '" + log + "': the run's log, screenshots and audio go to '" + folder + "'") ==
                std::string::npos)
                report += "the start does not say where the output goes: " + startLog + "; ";
            if (!IsFileCreated(GetReproductionInstructionsPath()))
                report += "the instruction file was taken; ";
            std::ostringstream seen;
            seen << "Version " << kReproductionLogVersion;
            double realtime = 0.0;
            for (int frame = 0; frame < 2; ++frame)
            {
                // Asked before each frame, this must still be false ahead of the last one; only
                // the end tag of the second frame finishes the replay.
                if (ReplayFromCommandLineFinished())
                    report += "finished early; ";
                gNow = 90.0 + frame;
                RunFrame(*time, input, scene, -1.0f, "live", realtime);
                time->WriteLog(seen);
                input.WriteLog(seen);
                seen << "RealTime ";
                WriteBigFloat(seen, realtime);
                seen << "\nEndOfFrame";
            }
            std::fflush(nullptr);
            if (seen.str() != recordedLog)
                report += "replayed frames differ:\n" + seen.str() + "\n---\n" + recordedLog + "\n";
            if (!ReplayFromCommandLineFinished() || RunningReproduction())
                report += "the end of the log was not noticed; ";
            const std::string complete = ReadWholeFile(folder + "/PlayerComplete.log");
            if (complete.find("Replay finished: the log ends with frame ") == std::string::npos)
                report += "the end is not logged: " + complete + "; ";
            if (!IsDirectoryCreated(folder + "/Images") || !IsDirectoryCreated(folder + "/Audio"))
                report += "no images or audio folder; ";
            SetScreenshotScene(nullptr);
            SetReproductionInput(nullptr);
            // The child can return only one string, so the folder travels as its last line. The
            // parent splits at the last line break, because the report in front of it may contain
            // line breaks too.
            return report + "\n" + folder;
        });
        EXPECT_EQ(0, result.exitStatus);
        const size_t split = result.report.rfind('\n');
        ASSERT_NE(std::string::npos, split) << result.report;
        EXPECT_EQ("", result.report.substr(0, split));
        // A set keeps equal names once, so two entries after two runs prove that the folders
        // differ.
        folders.insert(result.report.substr(split + 1));
    }
    EXPECT_EQ(2u, folders.size()) << "each replay writes into a new folder";
    EXPECT_EQ(recordedLog, ReadWholeFile(log)) << "the replayed log is left as it was";
}
