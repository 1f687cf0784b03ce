#pragma once
// Record and replay of a play-through. An outside test tool leaves an
// instruction file in the user's log folder before the player starts; engine
// start-up reads and deletes it, then every frame either writes its time and
// input to "Reproduction.log" or reads them back from it, so that a replay sees
// exactly what the recording saw. Both runs take numbered screenshots into the
// run's folder for the tool to compare.
//
// The log is whitespace-separated text. Numbers are stored as decimal integers
// (thousandths or millionths) and the value in memory is replaced by the value
// read back, so recording and replay compute with identical numbers.
//
// The player's "-replay <file>" replays a log as the record mode wrote it
// without an instruction file: the run's output (its log, screenshots and
// audio) goes to a fresh folder "Replay-XXXXXX" in the reproduction root, and
// a WWWRemap.log beside the file is read as from a run's folder; the options
// "-disableScreenshots" and "-normalPlaybackSpeed" may follow. In batch
// mode the player quits when that log ends; in a window live input takes
// over, as after any replay.
//
// Safety: the instruction file names the folder that receives the log files,
// images and audio. That folder must lie inside the "Reproductions" folder of
// the user's log folder; any other folder is refused with an error and no run
// starts.
//
// Main thread only, except CleanupWWW.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

enum ReproductionMode
{
    kReproductionUninitialized = -1,
    kReproductionOff = 0,
    kReproductionRecord = 1,
    kReproductionReplay = 2,
    kReproductionRecordAndRemapWWW = 3
};

// The version every recording is written with.
const int kReproductionLogVersion = 6;

// Key codes of the reproduction screenshot keys.
const int kReproductionScreenshotKey = 286;       // F5
const int kReproductionToggleScreenshotKey = 287; // F6

// What the log needs of the input manager, which installs itself when it starts.
class ReproductionInput
{
public:
    virtual ~ReproductionInput() {}
    // The input record of this frame (see WriteReproductionInputRecord).
    virtual void WriteLog(std::ostream& stream) = 0;
    // Overwrites the live input of this frame with the recorded one.
    virtual void ReadLog(std::istream& stream) = 0;
    virtual void SetKeyState(int key, bool down) = 0;
    virtual bool GetKey(int key) = 0;     // held
    virtual bool GetKeyDown(int key) = 0; // pressed this frame
};
void SetReproductionInput(ReproductionInput* input);
ReproductionInput* GetReproductionInput();

// One frame of input as the log stores it, for the input manager's WriteLog
// and ReadLog.
struct ReproductionInputFrame
{
    struct Axis
    {
        float value = 0.0f;
        float rawValue = 0.0f;
    };
    std::vector<Axis> axes; // in the input manager's order
    std::vector<int> heldKeys, downKeys, upKeys;
    float mouseDelta[2] = {0, 0};
    float scrollDelta[2] = {0, 0};
    float mousePosition[2] = {0, 0};
    std::string typedText;
    bool allowCursorLock = true;
};
// Writes the record and replaces every number by the value read back.
void WriteReproductionInputRecord(std::ostream& stream, ReproductionInputFrame& frame);
// Reads as many axes as `frame.axes` holds; key codes outside 0 .. keyCount-1
// are dropped. A missing "Input" tag or a short or malformed block fails the
// replay.
void ReadReproductionInputRecord(std::istream& stream, ReproductionInputFrame& frame, int keyCount, int version);

// Seeds the scripting random generator; set by the scripting bindings.
typedef void ReproductionRandomSeeder(int seed);
void SetReproductionRandomSeeder(ReproductionRandomSeeder* seeder);

// Engine start: starts the replay the command line's "-replay" names, else
// reads the instruction file once and starts the run it asks for. False
// (logged) only when a "-replay" log cannot be replayed: missing, unreadable,
// not a reproduction log, or no folder for its output.
bool BatchInitializeReproductionLog();
// True once the log of "-replay" has been read to its end.
bool ReplayFromCommandLineFinished();
// At shutdown: in mode 3 writes "WWWRemap.log"; flushes the log being recorded.
void PlayerCleanupReproduction();

int GetReproduceMode();
int GetReproduceVersion();
bool RunningReproduction();
bool HasNormalPlaybackSpeed();
std::string GetReproductionDirectory();
// Null when no log is open for that direction.
std::istream* GetReproduceInStream();
std::ostream* GetReproduceOutStream();

// Per-frame steps the player loop calls (the time manager's own step is
// ReadWriteReproductionTime, TimeManager.h).
void ReadWriteReproductionInput();
void ReadWriteReproductionEnd();
void RepeatReproductionScreenshot();
void CaptureScreenshotReproduction(bool force);
void WriteWebplayerSize(int width, int height);

// Token helpers for the record readers and writers.
bool CheckReproduceTag(const std::string& tag, std::istream& stream);
void CheckReproduceTagAndExit(const std::string& tag, std::istream& stream);
void WriteFloat(std::ostream& stream, float& value);
void WriteFloat(std::ostream& stream, double& value);
void ReadFloat(std::istream& stream, float& value);
void ReadFloat(std::istream& stream, double& value);
void WriteBigFloat(std::ostream& stream, double& value);
void ReadBigFloat(std::istream& stream, double& value);
void WriteReproductionString(std::ostream& stream, const std::string& text);
void ReadReproductionString(std::istream& stream, std::string& text);

// Logs the message with the frame number and ends the process with status 1,
// without the normal clean-up.
[[noreturn]] void FailReproduction(const std::string& message);

// Called when a download object is destroyed; any thread.
class WWW;
void CleanupWWW(WWW* download);

// The folder that reproduction folders must lie in; empty without a user
// state folder.
std::string GetReproductionRootFolder();
// The instruction file's path; empty without a user state folder.
std::string GetReproductionInstructionsPath();

// Forgets every run (closes the logs, puts back the initial state); tests only.
void ResetReproductionLogForTests();
