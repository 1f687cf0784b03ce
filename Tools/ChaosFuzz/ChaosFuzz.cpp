// Test tooling: the chaos stage's runner. Plays steps of a seed in the real
// player in batch mode on the chaos game (the sample game with Chaos.cs on
// every game object and ChaosDriver.cs driving the engine's walks), a range
// of steps a player, and resumes after a crash or a hang from the step after
// the one that did it. A case fails on a crash (the player ended before its
// range was over, or quit with another status than 0), a hang (no line from
// the driver for --hang-seconds), a sanitizer report in the player's output,
// or the oracle: a callback received by an object already destroyed ("dead"),
// a destroy from the audio thread that was not refused ("refusal"). Each
// failing case names its seed and step (and the frame, the walks and the
// last script action before it), and with --keep its files are kept there
// with the command that plays that step again.
//
//   chaos_fuzz --bin build/bin --game build/chaos-game [--seed S] [--steps FIRST:END | --seconds T]
//              [--chunk N] [--jobs J] [--frames F] [--hang-seconds S] [--work DIR] [--keep DIR]
//              [--poison 1] [--windowed 1] [--network 1] [--player NAME] [--walks W,W...] [--callbacks C,C...] [--expect-failure NAME,NAME...]
//
// `--bin` holds the player (or --player NAME) and "Contents"; `--game` the
// chaos game's "Data". `--steps FIRST:END` plays steps FIRST to END - 1 (a
// reported step K again: `--steps K:K+1`); `--seconds T` plays steps from
// FIRST on, a chunk of --chunk steps a player, until T seconds have passed.
// `--poison 1` fills the engine's freed blocks with a pattern
// (TOVIX_POISON_FREED_MEMORY=1), so that a use of freed memory in the default
// build crashes. `--windowed 1` plays in the player's window on $DISPLAY
// (status 77, skipped, without one), one player at a time, where the GUI
// runs and the cameras draw by themselves. With `--network 1` each player
// hosts on a port of its own, its views observing scripts, and a second
// player joins it (its faults count as the host's step's). `--walks` limits the driver to the walks named ("none":
// none), `--callbacks` the scripts' actions to the callbacks named. With
// `--expect-failure NAME,...` the run passes only when a failing case names
// one of them (in its line or its native stack): the planted fault's own test.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/StartedPlayer.h"

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Faults the stage still finds, each with why it is not mended here: by the
// native functions on the crash's stack (every one named must be there), or
// by the kind and the start of the oracle's line ({"dead", "OnAfterDeserialize
// on"}). They are reported, not failed; an entry goes once its mend is in.
// None is left.
struct KnownFault
{
    std::vector<const char*> where;
    const char* reason;
};
const std::vector<KnownFault> kKnownFaults = {};

const double kStartSeconds = 90;
const int kMaxDebuggerReplays = 8;

struct Options
{
    fs::path bin;
    fs::path game;
    fs::path work;
    fs::path keep;
    std::string player = "player";
    std::string seed = "1";
    std::string walks;
    std::string callbacks;
    long long first = 0, end = -1;
    double seconds = 0;
    int chunk = 10;
    int jobs = 2;
    int frames = 30;
    double hangSeconds = 30;
    bool poison = false;
    bool windowed = false; // in a window on $DISPLAY: the GUI and the cameras' own renders
    bool network = false;  // each player hosts, and a second player joins it
    // Non-empty: the run passes only when a failing case names one of these
    // (comma-separated) in its line or its native stack.
    std::string expectFailure;
};

struct Fault
{
    long long step = -1;
    std::string kind; // "crash", "hang", "sanitizer", "dead", "refusal"
    std::string what;
    std::string where; // the frame, its walks and the last action before it
    std::string stack; // the crash's native frames, symbolised
    std::string logTail;
    std::string known; // why it is not failed, when it is a known fault
    long long playerFirst = -1; // the first step of the player that met it
};

