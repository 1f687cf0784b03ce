/*
 * Records a run's input to a text log or feeds a logged run back in, with numbered screenshots
 * taken in both cases. Start-up picks the mode from the command line or an instruction file,
 * prepares the output folder, opens one log stream and then writes or reads the version. From then
 * on the per-frame functions look at which stream is open, not at the mode: an output stream means
 * recording, an input stream means replay, neither means live input. Readers consume tokens in
 * exactly the order the writers emit them, so the two sides must change together. A replay that
 * loses its place ends the process through FailReproduction, except at a frame's end, where it
 * skips ahead to the next end tag.
 */
#include "Runtime/Misc/MiscCore/ReproductionLog.h"

#include "Runtime/Export/WWW/WWW.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Interfaces/ITimeManager.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/MiscCore/ReproductionPaths.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogTerminal.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/UserFolders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
const char* const kReproductionLogName = "Reproduction.log";
const char* const kRemapLogName = "WWWRemap.log";
const char* const kCompleteLogName = "PlayerComplete.log";
// Closes a frame's record. ReadRawTextLine relies on its first letter being 'E', so renaming the
// tag also affects how version 1 and 2 logs are read.
const char* const kEndOfFrameTag = "EndOfFrame";
// Seconds between the automatic screenshot key presses while recording, in ms.
const int kRepeatScreenshotIntervalMs = 501;
// Stands for an empty value in the remap record, whose reader takes one token
// per value.
const char* const kEmptyRemapValue = "\"\"";

// Contents of the remap record. WriteRemapRecord and ParseRemapRecord handle the fields in the
// order they are declared here.
struct RemappedWWWStreamData
{
    std::string absoluteUrl;
    std::string srcValue;
    int width = 0;
    int height = 0;
    std::vector<std::pair<std::string, std::string>> remaps; // URL, file name
};

// Uninitialized means that BatchInitializeReproductionLog has not run yet. It moves to off before
// anything can fail, so start-up work is done once.
int gReproMode = kReproductionUninitialized;
// Version of the log being read, which selects the input record's layout. While recording it keeps
// the current version.
int gReproduceVersion = kReproductionLogVersion;
std::string gReproductionPath;
// SetReproduceMode opens at most one of the two streams, and the per-frame functions use the open
// one as their sign of recording or replay.
std::unique_ptr<std::ofstream> gReproduceOutStream;
std::unique_ptr<std::ifstream> gReproduceInStream;
// Null unless recording with remapping or replaying with a remap record beside the log, so users
// test it before touching it.
std::unique_ptr<RemappedWWWStreamData> gRemappedWWWStreamData;
bool gDisableScreenShots = false;
bool gNormalPlaybackSpeed = false;
bool gRepeatScreenshots = true;
int gLastScreenshotTime = 0;
// Number of the next screenshot file. Recording and replay both count from 0, which is what lets
// shots of the same number be compared.
int gScreenshotCount = 0;
// The run was started by the command line's "-replay" (and its log has ended).
bool gReplayFromCommandLine = false;
// Set once, when the command line's log runs out. An instruction file's replay never sets it.
bool gReplayFromCommandLineFinished = false;
// Borrowed, not owned: nothing here deletes it. Whoever installs it must keep it alive or install
// null first; the per-frame functions test for null.
ReproductionInput* gReproductionInput = nullptr;
// Optional. When set, it is called with seed 0 as a recording or replay starts, so both begin from
// the same random state.
ReproductionRandomSeeder* gRandomSeeder = nullptr;

// A function-local static is built on first use, and its construction is thread-safe, so
// CleanupWWW can come from another thread without depending on initialization order.
std::mutex& WaitForCompletionDownloadsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::set<WWW*>& WaitForCompletionDownloads()
{
    static std::set<WWW*> downloads;
    return downloads;
}

