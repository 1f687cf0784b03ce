// The player as a user meets it at the edges: a script that never ends its
// frame, the terminal closing, two players on one machine, preference files
// it cannot fully read, nowhere to write its log, a thrown exception's trace
// and the words of its refusals. Each test starts the real player on a small
// game (EdgeGame.cs) in an application folder and a home of its own.
#include "PlatformDependent/LinuxPlayer/Tests/StartedPlayer.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Support/Instrumented.h"
#include "Tools/DataFolderWriter/GameDataFolder.h"
#include "Tools/SampleGame/SampleScripts.h"

#include <gtest/gtest.h>

#include <iostream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The game, written once per test program and copied into each test's folder.
const std::string& GameTemplate()
{
    // Static, so the folder outlives the first test and later tests copy from the same one until
    // the program ends.
    static TempFolder folder;
    static bool written = false;
    if (!written)
    {
        // Set before the work is done, so a failed attempt is not repeated by the next test. On
        // failure the Data folder is deleted below, and SetUp then stops each test at its check
        // for mainData.
        written = true;
        const std::string data = folder / "Data";
        std::filesystem::create_directories(data + "/Managed");
        // The .mdb files are Mono's debug symbols. The tests that expect "EdgeGame.cs:" with a
        // line number in a trace depend on them lying beside their assemblies.
        for (const char* file : {"TovixEngine.dll", "TovixEngine.dll.mdb", "Assembly-CSharp.dll", "Assembly-CSharp.dll.mdb"})
            std::filesystem::copy_file(std::string(EDGE_SCRIPTS_DIR) + "/" + file, data + "/Managed/" + file);
        StartObjectModelForGameData();
        ScriptAssemblyContent scripts;
        // The && skips the writing when the scripts could not be collected; the release below runs
        // in both cases. The order of the scenes matters to later tests: they expect 'Second' to
        // be level 1 and its file to be Data/level0.
        const bool ok = CollectSampleScripts(data, scripts) &&
                        WriteGameDataFolder(data,
                                            {{"Assets/First.scene", {{"Edge", -1, {{"EdgeGame", {}}}}}},
                                             {"Assets/Second.scene", {{"Other", -1}}}},
                                            SerializedFileSettings(), scripts);
        ReleaseSampleScripts(scripts);
        std::filesystem::copy_file(PLAYER_EXECUTABLE, folder / "player");
        if (!ok)
            DeleteFileOrDirectory(data);
    }
    return folder.Path();
}

// Gives each test its own copy of the game and an empty home, so a test may delete or damage files
// of either without touching the template or another test. Start leaves the player running for
// tests that send signals; RunToEnd is for runs that quit by themselves.
class PlayerAtTheEdges : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        // mainData stands for the whole game here, because GameTemplate removes the Data folder
        // when writing it failed. ASSERT ends SetUp at once, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(std::filesystem::exists(GameTemplate() + "/Data/mainData")) << "the game was not written";
        std::filesystem::copy(GameTemplate(), App(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Home());
    }

    // The space in the folder's name puts one into the program's path and into the data paths that
    // the refusal messages quote.
    std::string App() const { return m_Folder / "My Game"; }
    std::string Home() const { return m_Folder / "home"; }
    std::string Program() const { return App() + "/player"; }
    std::string StateLog() const { return Home() + "/state/Tovix/Player.log"; }
    std::string OutputPath(const std::string& name = "output") const { return m_Folder / (name + ".txt"); }
    // The game's preferences file: the application identifier is the data writer's.
    std::string PrefsPath() const
    {
        // The folder below config is searched for, not spelled out. The iterator throws when the
        // config folder does not exist, so call this after a run that has stored preferences. With
        // the folder there but no such file in it, the result is empty.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Home() + "/config"))
            if (entry.path().filename() == "PlayerPrefs")
                return entry.path().string();
        return std::string();
    }
    // A fresh environment for the same home. Tests that loop over cases assign it to m_Environment
    // to undo what the previous case set or unset.
    PlayerEnvironment Environment() const { return PlayerEnvironment(Home()); }

    // Starts the player; false when it could not be started.
    bool Start(StartedPlayer& player, const std::vector<std::string>& options, const std::string& output = "output")
    {
        // Uses m_Environment as it stands now, so a test must make its changes before this call.
        // Two players running at once need different output names to keep their texts apart.
        return player.Start(Program(), options, m_Environment, OutputPath(output));
    }

    // Runs the player in batch mode with its log in the state folder, to its end.
    int RunToEnd(const std::vector<std::string>& options, int seconds = 60)
    {
        // -batchmode comes first and the test's own options follow, so callers leave it out.
        std::vector<std::string> all = {"-batchmode"};
        all.insert(all.end(), options.begin(), options.end());
        StartedPlayer player;
        // -2 marks a player that was not started. It differs from 0 and 1, the statuses these
        // tests expect, so it cannot pass for a finished run.
        if (!Start(player, all))
            return -2;
        return player.Wait(seconds);
    }

    // Must stay declared before m_Environment: members are initialised in the order of their
    // declaration, and the environment's home is a path in this folder.
    TempFolder m_Folder;
    PlayerEnvironment m_Environment{m_Folder / "home"};
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The line of the script source that holds the text, from 1.
int LineOf(const std::string& text)
{
    // Expected line numbers are looked up in the source, so they follow edits to the script. The
    // first line holding the text wins, and the result is 0 when no line holds it or the file
    // cannot be opened.
    std::ifstream file(std::string(EDGE_SCRIPT_SOURCES_DIR) + "/EdgeGame.cs");
    int number = 0;
    for (std::string line; std::getline(file, line);)
    {
        ++number;
        if (Contains(line, text))
            return number;
    }
    return 0;
}
} // namespace