struct Tally
{
    long long steps = 0;
    long long players = 0;
    long long acts = 0;
    long long exceptions = 0;
    std::map<std::string, long long> received;
    std::vector<Fault> faults;
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Tail(const std::string& text, size_t bytes)
{
    return text.substr(text.size() > bytes ? text.size() - bytes : 0);
}

// Where the player's executable is mapped, for the crash report's addresses.
unsigned long long ExecutableBase(pid_t pid, const fs::path& program)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    const std::string name = fs::absolute(program).string();
    while (std::getline(maps, line))
        if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
            return std::strtoull(line.c_str(), nullptr, 16);
    return 0;
}

std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The native frames of the player's crash report ("0x... - <player> : ..."),
// named by addr2line: the crash's own functions, innermost first.
std::string SymboliseCrash(const std::string& log, const fs::path& program, unsigned long long base)
{
    if (base == 0)
        return "";
    std::istringstream in(log);
    std::string line, addresses;
    bool inNative = false;
    while (std::getline(in, line))
    {
        if (line.find("Native stacktrace:") != std::string::npos)
            inNative = true;
        const size_t dash = line.find(" - ");
        const size_t colon = line.find(" : ", dash == std::string::npos ? 0 : dash);
        if (!inNative || dash == std::string::npos || colon == std::string::npos ||
            fs::path(line.substr(dash + 3, colon - dash - 3)).filename() != program.filename())
            continue;
        const unsigned long long address = std::strtoull(line.c_str() + line.find("0x"), nullptr, 16);
        if (address < base)
            continue;
        char hex[32];
        std::snprintf(hex, sizeof(hex), " 0x%llx", address - base - 1);
        addresses += hex;
    }
    if (addresses.empty())
        return "";
    const std::string named = Run("addr2line -f -C -i -p -e '" + fs::absolute(program).string() + "'" + addresses);
    // The engine's frames only, one a line, without the crash handler's own.
    std::istringstream frames(named);
    std::string kept;
    while (std::getline(frames, line))
    {
        if (line.find("CrashHandler") != std::string::npos || line.find("?? ") == 0)
            continue;
        const size_t folder = line.find("/Runtime/");
        if (folder != std::string::npos)
            line = line.substr(0, line.find(" at ") + 4) + line.substr(folder + 1);
        kept += "    " + line + "\n";
    }
    return kept;
}

// A small window without the configuration dialog, for a player whose home is `home`.
void WriteSmallWindowPrefs(const fs::path& home)
{
    fs::create_directories(home / "config/player");
    std::ofstream(home / "config/player/PlayerPrefs") << "i\tScreenmanager Is Fullscreen mode\t0\n"
                                                         "i\tScreenmanager Press alt to display\t1\n"
                                                         "i\tScreenmanager Resolution Width\t320\n"
                                                         "i\tScreenmanager Resolution Height\t240\n";
}