// Float to int32 without undefined behaviour for values the log cannot hold.
template<class Int>
Int ClampToInt(double value)
{
    // NaN fails both range comparisons below and would reach the cast, so it is mapped to 0 first.
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The comparison must be >=. For int64 the maximum, 2^63 - 1, becomes 2^63 as a double, and
    // casting that value back would overflow. For int32, 3000000000 becomes 2147483647.
    if (value >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(value);
}

// Matches whole lines. Anything else, such as the folder name on the first line, is ignored and
// leaves the mode alone. When several mode lines are present, the last one wins.
void ApplyInstructionLine(const std::string& line, int& mode)
{
    if (line == "-recordInput")
        mode = kReproductionRecord;
    else if (line == "-reproduceInput")
        mode = kReproductionReplay;
    else if (line == "-recordInputAndRemapWWW")
        mode = kReproductionRecordAndRemapWWW;
    else if (line == "-disableScreenshots")
        gDisableScreenShots = true;
    else if (line == "-normalPlaybackSpeed")
        gNormalPlaybackSpeed = true;
}

// An empty value would leave no token at all, and the reader would take the next label for the
// value. Writing two quote characters keeps the token count fixed, and RemapTokenValue turns them
// back into an empty string.
std::string RemapValueToken(const std::string& value) { return value.empty() ? kEmptyRemapValue : value; }
std::string RemapTokenValue(const std::string& token) { return token == kEmptyRemapValue ? std::string() : token; }

// Labels must come in the order WriteRemapRecord writes them, and each label is a token of its
// own: "width= 960" is accepted, while "width=960" does not match. A wrong label ends the process
// through FailReproduction, so the code after each check can assume it matched.
void ParseRemapRecord(std::istream& stream, RemappedWWWStreamData& data)
{
    std::string token;
    stream >> token;
    if (token != "absoluteUrl=")
        FailReproduction("Failed parsing absolute url" + token);
    stream >> token;
    data.absoluteUrl = RemapTokenValue(token);
    stream >> token;
    if (token != "srcValue=")
        FailReproduction("Failed parsing src value" + token);
    stream >> token;
    data.srcValue = RemapTokenValue(token);
    stream >> token;
    if (token != "width=")
        FailReproduction("Failed parsing  width");
    stream >> data.width;
    stream >> token;
    if (token != "height=")
        FailReproduction("Failed parsing  height");
    stream >> data.height;

    // The URL and file name pairs have no count in front of them, so the loop runs until no token
    // is left. A record without pairs is valid.
    while (stream >> token)
    {
        if (token.compare(0, 4, "WWW=") != 0)
            FailReproduction("Failed parsing WWW GOT:" + token);
        std::string url, name;
        stream >> url >> token;
        if (token.compare(0, 6, "Remap=") != 0)
            FailReproduction("Failed parsing Remap");
        stream >> name;
        data.remaps.emplace_back(RemapTokenValue(url), RemapTokenValue(name));
    }
}

// Failures are logged and the function returns, because this runs at shutdown, where losing the
// remap record must not stop the rest of the clean-up.
void WriteRemapRecord(const RemappedWWWStreamData& data, const std::string& path)
{
    if (!IsWritableReproductionFile(path))
    {
        ErrorString(("Refusing to write the download remap file '" + path + "': not a plain file").c_str());
        return;
    }
    std::ofstream stream(path.c_str(), std::ios::out | std::ios::trunc);
    if (!stream)
    {
        ErrorString(("Failed to write the download remap file '" + path + "'").c_str());
        return;
    }
    stream << std::fixed << std::setprecision(15);
    stream << "absoluteUrl= " << RemapValueToken(data.absoluteUrl) << "\n";
    stream << "srcValue= " << RemapValueToken(data.srcValue) << "\n";
    stream << "width= " << data.width << "\n";
    stream << "height= " << data.height << "\n";
    for (const auto& remap : data.remaps)
        stream << "WWW= " << RemapValueToken(remap.first) << "\nRemap= " << RemapValueToken(remap.second) << "\n";
}

// The log is the folder's "Reproduction.log" and the remap record its
// "WWWRemap.log", unless the command line named a log of its own.
void SetReproduceMode(const std::string& logPath, const std::string& remapPath)
{
    // gReproMode must already be set when this is called, since it decides which stream is opened.
    // On failure the mode keeps its value but no stream stays open, so RunningReproduction returns
    // false.
    if (gReproMode == kReproductionRecord || gReproMode == kReproductionRecordAndRemapWWW)
    {
        if (!IsWritableReproductionFile(logPath))
        {
            ErrorString(("Refusing to write the reproduction log '" + logPath + "': not a plain file").c_str());
            return;
        }
        gReproduceOutStream.reset(new std::ofstream(logPath.c_str(), std::ios::out | std::ios::trunc));
        if (!*gReproduceOutStream)
        {
            ErrorString(("Failed to create the reproduction log '" + logPath + "'").c_str());
            // A stream object that failed to open must not stay behind, because a non-null pointer
            // alone counts as a running recording.
            gReproduceOutStream.reset();
            return;
        }
        *gReproduceOutStream << std::fixed << std::setprecision(15);
        if (gReproMode == kReproductionRecordAndRemapWWW)
            gRemappedWWWStreamData.reset(new RemappedWWWStreamData());
    }
    else if (gReproMode == kReproductionReplay)
    {
        gReproduceInStream.reset(new std::ifstream(logPath.c_str()));
        if (!*gReproduceInStream)
        {
            ErrorString(("Failed to open the reproduction log '" + logPath + "'").c_str());
            gReproduceInStream.reset();
            return;
        }
        *gReproduceInStream >> std::fixed >> std::setprecision(15);
        std::ifstream remap(remapPath.c_str());
        // The remap record is optional. Without one the replay goes on and gRemappedWWWStreamData
        // stays null.
        if (remap)
        {
            gRemappedWWWStreamData.reset(new RemappedWWWStreamData());
            ParseRemapRecord(remap, *gRemappedWWWStreamData);
        }
    }
    else
        return;

    // Reached only once a log is open, for recording and replay alike. Both sides need the same
    // seed, or scripts that use random numbers would drift apart from the first frame.
    if (gRandomSeeder)
        gRandomSeeder(0);
}

// Must run straight after SetReproduceMode, while the stream is still at its start. With no stream
// open it does nothing.
void ReproduceVersion()
{
    if (gReproduceOutStream)
        *gReproduceOutStream << "Version " << kReproductionLogVersion;
    else if (gReproduceInStream)
    {
        std::istream& stream = *gReproduceInStream;
        stream >> std::ws;
        // Version 1 logs have no version line and start directly with the first frame. Peeking
        // leaves that first character in the stream, so the frame reader still sees its whole tag.
        if (stream.peek() == 'V')
        {
            std::string token;
            stream >> token >> gReproduceVersion;
        }
        else
            gReproduceVersion = 1;
    }
}

std::string NextScreenshotPath()
{
    // Yields "Images/0.png", then "Images/1.png" and so on. The buffer has room for the widest
    // int.
    char name[32];
    std::snprintf(name, sizeof(name), "Images/%d.png", gScreenshotCount++);
    return AppendPathName(gReproductionPath, name);
}

void QueueReproductionScreenshot()
{
    // The number is used up even if the path is then refused, so one refused image does not shift
    // the numbers of later shots against the other run.
    const std::string path = NextScreenshotPath();
    if (IsWritableReproductionFile(path))
        QueueScreenshot(path, 0);
    else
        ErrorString(("Refusing to write the reproduction screenshot '" + path + "': not a plain file").c_str());
}

// Makes the run's subfolders; false (logged) when the folder or one of them
// leads outside the reproduction root, or the complete log is not a plain file.
bool PrepareReproductionFolder(const std::string& folder)
{
    // Callers pass a folder that has already been through ConfineReproductionFolder. The
    // subfolders are checked again on their own, since a subfolder that already exists may lead
    // somewhere else.
    const std::string root = GetReproductionRootFolder();
    for (const char* sub : {"Images", "Audio"})
    {
        const std::string path = AppendPathName(folder, sub);
        CreateDirectoryRecursive(path);
        std::string confined;
        if (!ConfineReproductionFolder(path, root, confined) || !IsDirectoryCreated(path))
        {
            ErrorString(("Refusing the reproduction folder '" + path + "': it must lie inside '" + root + "'").c_str());
            return false;
        }
    }
    const std::string complete = AppendPathName(folder, kCompleteLogName);
    if (!IsWritableReproductionFile(complete))
    {
        ErrorString(("Refusing to write the run's log '" + complete + "': not a plain file").c_str());
        return false;
    }
    return true;
}

// Against the folder the player was started in: by now the engine's own
// current folder (PathToAbsolutePath's) is the data folder.
std::string AbsoluteFromWorkingFolder(const std::string& path)
{
    // An empty path is handed back unchanged. If the working folder cannot be found, a relative
    // path is returned as given.
    if (path.empty() || path[0] == '/')
        return path;
    char folder[4096];
    return getcwd(folder, sizeof(folder)) != nullptr ? AppendPathName(folder, path) : path;
}

// Whether the file can be replayed: a plain file that begins as recordings
// do ("Version" and a version this player reads) or as the first version's
// logs did (with the first frame's "Time").
bool CheckReplayLog(const std::string& path, std::string& error)
{
    const std::string quoted = "the replay log '" + path + "'";
    struct stat info;
    // The file type is settled before the file is opened, because opening a named pipe for reading
    // would block until something writes to it. stat follows symbolic links, so a link to a plain
    // file is accepted.
    if (stat(path.c_str(), &info) != 0)
    {
        error = "Failed to open " + quoted + ": there is no such file";
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = "Failed to open " + quoted + ": it is not a plain file";
        return false;
    }
    std::ifstream file(path.c_str());
    if (!file)
    {
        error = "Failed to open " + quoted + ": it cannot be read";
        return false;
    }
    std::string token;
    file >> token;
    if (token == "Time")
        return true;
    if (token != "Version")
    {
        error = "Failed to replay '" + path + "': it is not a reproduction log (it begins with neither \"Version\" nor \"Time\")";
        return false;
    }
    int version = 0;
    // With a current version of 6, "Version 6" passes, while "Version 7", "Version 0" and "Version
    // x" are refused.
    if (!(file >> version) || version < 1 || version > kReproductionLogVersion)
    {
        error = "Failed to replay '" + path + "': its version is not one this player reads (1 to " +
                std::to_string(kReproductionLogVersion) + ")";
        return false;
    }
    return true;
}

// A new folder for one replay's output, inside the reproduction root.
bool MakeReplayFolder(std::string& folder, std::string& error)
{
    const std::string root = GetReproductionRootFolder();
    if (root.empty())
    {
        error = "Failed to replay: there is no user state folder to write the replay's output to";
        return false;
    }
    CreateDirectoryRecursive(root);
    std::string pattern = AppendPathName(root, "Replay-XXXXXX");
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
    // terminating zero, not a string literal. It creates the folder itself under a name not yet in
    // use, which keeps two replays from sharing their output.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    std::string confined;
    if (mkdtemp(name.data()) == nullptr || !ConfineReproductionFolder(name.data(), root, confined))
    {
        error = "Failed to replay: no folder for the replay's output could be made in '" + root + "'";
        return false;
    }
    folder = confined;
    return true;
}

// "-replay <file>": replays the file as the instruction file's replay would,
// with the run's output in a folder of its own.
bool StartReplayFromCommandLine(const std::string& requested)
{
    if (requested.empty())
    {
        ErrorString("Failed to replay: -replay needs the path of a reproduction log");
        return false;
    }
    const std::string path = AbsoluteFromWorkingFolder(requested);
    std::string error, folder;
    // The log is checked before a folder is made, so a mistyped path leaves no empty replay folder
    // behind.
    if (!CheckReplayLog(path, error) || !MakeReplayFolder(folder, error))
    {
        ErrorString(error.c_str());
        return false;
    }
    if (!PrepareReproductionFolder(folder))
        return false;
    // Said in the log of the start (the terminal or -logfile) and in the run's.
    printf_console("Replaying '%s': the run's log, screenshots and audio go to '%s'\n", path.c_str(), folder.c_str());
    gReproductionPath = folder;
    LogOutputToSpecificFile(AppendPathName(folder, kCompleteLogName).c_str());
    printf_console("Replaying '%s': the run's log, screenshots and audio go to '%s'\n", path.c_str(), folder.c_str());

    // Must precede SetReproduceMode, which opens the log for reading only in this mode.
    gReproMode = kReproductionReplay;
    gReplayFromCommandLine = true;
    // The instruction file's options, as options of the command line.
    gDisableScreenShots = HasARGV("disableScreenshots");
    gNormalPlaybackSpeed = HasARGV("normalPlaybackSpeed");
    SetReproduceMode(path, AppendPathName(DeleteLastPathNameComponent(path), kRemapLogName));
    // SetReproduceMode returns nothing, so the missing stream is how its failure shows. It has
    // already logged the reason.
    if (!gReproduceInStream)
        return false; // logged
    ReproduceVersion();
    return true;
}

// Text a folder may be named by: no control bytes, and UTF-8 throughout.
bool IsPlainText(const std::string& text)
{
    // Advances one character at a time, not one byte. Tabs and carriage returns count as control
    // bytes, so a first line with a Windows line ending is refused. Empty text passes.
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = (unsigned char)text[i];
        if (c < 0x20 || c == 0x7f)
            return false;
        // The lead byte's high bits give the number of bytes that follow. For C3 A9, C3 >> 5 is 6,
        // so one byte follows; A9 >> 6 is 2, which marks a continuation byte, and i moves on by 2.
        // A stray continuation byte gives -1.
        const int follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // Tested before the loop below indexes those bytes: text that ends in a lone C3 gives 0 +
        // 1 >= 1 and is refused instead of being read past its end.
        if (follow < 0 || i + size_t(follow) >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k)
            if (((unsigned char)text[i + size_t(k)] >> 6) != 0x2)
                return false;
        i += size_t(follow) + 1;
    }
    return true;
}