TEST_F(PlayerAtTheEdges, AStuckScriptIsNamedAndATerminateRequestEndsItWithTheLastFramesPreferences)
{
    if (kSignalsWaitForLibraryCalls)
        GTEST_SKIP() << "the thread sanitizer holds the suspend signal back from a spinning script, so its frames cannot be named";
    StartedPlayer player;
    ASSERT_TRUE(Start(player, {"-batchmode", "-edge", "stuck"}));
    ASSERT_TRUE(player.WaitForText(StateLog(), "edge: stuck now", 30)) << Shown(ReadWholeTextFile(StateLog()));
    // The wait of 7 s leaves 2 s over the 5 s after which the player reports a stuck frame. Update
    // is the caller and is written after Spin, so once it is in the log the inner frame is there
    // too.
    ASSERT_TRUE(player.WaitForText(StateLog(), "EdgeGame:Update()", 7)) << Shown(ReadWholeTextFile(StateLog()));
    const std::string log = ReadWholeTextFile(StateLog());
    EXPECT_EQ(1, CountOf(log, "The main thread has not finished its frame for 5 s\n")) << Shown(log);
    // The script's frames, innermost first, with their lines.
    const std::string spin = "EdgeGame:Spin() (at Assets/Scripts/EdgeGame.cs:";
    ASSERT_TRUE(Contains(log, spin)) << Shown(log);
    // Points just past the colon. atoi then reads digits up to the closing bracket:
    // "EdgeGame.cs:57)" gives 57.
    const size_t at = log.find(spin) + spin.size();
    const int line = std::atoi(log.c_str() + at);
    EXPECT_GE(line, LineOf("static void Spin()")) << Shown(log);
    EXPECT_LE(line, LineOf("static void Spin()") + 4) << Shown(log);
    EXPECT_LT(log.find(spin), log.find("EdgeGame:Update() (at Assets/Scripts/EdgeGame.cs:")) << Shown(log);

    // Taken before the signal is sent, so the measured time covers the whole wait that the player
    // grants the script.
    const auto asked = std::chrono::steady_clock::now();
    player.Signal(SIGTERM);
    // Status 1 tells this forced end from an ordinary quit, which gives 0 in the tests below.
    EXPECT_EQ(1, player.Wait(10));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    // The player allows 3 s for the frame to end. Less than 2.5 s would mean it gave up early; 5 s
    // or more, that it hung on past its limit.
    EXPECT_GT(waited, 2.5);
    EXPECT_LT(waited, 5.0);
    const std::string prefs = ReadWholeTextFile(PrefsPath());
    // The first key comes from before the stuck frame and has to be stored. The second was set
    // within the frame that did not finish, so it must be absent.
    EXPECT_TRUE(Contains(prefs, "kept from before\t1")) << prefs;
    EXPECT_FALSE(Contains(prefs, "set while stuck")) << prefs;
    // The log is read again, as the copy above was taken before the signal and cannot hold this
    // line.
    EXPECT_TRUE(Contains(ReadWholeTextFile(StateLog()), "within 3 s of the terminate request"));
}

TEST_F(PlayerAtTheEdges, ClosingTheTerminalQuitsThroughTheQuitPathAndKeepsAPreference)
{
    StartedPlayer player;
    ASSERT_TRUE(Start(player, {"-batchmode", "-edge", "prefs", "-pref-key", "high score", "-pref-value", "42"}));
    // The signal must not be sent before this line appears, or the player could quit with no
    // preference set and the check of the file would say nothing about saving.
    ASSERT_TRUE(player.WaitForText(StateLog(), "edge: preference set", 30)) << Shown(ReadWholeTextFile(StateLog()));
    player.Signal(SIGHUP);
    EXPECT_EQ(0, player.Wait(20)) << Shown(ReadWholeTextFile(StateLog()));
    // A stored line is a letter for the kind, the key and the value, parted by tabs. That is why a
    // key with a space in it, as here, stays whole.
    EXPECT_TRUE(Contains(ReadWholeTextFile(PrefsPath()), "i\thigh score\t42\n")) << Shown(ReadWholeTextFile(PrefsPath()));
}