// A crash whose report has no engine frame (a call through a freed object
// jumps to an address the unwinder cannot leave): its steps played again
// under the debugger, on a copy of the player without debug sections (the
// debugger then reads only the symbol table), to name the functions on the
// stack: the frames it unwinds and the return addresses found above the
// stack pointer. Empty without a debugger. The runtime checks for null
// references itself there, so that the first fault the debugger meets is
// the crash, not a script's caught null reference.
std::string DebuggerStack(const Options& options, const fs::path& app, const std::vector<std::string>& chaosArgs)
{
    static const bool haveDebugger = std::system("command -v gdb >/dev/null 2>&1 && command -v objcopy >/dev/null 2>&1") == 0;
    // A few a run: each plays its steps again, slowly.
    static std::atomic<int> replays{0};
    if (!haveDebugger || replays.fetch_add(1) >= kMaxDebuggerReplays)
        return "";
    const fs::path folder = app.string() + "-debugger";
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    fs::create_directory_symlink(fs::absolute(options.bin / "Contents"), folder / "Contents");
    fs::create_directory_symlink(fs::absolute(options.game / "Data"), folder / "Data");
    const std::string player = (folder / "player").string();
    if (std::system(("objcopy --strip-debug '" + (options.bin / options.player).string() + "' '" + player + "'").c_str()) != 0)
        return "";
    std::ofstream(folder / "commands") << "handle SIGPWR SIGXCPU SIG35 SIG36 nostop noprint pass\n"
                                          "set print thread-events off\nrun\nbt 40\nx/64ga $rsp\n";
    const std::string home = (folder / "home").string();
    if (options.windowed)
    {
        WriteSmallWindowPrefs(folder / "home");
    }
    std::string command = "cd '" + folder.string() + "' && env " + (options.windowed ? "LP_NUM_THREADS=1" : "-u DISPLAY") + " HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                          "/config' XDG_STATE_HOME='" + home + "/state' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" +
                          home + "/cache' MONO_DEBUG=explicit-null-checks" + (options.poison ? " TOVIX_POISON_FREED_MEMORY=1" : "") +
                          " timeout 300 gdb -q -batch -x commands --args ./player" + (options.windowed ? "" : " -batchmode") +
                          " -play -logfile player.log -chaos-log chaos.log";
    for (const std::string& arg : chaosArgs)
        command += " '" + arg + "'";
    const std::string output = Run(command + " 2>&1");
    fs::remove_all(folder);
    // "#N 0x... in Function(...)" and "0x...: 0x... <mangled+offset>".
    std::istringstream in(output.substr(std::min(output.size(), output.find("received signal"))));
    std::string line, frames;
    std::vector<std::string> seen;
    while (std::getline(in, line))
    {
        std::string name;
        if (line.rfind("#", 0) == 0 && line.find(" in ") != std::string::npos)
        {
            // "Function(types) ()" or "Function (args) at file" or "... from library".
            name = line.substr(line.find(" in ") + 4);
            name = name.substr(0, std::min({name.find(" ()"), name.find(" from "), name.find(" at ")}));
        }
        for (size_t open = line.find('<'); open != std::string::npos; open = line.find('<', open + 1))
        {
            const size_t close = line.find('>', open);
            if (close == std::string::npos)
                break;
            std::string symbol = line.substr(open + 1, close - open - 1);
            symbol = symbol.substr(0, symbol.find('+'));
            const std::string demangled = Run("c++filt '" + symbol + "'");
            name = demangled.substr(0, demangled.find('\n'));
            // Functions only: a word above the stack pointer may point at data too.
            if (name.find('(') == std::string::npos || name[0] == '&')
                name.clear();
        }
        if (name.empty() || name.rfind("??", 0) == 0 || name.find("HandleSignal") != std::string::npos ||
            std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        frames += "    " + name + " (debugger)\n";
    }
    return frames;
}

// True when a symbolised stack names a frame of the engine beyond the crash handler.
bool HasEngineFrame(const std::string& stack)
{
    std::istringstream in(stack);
    for (std::string line; std::getline(in, line);)
        if (line.find("HandleSignal") == std::string::npos && !line.empty())
            return true;
    return false;
}

// The first sanitizer report of the player's output, if any.
std::string SanitizerReport(const std::string& output)
{
    for (const char* marker : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: ThreadSanitizer", "WARNING: ThreadSanitizer"})
    {
        const size_t at = output.find(marker);
        if (at != std::string::npos)
        {
            const size_t begin = output.rfind('\n', at);
            return output.substr(begin == std::string::npos ? 0 : begin + 1, 3000);
        }
    }
    return "";
}

bool StartPlayer(const Options& options, const fs::path& app, const std::vector<std::string>& chaosArgs,
                 StartedPlayer& player)
{
    fs::remove_all(app);
    fs::create_directories(app / "home");
    std::error_code error;
    fs::create_hard_link(options.bin / options.player, app / "player", error);
    if (error)
        fs::copy_file(options.bin / options.player, app / "player");
    fs::create_directory_symlink(fs::absolute(options.bin / "Contents"), app / "Contents");
    fs::create_directory_symlink(fs::absolute(options.game / "Data"), app / "Data");
    std::vector<std::string> args = {"-play", "-logfile", (app / "player.log").string(), "-chaos-log",
                                     (app / "chaos.log").string()};
    if (!options.windowed)
        args.insert(args.begin(), "-batchmode");
    args.insert(args.end(), chaosArgs.begin(), chaosArgs.end());
    PlayerEnvironment environment((app / "home").string());
    if (options.poison)
        environment.Set("TOVIX_POISON_FREED_MEMORY", "1");
    if (options.windowed)
    {
        // One rasteriser thread a player.
        WriteSmallWindowPrefs(app / "home");
        environment.Set("DISPLAY", std::getenv("DISPLAY"));
        environment.Set("LP_NUM_THREADS", "1");
    }
    // A killed run leaves no player behind.
    player.EndWithStartingThread();
    return player.Start((app / "player").string(), args, environment, (app / "output.txt").string(), app.string());
}

struct Progress
{
    long long step = -1;
    std::string frame; // the last "frame" line
    std::string act;   // the last "act" line of that step
    bool ended = false;
    std::vector<long long> done;
};

std::string Where(const Progress& progress)
{
    std::string where = progress.frame.empty() ? "before its first frame" : progress.frame;
    if (!progress.act.empty())
        where += "; last action: " + progress.act;
    return where;
}

void CountReceived(const std::string& line, Tally& tally)
{
    const size_t at = line.find(" received ");
    std::istringstream in(at == std::string::npos ? "" : line.substr(at + 10));
    std::string entry;
    while (in >> entry)
    {
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            tally.received[entry.substr(0, equals)] += std::atoll(entry.c_str() + equals + 1);
    }
    std::istringstream counts(line);
    std::string word;
    while (counts >> word)
    {
        long long value = 0;
        if (word == "acts" && (counts >> value))
            tally.acts += value;
        else if (word == "exceptions" && (counts >> value))
            tally.exceptions += value;
    }
}

// Reads the driver's lines from `offset` on.
void ReadLines(const std::string& text, size_t& offset, Progress& progress, Tally& tally)
{
    for (size_t end; (end = text.find('\n', offset)) != std::string::npos; offset = end + 1)
    {
        const std::string line = text.substr(offset, end - offset);
        std::istringstream in(line);
        std::string word;
        long long step = -1;
        in >> word;
        if (word == "end")
            progress.ended = true;
        else if (word == "step" && (in >> step))
        {
            progress.step = step;
            progress.frame.clear();
            progress.act.clear();
        }
        else if (word == "frame")
            progress.frame = line;
        else if (word == "act")
            progress.act = line;
        else if (word == "done" && (in >> step))
        {
            ++tally.steps;
            progress.done.push_back(step);
            CountReceived(line, tally);
        }
        else if ((word == "dead" || word == "refusal") && (in >> step))
            tally.faults.push_back({step, word, line.substr(std::min(line.size(), word.size() + 1)), Where(progress), "", "", ""});
    }
}

// The options that play steps [first, end) again as this run played them.
std::string Again(const Options& options, long long first, long long end)
{
    return "--seed " + options.seed + " --steps " + std::to_string(first) + ":" + std::to_string(end) + " --frames " +
           std::to_string(options.frames) + (options.poison ? " --poison 1" : "") +
           (options.walks.empty() ? "" : " --walks " + options.walks) +
           (options.callbacks.empty() ? "" : " --callbacks " + options.callbacks) +
           (options.player == "player" ? "" : " --player " + options.player) + (options.windowed ? " --windowed 1" : "") + (options.network ? " --network 1" : "");
}

void KeepCase(const Options& options, const fs::path& app, const Fault& fault, long long first)
{
    if (options.keep.empty())
        return;
    const long long step = fault.step;
    const fs::path kept = options.keep / ("seed-" + options.seed + "-step-" + std::to_string(step) + "-" + fault.kind);
    fs::create_directories(kept);
    for (const char* file : {"player.log", "chaos.log", "output.txt"})
        if (fs::exists(app / file))
            fs::copy_file(app / file, kept / file, fs::copy_options::overwrite_existing);
    std::ofstream(kept / "replay.txt") << "# the step alone, then the player's steps up to it, as played\n"
                                       << "chaos_fuzz --bin " << fs::absolute(options.bin).string() << " --game "
                                       << fs::absolute(options.game).string() << " " << Again(options, step, step + 1) << "\n"
                                       << "chaos_fuzz --bin " << fs::absolute(options.bin).string() << " --game "
                                       << fs::absolute(options.game).string() << " " << Again(options, first, step + 1) << "\n";
}

// A free UDP port of 127.0.0.1 at the moment (taken again by bad luck only:
// then the host cannot serve and the run goes on without a client).
int FreeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The player that joins a host: it plays its own steps of the seed, for as
// long as the host runs; it is started again when it ends, and what its
// oracle or its end reports counts as the host's step's fault.
class Joiner
{
public:
    Joiner(const Options& options, const fs::path& app, int port) : m_Options(options), m_App(app), m_Port(port) {}
    ~Joiner() { Stop(); }

    void Start(long long first)
    {
        m_Player = std::make_unique<StartedPlayer>();
        m_Offset = 0;
        m_Base = 0;
        m_Progress = Progress();
        std::vector<std::string> args = {"-chaos-join", std::to_string(m_Port), "-chaos-seed", m_Options.seed,
                                         "-chaos-first", std::to_string(first), "-chaos-end", "1000000000",
                                         "-chaos-frames", std::to_string(m_Options.frames)};
        if (!m_Options.walks.empty())
            args.insert(args.end(), {"-chaos-walks", m_Options.walks});
        if (!m_Options.callbacks.empty())
            args.insert(args.end(), {"-chaos-callbacks", m_Options.callbacks});
        if (!StartPlayer(m_Options, m_App, args, *m_Player))
            m_Player.reset();
    }
    // The client's lines; its end is a fault at the host's step.
    void Poll(long long hostStep, Tally& tally)
    {
        if (!m_Player)
            return;
        if (m_Base == 0)
            m_Base = ExecutableBase(m_Player->Pid(), m_App / "player");
        Tally own;
        ReadLines(ReadWholeTextFile((m_App / "chaos.log").string()), m_Offset, m_Progress, own);
        for (Fault& fault : own.faults)
        {
            fault.kind = "client " + fault.kind;
            tally.faults.push_back(fault);
        }
        if (!m_Player->Ended())
            return;
        const int status = m_Player->RawStatus();
        const std::string what = WIFSIGNALED(status) ? std::string("the client ended by signal ") + strsignal(WTERMSIG(status))
                                                     : "the client ended with status " + std::to_string(WEXITSTATUS(status));
        const std::string log = ReadWholeTextFile((m_App / "player.log").string());
        tally.faults.push_back({hostStep, "client crash", what, Where(m_Progress), SymboliseCrash(log, m_App / "player", m_Base),
                                Tail(Shown(log), 2500), ""});
        Start(std::max<long long>(0, m_Progress.step + 1));
    }
    void Stop()
    {
        if (m_Player && !m_Player->Ended())
            m_Player->Kill();
        m_Player.reset();
    }

private:
    const Options& m_Options;
    fs::path m_App;
    int m_Port;
    std::unique_ptr<StartedPlayer> m_Player;
    size_t m_Offset = 0;
    unsigned long long m_Base = 0;
    Progress m_Progress;
};

// Plays steps [first, end), starting a new player after each crash or hang.
void RunRange(const Options& options, const std::string& name, long long first, long long end, Tally& tally)
{
    while (first < end)
    {
        StartedPlayer player;
        const fs::path app = options.work / name;
        std::vector<std::string> chaosArgs = {"-chaos-seed", options.seed, "-chaos-first", std::to_string(first),
                                              "-chaos-end", std::to_string(end), "-chaos-frames", std::to_string(options.frames)};
        if (!options.walks.empty())
            chaosArgs.insert(chaosArgs.end(), {"-chaos-walks", options.walks});
        if (!options.callbacks.empty())
            chaosArgs.insert(chaosArgs.end(), {"-chaos-callbacks", options.callbacks});
        std::unique_ptr<Joiner> joiner;
        if (options.network)
        {
            const int port = FreeUdpPort();
            chaosArgs.insert(chaosArgs.end(), {"-chaos-host", std::to_string(port)});
            joiner = std::make_unique<Joiner>(options, app.string() + "-client", port);
        }
        ++tally.players;
        const size_t faultsBefore = tally.faults.size();
        if (!StartPlayer(options, app, chaosArgs, player))
        {
            tally.faults.push_back({first, "crash", "the player could not be started", "", "", "", ""});
            return;
        }
        if (joiner)
            joiner->Start(first);
        Progress progress;
        size_t offset = 0;
        double lastOutput = Now();
        size_t lastSize = 0;
        unsigned long long base = 0;
        std::string kind, what;
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (base == 0)
                base = ExecutableBase(player.Pid(), app / "player");
            const std::string log = ReadWholeTextFile((app / "chaos.log").string());
            ReadLines(log, offset, progress, tally);
            if (joiner)
                joiner->Poll(progress.step, tally);
            if (log.size() != lastSize)
            {
                lastSize = log.size();
                lastOutput = Now();
            }
            if (player.Ended())
            {
                ReadLines(ReadWholeTextFile((app / "chaos.log").string()), offset, progress, tally);
                const int status = player.RawStatus();
                if (!progress.ended)
                {
                    kind = "crash";
                    what = WIFSIGNALED(status) ? std::string("ended by signal ") + strsignal(WTERMSIG(status))
                                               : "ended with status " + std::to_string(WEXITSTATUS(status));
                }
                else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                {
                    kind = "crash";
                    what = "quit with status " + std::to_string(WEXITSTATUS(status)) + " after its steps";
                }
                break;
            }
            const bool stalled = Now() - lastOutput > (lastSize == 0 ? kStartSeconds : options.hangSeconds);
            if (stalled)
            {
                kind = "hang";
                what = lastSize == 0 ? "no line within " + std::to_string(int(kStartSeconds)) + " s of the start"
                                     : "no progress for " + std::to_string(int(options.hangSeconds)) + " s";
                player.Kill();
                ReadLines(ReadWholeTextFile((app / "chaos.log").string()), offset, progress, tally);
                break;
            }
        }
        if (joiner)
            joiner->Stop();
        const std::string output = ReadWholeTextFile((app / "output.txt").string());
        const std::string playerLog = ReadWholeTextFile((app / "player.log").string());
        const std::string report = SanitizerReport(output + playerLog);
        const long long at = progress.step >= first ? progress.step : first;
        if (!report.empty())
            tally.faults.push_back({at, "sanitizer", report.substr(0, report.find('\n')), Where(progress), report, "", ""});
        if (!kind.empty())
        {
            std::string stack = kind == "crash" ? SymboliseCrash(playerLog, app / "player", base) : "";
            if (kind == "crash" && !HasEngineFrame(stack))
            {
                // Played again from this player's first step to the step of the crash.
                std::vector<std::string> again = chaosArgs;
                for (size_t i = 0; i + 1 < again.size(); ++i)
                    if (again[i] == "-chaos-end")
                        again[i + 1] = std::to_string(at + 1);
                stack += DebuggerStack(options, app, again);
            }
            tally.faults.push_back({at, kind, what, Where(progress), stack, Tail(Shown(playerLog), 2500), ""});
        }
        for (size_t i = faultsBefore; i < tally.faults.size(); ++i)
        {
            tally.faults[i].playerFirst = first;
            KeepCase(options, app, tally.faults[i], first);
        }
        if (kind.empty())
        {
            fs::remove_all(app);
            return;
        }
        // Before the first step's level there is nothing to skip: report and stop.
        if (progress.step < first)
            return;
        first = at + 1;
    }
}

bool Known(Fault& fault)
{
    for (const KnownFault& known : kKnownFaults)
    {
        bool all = true;
        const std::string kind = fault.kind.rfind("client ", 0) == 0 ? fault.kind.substr(7) : fault.kind;
        if (std::string(known.where[0]) == kind && known.where.size() == 2)
            all = fault.what.find(known.where[1]) != std::string::npos;
        else
            for (const char* function : known.where)
                all = all && fault.stack.find(function) != std::string::npos;
        if (all)
        {
            fault.known = known.reason;
            return true;
        }
    }
    return false;
}

bool ParseRange(const char* value, long long& first, long long& end)
{
    char* rest = nullptr;
    first = std::strtoll(value, &rest, 10);
    end = *rest == ':' ? std::strtoll(rest + 1, nullptr, 10) : -1;
    return first >= 0 && end > first;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[++i] : nullptr;
        if (value == nullptr)
            return false;
        if (arg == "--bin")
            options.bin = value;
        else if (arg == "--game")
            options.game = value;
        else if (arg == "--work")
            options.work = value;
        else if (arg == "--keep")
            options.keep = value;
        else if (arg == "--player")
            options.player = value;
        else if (arg == "--seed")
            options.seed = value;
        else if (arg == "--walks")
            options.walks = value;
        else if (arg == "--callbacks")
            options.callbacks = value;
        else if (arg == "--steps")
        {
            if (!ParseRange(value, options.first, options.end))
                return false;
        }
        else if (arg == "--seconds")
            options.seconds = std::atof(value);
        else if (arg == "--chunk")
            options.chunk = std::max(1, std::atoi(value));
        else if (arg == "--jobs")
            options.jobs = std::max(1, std::atoi(value));
        else if (arg == "--frames")
            options.frames = std::max(1, std::atoi(value));
        else if (arg == "--hang-seconds")
            options.hangSeconds = std::atof(value);
        else if (arg == "--poison")
            options.poison = std::string(value) == "1";
        else if (arg == "--network")
            options.network = std::string(value) == "1";
        else if (arg == "--windowed")
            options.windowed = std::string(value) == "1";
        else if (arg == "--expect-failure")
            options.expectFailure = value;
        else
            return false;
    }
    // The seed is a number: it names folders and goes to the player as it is.
    const bool numeric = !options.seed.empty() && options.seed.find_first_not_of("0123456789") == std::string::npos;
    return numeric && !options.bin.empty() && !options.game.empty() && (options.end > 0 || options.seconds > 0);
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: chaos_fuzz --bin <folder> --game <folder> [--seed S] [--steps FIRST:END | --seconds T] "
                             "[--chunk N] [--jobs J] [--frames F] [--hang-seconds S] [--work DIR] [--keep DIR] "
                             "[--poison 1] [--windowed 1] [--network 1] [--player NAME] [--walks W,W...] [--callbacks C,C...] [--expect-failure NAME,NAME...]\n");
        return 2;
    }
    if (options.windowed && (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0'))
    {
        std::printf("chaos_fuzz: no display for the windowed run\n");
        return 77;
    }
    // One window at a time: a player whose window loses the focus pauses
    // (before the driver can keep it running in the background).
    if (options.windowed)
        options.jobs = 1;
    if (options.work.empty())
        options.work = options.bin.parent_path() / "chaos-fuzz";
    fs::create_directories(options.work);
    const double begin = Now();
    std::printf("chaos_fuzz: seed %s, %s, %d frames a step%s\n", options.seed.c_str(),
                options.end > 0 ? ("steps " + std::to_string(options.first) + " to " + std::to_string(options.end - 1)).c_str()
                                : ("steps from " + std::to_string(options.first) + " for " +
                                   std::to_string(int(options.seconds)) + " s").c_str(),
                options.frames, options.poison ? ", freed blocks poisoned" : "");
    std::fflush(stdout);

    // Fixed ranges, or chunks handed out until the time is over.
    std::vector<std::pair<long long, long long>> ranges;
    if (options.end > 0)
    {
        const long long steps = options.end - options.first;
        const long long chunks = std::min<long long>(steps, std::max<long long>(options.jobs, (steps + options.chunk - 1) / options.chunk));
        for (long long i = 0; i < chunks; ++i)
            ranges.push_back({options.first + steps * i / chunks, options.first + steps * (i + 1) / chunks});
    }
    std::vector<Tally> tallies(options.jobs);
    std::mutex taken;
    size_t next = 0;
    long long nextStep = options.first;
    auto work = [&](int job) {
        for (;;)
        {
            std::pair<long long, long long> range;
            size_t index;
            {
                std::lock_guard<std::mutex> lock(taken);
                if (options.end > 0)
                {
                    if (next >= ranges.size())
                        return;
                    range = ranges[next];
                }
                else
                {
                    if (Now() - begin >= options.seconds)
                        return;
                    range = {nextStep, nextStep + options.chunk};
                    nextStep += options.chunk;
                }
                index = next++;
            }
            RunRange(options, "chunk" + std::to_string(index), range.first, range.second, tallies[job]);
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < options.jobs; ++j)
        workers.emplace_back(work, j);
    for (std::thread& worker : workers)
        worker.join();

    Tally all;
    for (const Tally& t : tallies)
    {
        all.steps += t.steps;
        all.players += t.players;
        all.acts += t.acts;
        all.exceptions += t.exceptions;
        for (const auto& [name, count] : t.received)
            all.received[name] += count;
        all.faults.insert(all.faults.end(), t.faults.begin(), t.faults.end());
    }
    std::sort(all.faults.begin(), all.faults.end(), [](const Fault& a, const Fault& b) { return a.step < b.step; });
    int failures = 0, expected = 0;
    std::map<std::string, int> byKind;
    for (Fault& fault : all.faults)
    {
        const bool known = Known(fault);
        failures += known ? 0 : 1;
        std::istringstream names(options.expectFailure);
        for (std::string name; !known && std::getline(names, name, ',');)
            if (!name.empty() && (fault.what.find(name) != std::string::npos || fault.stack.find(name) != std::string::npos))
            {
                ++expected;
                break;
            }
        ++byKind[fault.kind];
        std::printf("%s %s at seed %s step %lld: %s%s%s\n  at %s\n", known ? "KNOWN" : "FAIL", fault.kind.c_str(),
                    options.seed.c_str(), fault.step, fault.what.c_str(), known ? " -- " : "", fault.known.c_str(),
                    fault.where.c_str());
        if (!fault.stack.empty())
            std::printf("  native stack:\n%s", fault.stack.c_str());
        if (!known && !fault.logTail.empty())
            std::printf("--- player log (end)\n%s\n---\n", fault.logTail.c_str());
        std::printf("  again: chaos_fuzz --bin ... --game ... %s", Again(options, fault.step, fault.step + 1).c_str());
        if (fault.playerFirst >= 0 && fault.playerFirst < fault.step)
            std::printf("  (as played: --steps %lld:%lld)", fault.playerFirst, fault.step + 1);
        std::printf("\n");
    }
    std::printf("chaos_fuzz: %lld steps in %.0f s by %lld players: %lld script actions, %lld managed exceptions; "
                "%d crashes, %d hangs, %d sanitizer reports, %d callbacks after destruction, %d audio refusals broken\n",
                all.steps, Now() - begin, all.players, all.acts, all.exceptions, byKind["crash"], byKind["hang"],
                byKind["sanitizer"], byKind["dead"], byKind["refusal"]);
    std::printf("chaos_fuzz: callbacks received:");
    for (const auto& [name, count] : all.received)
        std::printf(" %s=%lld", name.c_str(), count);
    std::printf("\n");
    if (!options.expectFailure.empty())
    {
        std::printf("chaos_fuzz: %d failing cases name %s: %s\n", expected, options.expectFailure.c_str(),
                    expected > 0 ? "the planted fault failed the run, as it must" : "the planted fault went unseen");
        return expected > 0 ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