// Printable ASCII as it is, every other byte as \xNN, at most 64 bytes shown.
std::string EscapedBytes(const std::string& bytes)
{
    std::string text;
    const size_t shown = bytes.size() < 64 ? bytes.size() : 64;
    for (size_t i = 0; i < shown; ++i)
    {
        const unsigned char c = (unsigned char)bytes[i];
        // Backslash and quote are escaped too, as \x5c and \x22, so the result is unambiguous
        // inside the quotes the caller puts around it.
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"')
            text.push_back(char(c));
        else
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            text += escaped;
        }
    }
    if (shown < bytes.size())
        text += "...";
    return text;
}

int GetFrameCountForFailure()
{
    return GetFrameCountOrZero();
}
} // namespace

std::string GetReproductionRootFolder()
{
    // Without a state folder the result must stay empty. Appending to an empty string would give a
    // path that no longer shows the folder is missing, and MakeReplayFolder tests for exactly
    // that.
    const std::string state = GetUserStateFolder();
    if (state.empty())
        return std::string();
    return AppendPathName(state, "Tovix/Reproductions");
}

std::string GetReproductionInstructionsPath()
{
    const std::string state = GetUserStateFolder();
    if (state.empty())
        return std::string();
    return AppendPathName(state, "Tovix/GlobalPlaybackInstructions.log");
}