TEST_F(PlayerAtTheEdges, TwoPlayersOnOneMachineKeepBothTheirPreferencesAndLogs)
{
    // Both read the preferences before either saves; the first to quit must
    // not lose the second one's key, nor the second the first one's.
    StartedPlayer first, second;
    // The first player must be known to run and log before the second starts; otherwise which of
    // them gets Player.log would be left to chance.
    ASSERT_TRUE(Start(first, {"-batchmode", "-edge", "prefs", "-pref-key", "first", "-pref-value", "1"}, "first"));
    ASSERT_TRUE(first.WaitForText(StateLog(), "edge: preference set", 30)) << Shown(ReadWholeTextFile(StateLog()));
    ASSERT_TRUE(Start(second, {"-batchmode", "-edge", "prefs", "-pref-key", "second", "-pref-value", "2"}, "second"));
    // The second player's log is named after its process id, so the path can be put together only
    // once it has been started.
    const std::string secondLog = Home() + "/state/Tovix/Player-" + std::to_string(second.Pid()) + ".log";
    ASSERT_TRUE(second.WaitForText(secondLog, "edge: preference set", 30)) << second.Output();
    // The first player saves while the second still holds what it read at its start. The second
    // then saves over a file that has changed: it has to add its own key and keep "first", though
    // it did not see that key when it started.
    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.Wait(20));
    second.Signal(SIGTERM);
    EXPECT_EQ(0, second.Wait(20));

    const std::string prefs = ReadWholeTextFile(PrefsPath());
    EXPECT_TRUE(Contains(prefs, "i\tfirst\t1\n")) << prefs;
    EXPECT_TRUE(Contains(prefs, "i\tsecond\t2\n")) << prefs;
    // The first player's log is whole; the second says where its own is.
    const std::string firstLog = ReadWholeTextFile(StateLog());
    // Both players write this same sentence, so a count of 2 would show that the second one had
    // written into the first one's log.
    EXPECT_EQ(1, CountOf(firstLog, "edge: preference set")) << firstLog;
    const std::string note = "is the log of another running player: this player logs to '" + secondLog + "'";
    // The note is expected in two places: on the terminal, for a user who looks there, and in the
    // second log itself.
    EXPECT_TRUE(Contains(second.Output(), note)) << second.Output();
    EXPECT_TRUE(Contains(ReadWholeTextFile(secondLog), note)) << Shown(ReadWholeTextFile(secondLog));

    // Once its player has ended, the next player's start removes the log made beside.
    ASSERT_EQ(0, RunToEnd({"-edge", "quit"}));
    EXPECT_FALSE(std::filesystem::exists(secondLog));
    EXPECT_TRUE(std::filesystem::exists(StateLog()));
}