void SetReproductionInput(ReproductionInput* input) { gReproductionInput = input; }
ReproductionInput* GetReproductionInput() { return gReproductionInput; }
void SetReproductionRandomSeeder(ReproductionRandomSeeder* seeder) { gRandomSeeder = seeder; }

// A later call returns true and does nothing. Problems with the instruction file are logged but
// still return true, so the player starts normally; false comes only from the command line's
// replay.
bool BatchInitializeReproductionLog()
{
    if (gReproMode != kReproductionUninitialized)
        return true;
    gReproMode = kReproductionOff;

    // The command line's replay leaves an instruction file for a later start.
    if (HasARGV("replay"))
        return StartReplayFromCommandLine(GetFirstValueForARGV("replay"));

    const std::string instructionsPath = GetReproductionInstructionsPath();
    if (instructionsPath.empty())
        return true;
    std::ifstream instructions(instructionsPath.c_str());
    if (!instructions)
        return true;

    std::vector<std::string> lines;
    for (std::string line; std::getline(instructions, line);)
        lines.push_back(line);
    // Closed and deleted before the contents are judged, so instructions that turn out to be
    // refused are not tried again at the next start.
    instructions.close();
    // Read once: the next start must not repeat the run.
    DeleteFile(instructionsPath);
    if (lines.empty())
        return true;

    if (!IsPlainText(lines[0]))
    {
        // Never made into a folder of that name: the bytes are only shown.
        ErrorString(("Refusing the reproduction instructions '" + instructionsPath + "': their first line, \"" +
                     EscapedBytes(lines[0]) + "\", is not the name of a folder")
                        .c_str());
        return true;
    }
    std::string folder;
    if (!ConfineReproductionFolder(lines[0], GetReproductionRootFolder(), folder))
    {
        ErrorString(("Refusing the reproduction folder '" + lines[0] + "': it must lie inside '" +
                     GetReproductionRootFolder() + "'")
                        .c_str());
        return true;
    }
    if (!PrepareReproductionFolder(folder))
        return true;
    gReproductionPath = folder;
    LogOutputToSpecificFile(AppendPathName(folder, kCompleteLogName).c_str());

    int mode = kReproductionOff;
    // The folder line goes through as well, which is harmless because it matches no option. The
    // mode is collected in a local and stored once all lines are seen.
    for (const std::string& line : lines)
        ApplyInstructionLine(line, mode);
    gReproMode = mode;
    if (mode == kReproductionOff)
        ErrorString("Failed setting Reproduction mode from reproduction log file");

    // With the mode off, this call and ReproduceVersion both do nothing: no log is opened and live
    // input is used.
    SetReproduceMode(AppendPathName(folder, kReproductionLogName), AppendPathName(folder, kRemapLogName));
    ReproduceVersion();
    return true;
}

// The remap record is written here, not as the run goes, so a process that ends without this call
// leaves none.
void PlayerCleanupReproduction()
{
    if (gReproMode == kReproductionRecordAndRemapWWW && gRemappedWWWStreamData)
        WriteRemapRecord(*gRemappedWWWStreamData, AppendPathName(gReproductionPath, kRemapLogName));
    if (gReproduceOutStream)
        gReproduceOutStream->flush();
}

// Keeps its value after a replay has reached the end of its log. Use RunningReproduction to ask
// whether a log is still in use.
int GetReproduceMode() { return gReproMode; }
int GetReproduceVersion() { return gReproduceVersion; }
bool RunningReproduction() { return gReproduceOutStream || gReproduceInStream; }
bool HasNormalPlaybackSpeed() { return gNormalPlaybackSpeed; }
std::string GetReproductionDirectory() { return gReproductionPath; }
// The pointer is borrowed and goes stale when ReadWriteReproductionEnd closes a finished log, so
// fetch it again each frame.
std::istream* GetReproduceInStream() { return gReproduceInStream.get(); }
std::ostream* GetReproduceOutStream() { return gReproduceOutStream.get(); }

void ReadWriteReproductionInput()
{
    if (!gReproductionInput)
        return;
    if (gReproduceInStream)
        gReproductionInput->ReadLog(*gReproduceInStream);
    else if (gReproduceOutStream)
        gReproductionInput->WriteLog(*gReproduceOutStream);
}