TEST_F(PlayerAtTheEdges, PreferenceLinesThePlayerCannotReadSurviveItsSave)
{
    // Found the way the game finds it: run once to learn the file's place.
    ASSERT_EQ(0, RunToEnd({"-edge", "prefs", "-pref-key", "seen", "-pref-value", "1", "-frames", "3"}));
    const std::string path = PrefsPath();
    ASSERT_FALSE(path.empty());
    // Three ways for a line to be unreadable: a value that is no number, an unknown kind, and no
    // tabs at all. The readable line added after them keeps the file from counting as one of which
    // nothing reads, which is the second half of this test.
    const std::string kept = "i\tbad score\tforty\n"
                             "b\tfrom a newer player\tyes\n"
                             "a line of no form\n";
    {
        // The braces close the file, and so write it out, before the next player reads it.
        std::ofstream file(path, std::ios::trunc);
        file << kept << "i\tchanged\t1\n";
    }
    ASSERT_EQ(0, RunToEnd({"-edge", "prefs", "-pref-key", "changed", "-pref-value", "7", "-frames", "3"}));
    const std::string saved = ReadWholeTextFile(path);
    for (const char* line : {"i\tbad score\tforty\n", "b\tfrom a newer player\tyes\n", "a line of no form\n", "i\tchanged\t7\n"})
        EXPECT_TRUE(Contains(saved, line)) << line << "\n" << saved;
    // The new value has to replace the old line. Were the old line carried over with the
    // unreadable ones, the file would hold the key twice.
    EXPECT_FALSE(Contains(saved, "i\tchanged\t1\n")) << saved;

    // A file of which nothing reads is set aside whole, with a warning.
    const std::string garbage("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the player starts.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << garbage;
    ASSERT_EQ(0, RunToEnd({"-edge", "prefs", "-pref-key", "fresh", "-pref-value", "3", "-frames", "3"}));
    const std::string aside = DeleteLastPathNameComponent(path) + "/PlayerPrefs.corrupt";
    // Compared byte for byte: the file must be moved as it was, not rewritten.
    EXPECT_EQ(garbage, ReadWholeTextFile(aside));
    EXPECT_TRUE(Contains(ReadWholeTextFile(path), "i\tfresh\t3\n")) << Shown(ReadWholeTextFile(path));
    EXPECT_EQ(1, CountOf(ReadWholeTextFile(StateLog()), "could not be read; they were moved to '" + aside + "'"))
        << Shown(ReadWholeTextFile(StateLog()));
}

TEST_F(PlayerAtTheEdges, ALogThatCannotBeWrittenGoesToStandardErrorAndSaysWhy)
{
    // A plain file used as the state folder. Making a folder below it fails for every user, root
    // included, which a folder without write permission would not ensure.
    const std::string notAFolder = m_Folder / "a file";
    std::ofstream(notAFolder) << "x";
    struct Case
    {
        const char* name;
        std::vector<const char*> unset;
        std::string stateHome;
        std::vector<std::string> options;
        std::string said;
    };
    // In the second case the message is checked up to the bracket that opens the system's reason,
    // so the wording of that reason is left free. The third case has a usable home, so its log
    // falls back to the state folder and not to standard error.
    const Case cases[] = {
        {"no home, no state folder", {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"},
         "", {}, "The log goes to standard error: there is no folder for the player log (neither HOME nor XDG_STATE_HOME is set)\n"},
        {"a state folder that cannot be made", {}, notAFolder, {},
         "The log goes to standard error: the player log '" + notAFolder + "/Tovix/Player.log' cannot be opened ("},
        {"an unopenable -logfile", {}, "", {"-logfile", m_Folder / "no folder/player.log"},
         "Could not open the log file '" + (m_Folder / "no folder/player.log") +
             "' (No such file or directory); the log goes to '" + StateLog() + "' instead\n"},
    };
    for (const Case& c : cases)
    {
        // Starts again from the full environment; otherwise the variables unset for the first case
        // would still be missing in the others.
        m_Environment = Environment();
        for (const char* name : c.unset)
            m_Environment.Unset(name);
        if (!c.stateHome.empty())
            m_Environment.Set("XDG_STATE_HOME", c.stateHome);
        std::vector<std::string> options = {"-edge", "quit"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(0, RunToEnd(options)) << c.name;
        const std::string output = ReadWholeTextFile(OutputPath());
        EXPECT_EQ(1, CountOf(output, c.said)) << c.name << "\n" << output;
        // The log's own lines reach the user too.
        const std::string& where = c.options.empty() ? output : ReadWholeTextFile(StateLog());
        EXPECT_TRUE(Contains(where, "Initialize engine version: ")) << c.name << "\n" << where;
    }
}

// A log that fails its writes must not stop the game: its scripts' console
// lines are dropped, it says once on the terminal why, and the preference
// set meanwhile is stored at quit.
TEST_F(PlayerAtTheEdges, ALogThatFailsItsWritesIsSaidOnceAndTheGamePlaysOn)
{
    const std::string smallDisk = m_Folder / "small disk";
    std::filesystem::create_directories(smallDisk);
    // Tries whether this user may create a user and mount namespace, which mounting without root
    // needs. Many containers and some systems forbid it.
    const bool canMount = std::system("unshare -rm true >/dev/null 2>&1") == 0;
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        bool closedPipe; // standard output is a pipe whose reader has left
        bool onSmallDisk;  // the log on a small file system that fills
        std::string said;
    };
    // /dev/full is a Linux device that fails each write with "No space left on device". In the
    // pipe case the default action of SIGPIPE would end the player at its first write, so the
    // expected status 0 also shows that it outlives that signal.
    const Case cases[] = {
        {"a log on a full device", {"-logfile", "/dev/full"}, false, false,
         "The log '/dev/full' cannot be written (No space left on device): its later lines are dropped\n"},
        {"a log into a pipe whose reader left", {"-logfile", "-"}, true, false,
         "The log on standard output cannot be written (Broken pipe): its later lines are dropped\n"},
        {"a log on a disk that fills", {"-logfile", smallDisk + "/Player.log"}, false, true,
         "The log '" + smallDisk + "/Player.log' cannot be written (No space left on device): its later lines are dropped\n"},
    };
    for (const Case& c : cases)
    {
        if (c.onSmallDisk && !canMount)
        {
            std::cout << "skipped '" << c.name << "': this machine lets the test mount no file system of its own\n";
            continue;
        }
        // A fresh home for each case, or the preference stored by an earlier case would satisfy
        // the last check of this loop.
        std::filesystem::remove_all(Home());
        std::filesystem::create_directories(Home());
        std::vector<std::string> options = {"-batchmode", "-edge", "log-lines"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        std::string program = Program();
        // After the script text, sh takes the next argument as $0, here the folder to mount on,
        // and the rest as "$@", the player with its options. Of 65536 bytes the filler takes
        // 57344, which leaves 8192 for the log. exec puts the player in the shell's place, so the
        // status that Wait returns is the player's own. The mount belongs to the new namespace and
        // goes away with it.
        if (c.onSmallDisk)
        {
            // A 64 KiB file system, nearly full before the player starts.
            options.insert(options.begin(), {"-rm", "sh", "-c",
                                             "mount -t tmpfs -o size=64k tmpfs \"$0\" && head -c 57344 /dev/zero >\"$0/filler\" "
                                             "&& exec \"$@\"",
                                             smallDisk, Program()});
            program = "/usr/bin/unshare";
        }
        // -1 marks a pipe that was not made, so the close after the run is skipped for the other
        // cases.
        int pipeFds[2] = {-1, -1};
        StartedPlayer player;
        if (c.closedPipe)
        {
            // The reading end is closed before the player starts, so its first write to the pipe
            // already fails. The writing end remains the test's to close, after the player has
            // ended.
            ASSERT_EQ(0, pipe(pipeFds));
            close(pipeFds[0]);
            player.SetStandardOutput(pipeFds[1]);
        }
        // Not the fixture's Start, which runs the game's own program: the small disk case starts
        // unshare instead.
        ASSERT_TRUE(player.Start(program, options, m_Environment, OutputPath())) << c.name;
        const int status = player.Wait(60);
        if (pipeFds[1] >= 0)
            close(pipeFds[1]);
        const std::string output = ReadWholeTextFile(OutputPath());
        EXPECT_EQ(0, status) << c.name << "\n" << Shown(output);
        // Exactly once: the complaint must not be repeated for each line that is dropped.
        EXPECT_EQ(1, CountOf(output, c.said)) << c.name << "\n" << Shown(output);
        // Shows that the script went on running and that quitting still saved, although the log
        // was lost.
        EXPECT_TRUE(Contains(ReadWholeTextFile(PrefsPath()), "i\tthrough a dead log\t3\n")) << c.name;
    }
}

// The driver faults in its first shader compile when its cache folder's disk
// is full: the player turns that cache off first and says so.
TEST_F(PlayerAtTheEdges, ACacheFolderOnAFullDiskTurnsTheDriversShaderCacheOff)
{
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "this machine lets the test mount no file system of its own";
    const std::string disk = m_Folder / "full disk";
    std::filesystem::create_directories(disk);
    m_Environment.Set("XDG_CACHE_HOME", disk + "/cache");
    // Either of these Mesa variables, if inherited, could turn the cache off or move it to another
    // folder; the player would then have no full cache folder to report.
    m_Environment.Unset("MESA_SHADER_CACHE_DISABLE");
    m_Environment.Unset("MESA_SHADER_CACHE_DIR");
    StartedPlayer player;
    // Here the filler is as large as the whole file system, 64 times 1024 bytes, so nothing is
    // left. A semicolon stands before exec where the test above has &&: the player is to start
    // even if filling the disk ends with an error.
    ASSERT_TRUE(player.Start("/usr/bin/unshare",
                             {"-rm", "sh", "-c",
                              "mount -t tmpfs -o size=64k tmpfs \"$0\" && head -c 65536 /dev/zero >\"$0/filler\"; exec \"$@\"",
                              disk, Program(), "-batchmode", "-edge", "quit"},
                             m_Environment, OutputPath()));
    EXPECT_EQ(0, player.Wait(60)) << Shown(player.Output());
    const std::string said = "The graphics driver's shader cache is off: its folder '" + disk + "/cache' is full\n";
    // Said in both places: on the terminal and in the player's log.
    EXPECT_EQ(1, CountOf(player.Output(), said)) << Shown(player.Output());
    EXPECT_EQ(1, CountOf(ReadWholeTextFile(StateLog()), said)) << Shown(ReadWholeTextFile(StateLog()));
}

TEST_F(PlayerAtTheEdges, HelpPrintsTheOptionsAndStartsNoGame)
{
    for (const char* asked : {"--help", "-h", "-help"})
    {
        // Emptied for each spelling, so the checks at the end of the loop look at what this run
        // left behind.
        std::filesystem::remove_all(Home());
        std::filesystem::create_directories(Home());
        StartedPlayer player;
        // The options after the help request would set a preference if the game ran, which would
        // leave a log and a config folder to be found below.
        ASSERT_TRUE(Start(player, {"-batchmode", asked, "-edge", "prefs", "-pref-key", "started", "-pref-value", "1"}));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(0, player.Wait(10)) << asked;
        // The limit of 1 s is stretched for instrumented builds, which run slower.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0 * kInstrumentedSlowdown)
            << asked;
        const std::string output = player.Output();
        // Position 0 means that the output begins with this heading, with no engine messages ahead
        // of it.
        EXPECT_EQ(0u, output.find("Options of the player:\n")) << asked << "\n" << output;
        for (const char* line : {"  -batchmode ", "  -logfile <path> ", "  -replay <file> ", "A game's scripts may read options of their own",
                                 "  -host [-port <port>] "})
            EXPECT_EQ(1, CountOf(output, line)) << asked << ": " << line << "\n" << output;
        // No engine, no log, no game.
        EXPECT_FALSE(std::filesystem::exists(StateLog())) << asked;
        EXPECT_FALSE(std::filesystem::exists(Home() + "/config")) << asked;
    }
}

TEST_F(PlayerAtTheEdges, ArgumentsThatAreNoOptionOfThePlayerAreNamedOnceAndTheGamePlays)
{
    // "-logfile -" sends the log to standard output, so the sentence can be read from the output
    // file. The names listed are arguments with a leading dash that the player does not know:
    // 'quit' has no dash, and -batchmode and -logfile are its own options.
    ASSERT_EQ(0, RunToEnd({"-edge", "quit", "-frobnicate", "--no-such-option", "-logfile", "-"}));
    const std::string output = ReadWholeTextFile(OutputPath());
    EXPECT_EQ(1, CountOf(output, "No options of the player (the game's scripts may read them): '-edge', '-frobnicate', "
                                 "'--no-such-option'\n"))
        << Shown(output);
}

// Time spent stopped (Ctrl-Z, then fg) is no frame time.
TEST_F(PlayerAtTheEdges, APlayerStoppedAndResumedLogsNoStuckFrame)
{
    StartedPlayer player;
    ASSERT_TRUE(Start(player, {"-batchmode", "-edge", "prefs", "-pref-key", "resumed", "-pref-value", "1"}));
    ASSERT_TRUE(player.WaitForText(StateLog(), "edge: preference set", 30)) << Shown(ReadWholeTextFile(StateLog()));
    // SIGSTOP cannot be caught, so the player gets no chance to prepare for the pause. The 6 s are
    // longer than the 5 s after which a frame is reported as stuck.
    player.Signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    player.Signal(SIGCONT);
    // Gives a mistaken report time to reach the log before the player is asked to quit.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    player.Signal(SIGTERM);
    EXPECT_EQ(0, player.Wait(20));
    const std::string log = ReadWholeTextFile(StateLog());
    EXPECT_EQ(0, CountOf(log, "has not finished its frame")) << Shown(log);
    EXPECT_TRUE(Contains(ReadWholeTextFile(PrefsPath()), "i\tresumed\t1\n"));
}

// The scripts' random numbers of a recording and of its replays are the same:
// those after seeding with 0.
TEST_F(PlayerAtTheEdges, ARecordingAndItsReplaysDrawTheSameRandomNumbers)
{
    const std::string reproductions = Home() + "/state/Tovix/Reproductions";
    std::filesystem::create_directories(reproductions);
    // The first line names the folder for the run, the others are options for it. The folder made
    // just above must exist first, since a file stream creates no folders.
    std::ofstream(Home() + "/state/Tovix/GlobalPlaybackInstructions.log") << "Recorded\n-recordInput\n-disableScreenshots\n";
    ASSERT_EQ(0, RunToEnd({"-edge", "random"})) << Shown(ReadWholeTextFile(OutputPath()));
    const std::string recorded = reproductions + "/Recorded/Reproduction.log";
    ASSERT_TRUE(std::filesystem::exists(recorded));
    // The session is kept outside the home, and the instructions are removed, so the runs that
    // follow are replays and are not told to record as well.
    const std::string session = m_Folder / "session.log";
    std::filesystem::copy_file(recorded, session);
    std::filesystem::remove(Home() + "/state/Tovix/GlobalPlaybackInstructions.log");

    // Returns the rest of the line after the mark, or an empty string when the mark is missing. If
    // the log ends without a line break, find gives npos, the length becomes very large, and
    // substr stops at the end of the text.
    const auto draws = [](const std::string& log) {
        const std::string mark = "edge: drew ";
        const size_t at = log.find(mark);
        return at == std::string::npos ? std::string() : log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
    };
    std::vector<std::string> runs = {draws(ReadWholeTextFile(reproductions + "/Recorded/PlayerComplete.log"))};
    for (int replay = 0; replay < 2; ++replay)
    {
        EXPECT_EQ(0, RunToEnd({"-edge", "random", "-replay", session})) << replay;
        // The replay's log is in a folder of its own.
        std::string log;
        // The replay's folder name is not known beforehand, so it is found by its prefix. It is
        // deleted once read; otherwise the second pass would join both logs and draws would return
        // the first replay's line again.
        for (const auto& entry : std::filesystem::directory_iterator(reproductions))
            if (entry.path().filename().string().rfind("Replay-", 0) == 0)
            {
                log += ReadWholeTextFile(entry.path().string() + "/PlayerComplete.log");
                std::filesystem::remove_all(entry.path());
            }
        runs.push_back(draws(log));
        if (replay == 0)
            std::this_thread::sleep_for(std::chrono::seconds(1)); // another clock second
    }
    // Without this check, runs whose logs all lack the line would compare as equal, empty against
    // empty.
    ASSERT_FALSE(runs[0].empty());
    // "a b and from seed 0 a b": the draws of each run equal those after seeding with 0.
    const size_t split = runs[0].find(" and from seed 0 ");
    ASSERT_NE(split, std::string::npos) << runs[0];
    // 17 is the length of the words searched for above, with their spaces. In "1 2 and from seed 0
    // 1 2" the split is at 3, so the text from 0 to 3 is compared with the text from 20 on: "1 2"
    // with "1 2".
    EXPECT_EQ(runs[0].substr(0, split), runs[0].substr(split + 17)) << runs[0];
    // Run 0 is the recording; the replays are compared with it in full.
    for (size_t run = 1; run < runs.size(); ++run)
        EXPECT_EQ(runs[0], runs[run]) << run;
}

// 800 MB of strings made inside internal calls: collections start there,
// on the main thread the runtime leaves GC-safe, which once aborted it.
TEST_F(PlayerAtTheEdges, LargeResultsOfInternalCallsSurviveTheCollectionsTheyStart)
{
    ASSERT_EQ(0, RunToEnd({"-edge", "big-results"}));
    const std::string log = ReadWholeTextFile(StateLog());
    // 400 shifted left by 20 is 419430400, the total that the script has to report. A run that
    // aborted in a collection would already have failed the status check above.
    EXPECT_TRUE(Contains(log, "edge: read " + std::to_string(400LL << 20))) << Shown(log);
}

TEST_F(PlayerAtTheEdges, AThrownExceptionsTraceNamesTheThrowingLine)
{
    ASSERT_EQ(0, RunToEnd({"-edge", "throw"}));
    const std::string log = ReadWholeTextFile(StateLog());
    // The number is found by a marker in the script's own text and put into the trace lines
    // expected below, so moving the throwing line needs no change here.
    const std::string line = std::to_string(LineOf("// the throwing line"));
    ASSERT_TRUE(Contains(log, "InvalidOperationException: thrown on purpose")) << Shown(log);
    EXPECT_TRUE(Contains(log, "EdgeGame:ThrowOnPurpose() (at Assets/Scripts/EdgeGame.cs:" + line + ")")) << Shown(log);
    EXPECT_TRUE(Contains(log, "(Filename: Assets/Scripts/EdgeGame.cs Line: " + line + ")")) << Shown(log);
    // The caller's frame is checked as well. The semicolon makes the search find the call, since
    // the declaration of a method with a body has none.
    EXPECT_TRUE(Contains(log, "EdgeGame:Update() (at Assets/Scripts/EdgeGame.cs:" +
                                  std::to_string(LineOf("ThrowOnPurpose();")) + ")"))
        << Shown(log);
}

TEST_F(PlayerAtTheEdges, RefusalsSayWhatIsWrong)
{
    const std::string instructions = Home() + "/state/Tovix/GlobalPlaybackInstructions.log";
    const std::string brokenReplay = m_Folder / "broken replay.log";
    // The file stops after the word EndOfFrame. The first case expects the player to name what it
    // could not read, and to end with status 1.
    std::ofstream(brokenReplay) << "Version 6\nTime\n0 0 0 0 0 0\nEndOfFrame";
    struct Case
    {
        const char* name;
        // Damages the fresh copy of the game or the home before the player starts; nullptr for
        // cases that need no damage.
        std::function<void()> prepare;
        std::vector<std::string> options;
        bool display;   // DISPLAY set (to a display that is not there)
        bool terminate; // the game cannot quit by itself: a terminate request once it said its line
        int status;
        bool inLog;     // in the log, else on the terminal (standard output and error)
        std::vector<std::string> said; // each exactly once
        bool alsoOnTerminal = false;   // the log's lines said on the terminal too
        std::vector<const char*> unset = {}; // environment variables the player starts without
        bool perBehaviour = false; // said at least once, by each place that meets the behaviour
    };
    const std::string app = App();
    // Mono's own library, used because it loads as an assembly but has no EdgeGame class. The
    // machine must have it at this path: copy_file throws when the source is missing.
    const std::string unrelatedAssembly = "/usr/lib/mono/4.5/System.Numerics.dll";
    const std::string edgeScript = "(script 'EdgeGame' of 'Assembly-CSharp.dll', on game object 'Edge')";
    // Status 1 is expected where the run itself cannot go on: an aborted replay or unusable game
    // data. In the other cases the game runs on without the missing thing and ends with 0, so the
    // messages are what tells the user.
    const Case cases[] = {
        {"a replay that aborts", nullptr, {"-batchmode", "-edge", "quit", "-replay", brokenReplay}, false, false, 1, false,
         {"Failed to read: Input\nFrame: ", "Aborting Reproduction playback\nThe run's log is '"}},
        {"no script assembly", [&] { std::filesystem::remove(app + "/Data/Managed/Assembly-CSharp.dll"); },
         {"-batchmode"}, false, true, 0, true,
         {"Could not load the script assembly '" + app + "/Data/Managed/Assembly-CSharp.dll': there is no such file",
          "The referenced script on this Behaviour is missing! " + edgeScript},
         false, {}, true},
        {"an unrelated script assembly",
         [&] {
             std::filesystem::copy_file(unrelatedAssembly, app + "/Data/Managed/Assembly-CSharp.dll",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         {"-batchmode"}, false, true, 0, true,
         {"The class named 'EdgeGame' does not exist! (assembly 'Assembly-CSharp.dll', on game object 'Edge')"}, false, {},
         true},
        {"a level file that is missing", [&] { std::filesystem::remove(app + "/Data/level0"); },
         {"-batchmode", "-edge", "load-level"}, false, false, 0, true,
         {"Level 'Second' (1) cannot be loaded: its file '" + app + "/Data/level0' is missing from the game's data folder"}},
        {"a level file that is a folder",
         [&] {
             // Opening a folder for reading succeeds on Linux and only the read fails, so a check
             // that the path can be opened would not catch this case.
             std::filesystem::remove(app + "/Data/level0");
             std::filesystem::create_directory(app + "/Data/level0");
         },
         {"-batchmode", "-edge", "load-level"}, false, false, 0, true,
         {"Level 'Second' (1) cannot be loaded: its file '" + app + "/Data/level0' is not a plain file"}},
        {"a mainData that is a named pipe",
         [&] {
             // Opening a named pipe for reading blocks until someone writes to it. The player has
             // to look at the kind of file first, or it would hang here.
             std::filesystem::remove(app + "/Data/mainData");
             mkfifo((app + "/Data/mainData").c_str(), 0644);
         },
         {"-batchmode"}, false, false, 1, false,
         {"Failed to locate data folder\n'" + app + "/Data/mainData' is not a plain file\n"}},
        {"no folder for the preferences", nullptr, {"-batchmode", "-edge", "prefs", "-pref-key", "k", "-pref-value", "1",
                                                    "-frames", "3", "-logfile", "-"},
         false, false, 0, false,
         {"Failed to write the player preferences: there is no folder for them (neither HOME nor XDG_CONFIG_HOME is set)"},
         false, {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}},
        {"preferences that are a folder",
         [&] { std::filesystem::create_directories(Home() + "/config/player/PlayerPrefs"); },
         {"-batchmode", "-edge", "prefs", "-pref-key", "k", "-pref-value", "1", "-frames", "3"}, false, false, 0, true,
         {"Failed to write the player preferences to '" + Home() + "/config/player/PlayerPrefs' (Is a directory)"}},
        {"no data folder", [&] { std::filesystem::remove(app + "/Data/mainData"); }, {"-batchmode"}, false, false, 1, false,
         {"Failed to locate data folder\nNeither '" + app + "/Contents/Data/mainData' nor '" + app +
          "/Data/mainData' exists\n"}},
        {"no display", nullptr, {"-edge", "quit"}, false, false, 0, true,
         {"The player runs without a window, as with -batchmode: there is no display (DISPLAY is not set)\n"}, true},
        {"a display that is not there", nullptr, {"-edge", "quit"}, true, false, 0, true,
         {"The player runs without a window, as with -batchmode: the display ':1000999' could not be opened ("}, true},
        // Last: its check below looks at the home it leaves.
        {"instructions of binary bytes",
         [&] {
             // The length of 20 is needed because the fourth byte is zero: 6 bytes and a line
             // break, then 12 characters and a line break. The message expected below shows the
             // unprintable bytes as escapes, so the terminal does not receive them raw.
             std::filesystem::create_directories(Home() + "/state/Tovix");
             std::ofstream(instructions, std::ios::binary) << std::string("\x01\x02\xff\x00zz\n-recordInput\n", 20);
         },
         {"-batchmode", "-edge", "quit"}, false, false, 0, false,
         {"Refusing the reproduction instructions '" + instructions +
          "': their first line, \"\\x01\\x02\\xff\\x00zz\", is not the name of a folder"}},
    };
    for (const Case& c : cases)
    {
        // Both folders are made anew, because the cases before have removed or replaced files in
        // them. The preparation has to come after the copy, or the copy would undo it.
        std::filesystem::remove_all(App());
        std::filesystem::remove_all(Home());
        std::filesystem::copy(GameTemplate(), App(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Home());
        if (c.prepare)
            c.prepare();
        m_Environment = Environment();
        if (c.display)
            m_Environment.Set("DISPLAY", ":1000999");
        for (const char* name : c.unset)
            m_Environment.Unset(name);
        // Declared within the loop, so each case has a player of its own.
        StartedPlayer player;
        ASSERT_TRUE(Start(player, c.options)) << c.name;
        const std::string path = c.inLog ? StateLog() : OutputPath();
        // The signal goes out only once the expected line has been seen, so the quit cannot come
        // before the message. If the line does not appear, no signal is sent and the status check
        // below reports the failure.
        if (c.terminate && player.WaitForText(path, c.said[0], 30))
            player.Signal(SIGTERM);
        EXPECT_EQ(c.status, player.Wait(60)) << c.name << "\n" << Shown(player.Output()) << Shown(ReadWholeTextFile(StateLog()));
        // Read after the player has ended, so the counts below are taken over the finished text.
        const std::string text = ReadWholeTextFile(path);
        for (const std::string& said : c.said)
        {
            // The looser count applies to sentences about one game object's script, which may be
            // said from several places. In the same case, the sentence about the assembly that
            // could not be loaded must still come exactly once.
            if (c.perBehaviour && said.find(" on game object ") != std::string::npos)
                EXPECT_GE(CountOf(text, said), 1) << c.name << ": " << said << "\n" << Shown(text);
            else
                EXPECT_EQ(1, CountOf(text, said)) << c.name << ": " << said << "\n" << Shown(text);
        }
        // Never without the script's names.
        EXPECT_EQ(0, CountOf(text, "The referenced script on this Behaviour is missing!\n")) << c.name << "\n" << Shown(text);
        const std::string terminal = player.Output();
        for (const std::string& said : c.said)
        {
            // A player that falls back to running without a window must say so where the user
            // started it, not just in a log that the user may not open.
            if (c.alsoOnTerminal)
            {
                EXPECT_EQ(1, CountOf(terminal, said)) << c.name << ": " << said << "\n" << Shown(terminal);
            }
        }
    }
    // The refused instructions made no folder of their bytes.
    const std::string reproductions = Home() + "/state/Tovix/Reproductions";
    // The existence test has to come first, as is_empty throws for a path that does not exist.
    EXPECT_TRUE(!std::filesystem::exists(reproductions) || std::filesystem::is_empty(reproductions));
}

TEST_F(PlayerAtTheEdges, ARecordedLevelLoadIsCompletedOnlyWhenItsFileReads)
{
    const std::string reproductions = Home() + "/state/Tovix/Reproductions";
    // The intact run has to come first: the damage done to level0 in the second pass is not
    // repaired within this test.
    for (const bool broken : {false, true})
    {
        // Needed in both passes, since the end of each pass removes this folder.
        std::filesystem::create_directories(reproductions);
        std::ofstream(Home() + "/state/Tovix/GlobalPlaybackInstructions.log") << "Recorded\n-recordInput\n-disableScreenshots\n";
        // The file stays in place as a plain file, so the refusals for a missing file or a folder
        // do not apply: the failure comes from reading its content.
        if (broken)
            std::ofstream(App() + "/Data/level0", std::ios::trunc) << "not a level file at all";
        // Status 0 is expected with the broken file too: a level that cannot be read does not end
        // the game.
        EXPECT_EQ(0, RunToEnd({"-edge", "load-level"})) << Shown(ReadWholeTextFile(OutputPath()));
        const std::string log = ReadWholeTextFile(reproductions + "/Recorded/PlayerComplete.log");
        // One completed load for the intact file and none for the broken one. A completion logged
        // for a level that was not read would make the recording claim a load that did not happen.
        EXPECT_EQ(broken ? 0 : 1, CountOf(log, "Completed loading level: 'level0'")) << (broken ? "broken" : "intact") << "\n"
                                                                                << Shown(log);
        // Removes the first pass's log, so the count in the second pass cannot come from the
        // intact run.
        std::filesystem::remove_all(reproductions);
    }
}