// Must be the last log step of a frame: it writes or expects the tag right after the frame's other
// data.
void ReadWriteReproductionEnd()
{
    if (gReproduceOutStream)
    {
        *gReproduceOutStream << kEndOfFrameTag;
        return;
    }
    if (!gReproduceInStream)
        return;
    std::istream& stream = *gReproduceInStream;
    std::string token;
    stream >> token;
    if (token != kEndOfFrameTag)
    {
        ErrorString("Error reading reproduce EndOfFrame tag in Reproduction log. Forwarding to next EndOfFrame.");
        // Lets the replay pick up at a frame boundary. With "7 8 EndOfFrame Time" left, 7 is the
        // mismatch, 8 is skipped, and the next frame starts at "Time". If no tag follows, the
        // stream fails and the test below ends the replay.
        while (stream >> token && token != kEndOfFrameTag)
        {
        }
    }
    // Skipping blanks first matters: otherwise a trailing newline would look like another frame,
    // and its first tag check would abort the run.
    stream >> std::ws;
    if (!stream.good() || stream.peek() == std::char_traits<char>::eof())
    {
        gReproduceInStream.reset(); // the log is over: live input from here on
        if (gReplayFromCommandLine && !gReplayFromCommandLineFinished)
        {
            gReplayFromCommandLineFinished = true;
            printf_console("Replay finished: the log ends with frame %d\n", GetFrameCountOrZero());
        }
    }
}

bool ReplayFromCommandLineFinished()
{
    return gReplayFromCommandLineFinished;
}

// Acts while recording only. The shot is requested as a key press on the input object, and
// CaptureScreenshotReproduction reacts to that key in both runs, so a replay needs no timer of its
// own.
void RepeatReproductionScreenshot()
{
    if (!gReproduceOutStream || !gRepeatScreenshots || !gReproductionInput)
        return;
    // Seconds to the nearest millisecond: 2.5 s gives 2500. With the last time starting at 0, the
    // first press comes once 501 ms have passed since start-up.
    const int now = int(float(GetTimeSinceStartup()) * 1000.0f + 0.5f);
    if (now - gLastScreenshotTime >= kRepeatScreenshotIntervalMs)
    {
        gLastScreenshotTime = now;
        // The key goes down for a single call. The next call finds the interval not yet over and
        // releases it, so each shot is a new press.
        gReproductionInput->SetKeyState(kReproductionScreenshotKey, true);
    }
    else
        gReproductionInput->SetKeyState(kReproductionScreenshotKey, false);
}

void CaptureScreenshotReproduction(bool force)
{
    // A forced shot comes before the other tests, so it ignores the disable option and needs
    // neither a run nor an input object.
    if (force)
        QueueReproductionScreenshot();
    if (gDisableScreenShots)
        return;
    if (gReproductionInput && gReproduceOutStream && gReproductionInput->GetKeyDown(kReproductionToggleScreenshotKey))
        gRepeatScreenshots = !gRepeatScreenshots;
    if (!RunningReproduction() || !gReproductionInput)
        return;
    if (gReproductionInput->GetKey(kReproductionScreenshotKey) ||
        gReproductionInput->GetKeyDown(kReproductionScreenshotKey))
        QueueReproductionScreenshot();
}

void WriteWebplayerSize(int width, int height)
{
    if (gReproMode != kReproductionRecordAndRemapWWW || !gRemappedWWWStreamData)
        return;
    gRemappedWWWStreamData->width = width;
    gRemappedWWWStreamData->height = height;
}

// On a match the tag is consumed. Otherwise the stream goes back to where it was, so a caller can
// probe for an optional tag and then read something else.
bool CheckReproduceTag(const std::string& tag, std::istream& stream)
{
    const std::istream::pos_type position = stream.tellg();
    std::string token;
    if (stream >> token && token == tag)
        return true;
    // clear must come before seekg: a read that hit the end of the file sets the fail bit, and
    // seekg does nothing on a failed stream.
    stream.clear();
    stream.seekg(position);
    return false;
}

void CheckReproduceTagAndExit(const std::string& tag, std::istream& stream)
{
    if (!CheckReproduceTag(tag, stream))
        FailReproduction("Failed to read: " + tag);
}

namespace
{
// `scaled` is the value times the form's scale, already in single precision
// as the log's writers have always computed it.
template<class Int, class T>
void WriteEncoded(std::ostream& stream, T& value, float scaled, T scale)
{
    // Rounds to the nearest integer, halves upward: 1.0625 scales to 1062.5 and is stored as 1063,
    // while -1.0625 is stored as -1062.
    const Int encoded = ClampToInt<Int>(std::floor(scaled + 0.5f));
    stream << encoded;
    // Same expression as in ReadEncoded, so the recording run continues with the very value a
    // replay will compute: 1.0625 becomes 1.063 in both.
    value = T(encoded) / scale;
}

template<class Int, class T>
void ReadEncoded(std::istream& stream, T& value, T scale)
{
    // If the stream has already failed, the read leaves this untouched and the value becomes 0
    // instead of something undefined.
    Int encoded = 0;
    stream >> encoded;
    value = T(encoded) / scale;
}
} // namespace

// Thousandths in 32 bits cover about -2147483.648 to 2147483.647; values beyond are clamped.
void WriteFloat(std::ostream& stream, float& value) { WriteEncoded<int32_t>(stream, value, value * 1000.0f, 1000.0f); }
void WriteFloat(std::ostream& stream, double& value)
{
    // The product is narrowed to float before rounding, which limits large values: 40000.001
    // scales to 40000001, the nearest float is 40000000, and 40000.0 is stored. Doing this in
    // double would change what gets recorded.
    WriteEncoded<int32_t>(stream, value, float(value * 1000.0), 1000.0);
}
void ReadFloat(std::istream& stream, float& value) { ReadEncoded<int32_t>(stream, value, 1000.0f); }
void ReadFloat(std::istream& stream, double& value) { ReadEncoded<int32_t>(stream, value, 1000.0); }
void WriteBigFloat(std::ostream& stream, double& value)
{
    // Millionths need 64 bits, as 32 would overflow past about 2147. The product still passes
    // through float, so roughly seven significant digits survive.
    WriteEncoded<int64_t>(stream, value, float(value * 1000000.0), 1000000.0);
}
void ReadBigFloat(std::istream& stream, double& value) { ReadEncoded<int64_t>(stream, value, 1000000.0); }

// Writes the byte count and then each byte as a signed number, so blanks and newlines in the text
// cannot disturb the token format. "Hi" becomes "2 72 105", and the bytes C3 A9 become "2 -61
// -87". The explicit signed char gives the same digits where plain char is unsigned.
void WriteReproductionString(std::ostream& stream, const std::string& text)
{
    stream << text.size();
    for (char c : text)
        stream << ' ' << int(static_cast<signed char>(c));
    stream << '\n';
}

void ReadReproductionString(std::istream& stream, std::string& text)
{
    text.clear();
    int length = 0;
    stream >> length;
    // One byte per token read: a hostile length ends with the file.
    for (int i = 0; i < length; ++i)
    {
        int c = 0;
        // Text cut short keeps the bytes read so far and leaves the stream failed, which is how
        // ReadReproductionInputRecord notices it.
        if (!(stream >> c))
            break;
        text.push_back(char(c));
    }
}

namespace
{
// The input block's fixed point: x = v * 1000 + 0.5 in single precision, cut
// toward zero, negative values first moved down by just under one. Read back
// as q / 1000 divided in double precision.
void WriteInputFloat(std::ostream& stream, float& value)
{
    const float x = value * 1000.0f + 0.5f;
    // Differs from WriteEncoded's floor, so the two are not interchangeable. For -0.25, x is
    // -249.5, moves to about -250.5 and is cut to -250, which reads back as -0.25. For 0.25, x is
    // 250.5 and is cut to 250.
    const int32_t q = ClampToInt<int32_t>(x >= 0.0f ? x : x + -0.99999994f);
    stream << q;
    value = float(double(q) / 1000.0);
}

void ReadInputFloat(std::istream& stream, float& value)
{
    int32_t q = 0;
    stream >> q;
    value = float(double(q) / 1000.0);
}

// The count comes first: keys 97 and 286 are written as "2 97 286 ", and no keys as "0 ".
void WriteKeySet(std::ostream& stream, const std::vector<int>& keys)
{
    stream << keys.size() << ' ';
    for (int key : keys)
        stream << key << ' ';
    stream << '\n' << std::flush;
}

void ReadKeySet(std::istream& stream, std::vector<int>& keys, int keyCount)
{
    keys.clear();
    int count = 0;
    stream >> count;
    // More keys than exist cannot be a recorded set.
    if (count < 0 || count > keyCount)
        stream.setstate(std::ios::failbit);
    for (int i = 0; i < count && stream; ++i)
    {
        int key = -1;
        if (!(stream >> key))
            break;
        // A key outside the range is dropped after its token has been consumed, so the tokens that
        // follow stay in step.
        if (key >= 0 && key < keyCount)
            keys.push_back(key);
    }
}

// Versions 1 and 2 stored the typed text as the rest of a line.
void ReadRawTextLine(std::istream& stream, std::string& text)
{
    // Takes the newline left behind after the two unused numbers. Without this, getline would
    // return an empty line instead of the typed text.
    stream.get();
    std::getline(stream, text);
    // An 'E' here is taken as the start of the frame's end tag and must stay in the stream. Any
    // other character still belongs to the text's ending and is dropped.
    if (stream.peek() != 'E')
        stream.get();
}
} // namespace

void WriteReproductionInputRecord(std::ostream& stream, ReproductionInputFrame& frame)
{
    // Flushed line by line, so that a crash leaves the frame's input behind.
    stream << "Input\n" << std::flush;
    // The number of axes is not stored, so a replay must be given a frame with as many axes as the
    // recording had; otherwise the key counts after them are read from the wrong place.
    for (ReproductionInputFrame::Axis& axis : frame.axes)
    {
        WriteInputFloat(stream, axis.value);
        stream << ' ';
        WriteInputFloat(stream, axis.rawValue);
        stream << ' ';
    }
    stream << '\n' << std::flush;
    WriteKeySet(stream, frame.heldKeys);
    WriteKeySet(stream, frame.downKeys);
    WriteKeySet(stream, frame.upKeys);
    // Pointers let one loop both write the six values and put the rounded ones back into the
    // frame. The order is the log's and must match the table in ReadReproductionInputRecord.
    float* mouse[6] = {&frame.mouseDelta[0], &frame.mouseDelta[1], &frame.scrollDelta[0],
                       &frame.scrollDelta[1], &frame.mousePosition[0], &frame.mousePosition[1]};
    for (float* value : mouse)
    {
        WriteInputFloat(stream, *value);
        stream << ' ';
    }
    // Two placeholder numbers that the reader consumes and discards; leaving them out would shift
    // the typed text.
    stream << "0 0\n" << std::flush;
    WriteReproductionString(stream, frame.typedText);
    // The trailing blank is needed: the end tag is written with nothing in front of it, and
    // "1EndOfFrame" would not be read as that tag.
    stream << std::flush << (frame.allowCursorLock ? "1" : "0") << ' ';
}

void ReadReproductionInputRecord(std::istream& stream, ReproductionInputFrame& frame, int keyCount, int version)
{
    CheckReproduceTagAndExit("Input", stream);
    for (ReproductionInputFrame::Axis& axis : frame.axes)
    {
        ReadInputFloat(stream, axis.value);
        ReadInputFloat(stream, axis.rawValue);
    }
    ReadKeySet(stream, frame.heldKeys, keyCount);
    ReadKeySet(stream, frame.downKeys, keyCount);
    ReadKeySet(stream, frame.upKeys, keyCount);
    float* mouse[6] = {&frame.mouseDelta[0], &frame.mouseDelta[1], &frame.scrollDelta[0],
                       &frame.scrollDelta[1], &frame.mousePosition[0], &frame.mousePosition[1]};
    for (float* value : mouse)
        ReadInputFloat(stream, *value);
    int unused[2] = {0, 0};
    stream >> unused[0] >> unused[1];
    // Layout by version: 1 and 2 hold a raw text line, 3 and 4 hold encoded text, and from 5 on
    // the cursor flag follows. For logs before 5 the frame keeps the flag value the caller gave
    // it.
    if (version <= 2)
        ReadRawTextLine(stream, frame.typedText);
    else
        ReadReproductionString(stream, frame.typedText);
    if (version >= 5)
    {
        int allow = 1;
        stream >> allow;
        frame.allowCursorLock = allow != 0;
    }
    // A short or malformed block must not replay a frame of half-read values.
    if (!stream)
        FailReproduction("Failed to read: Input");
}

void FailReproduction(const std::string& message)
{
    char frame[32];
    std::snprintf(frame, sizeof(frame), "%d", GetFrameCountForFailure());
    ErrorString((message + "\nFrame: " + frame).c_str());
    ErrorString("Aborting Reproduction playback");
    // The run's log is in its folder: the one who started it learns why here.
    SayOnTerminal(message + "\nFrame: " + frame + "\nAborting Reproduction playback\nThe run's log is '" +
                  AppendPathName(gReproductionPath, kCompleteLogName) + "'\n");
    // _exit runs no destructors or exit handlers, so pending screenshots must be finished and the
    // C streams flushed by hand first, or the images and the last log lines could be lost.
    FinishAllCaptureScreenshot();
    std::fflush(nullptr);
    _exit(1);
}

void CleanupWWW(WWW* download)
{
    // Downloads may be destroyed on any thread, hence the lock. The pointer serves only as a key
    // and is not dereferenced, and a download that is not in the set is ignored.
    std::lock_guard<std::mutex> lock(WaitForCompletionDownloadsMutex());
    WaitForCompletionDownloads().erase(download);
}

namespace
{
// A destroyed download leaves the wait set.
void InstallWWWDestroyedHook()
{
    SetWWWDestroyedHook(&CleanupWWW);
}
// Constructed during static initialization, which registers the installer; no other code here
// calls it.
RegisterRuntimeInitializeAndCleanup gWWWDestroyedHookInstallation(&InstallWWWDestroyedHook, nullptr);
} // namespace

void ResetReproductionLogForTests()
{
    // Uninitialized, not off: with off, the next BatchInitializeReproductionLog would return at
    // once. The installed input object and random seeder are left in place, so a test that sets
    // them must also remove them.
    gReproMode = kReproductionUninitialized;
    gReproduceVersion = kReproductionLogVersion;
    gReproductionPath.clear();
    gReproduceOutStream.reset();
    gReproduceInStream.reset();
    gRemappedWWWStreamData.reset();
    gDisableScreenShots = false;
    gNormalPlaybackSpeed = false;
    gRepeatScreenshots = true;
    gLastScreenshotTime = 0;
    gScreenshotCount = 0;
    gReplayFromCommandLine = false;
    gReplayFromCommandLineFinished = false;
}
