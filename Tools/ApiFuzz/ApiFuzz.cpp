// Test tooling: runs the API fuzzer (ApiFuzzer.cs, on the sample game's game
// level) in the real player in batch mode, a range of calls a player, and
// resumes after a crash or a hang from the call after the one that did it.
// A run fails on a crash (the player ended before its range was over), a
// sanitizer's report in its output, a hang (no line from the fuzzer for
// --hang-seconds), a call that took the peak resident size above
// --memory-mb, a disturbed neighbour of the scene, or a state left wrong: a
// receiver, an object the call returned, or the scene a few frames later
// reads a NaN, an infinity or a value out of its range that the call left
// (or, after a call that raised, the receiver reads any change). Managed
// exceptions are counted: they are the sound answer.
//
//   api_fuzz --bin build/bin --game build/api-fuzz-game [--slice SEED] [--jobs J]
//            [--chunks N] [--hang-seconds S] [--memory-mb M] [--work DIR] [--calls FIRST:END]
//            [--collect 1] [--windowed 1] [--share N] [--planted ORACLE] [--player NAME]
//            [--state fail|report]
//
// `--bin` holds "player" (or --player NAME) and "Contents"; `--game` the
// fuzzer's "Data". Without `--slice` every argument row of every member is
// called. `--calls FIRST:END` makes only calls FIRST to END - 1 (a reported
// call N again: `--calls N:N+1`);
// `--collect 1` collects after every call, to name a call that leaves the
// managed runtime unfit for a later collection. `--windowed 1` is the pass of
// the drawing and GUI classes in the player's window on $DISPLAY (status 77,
// skipped, without one): drawing calls while a camera renders, GUI calls
// inside OnGUI. `--share N` (with `--slice`) calls one member in N of each
// class, at least one. `--planted ORACLE` calls only the fuzzer's receiver
// with the planted fault of one oracle (receiver, returned, combined, later,
// range or conversion: its own tests; the last needs the player with its
// native side, `--player api_fuzz_planted_player`); `--state report` reports
// states left wrong without failing the run.
#include <algorithm>
#include <chrono>
#include <csignal>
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
#include "Tests/Support/SanitizerReports.h"

namespace fs = std::filesystem;

namespace
{
// Faults the fuzzer still finds, by the start of the call's description,
// each with why it is not mended yet. They are reported, not failed.
struct KnownFault
{
    const char* call;
    const char* reason;
};
const KnownFault kKnownFaults[] = {
    {nullptr, nullptr}, // none at present
};

// The player comes from the same build as the tool: instrumented alike.
const double kStartSeconds = 90 * kInstrumentedSlowdown;
// From the fuzzer's last line to the player's end: its clean-up (under the
// thread checker the runtime's last collection alone took half a minute).
const double kQuitSeconds = 30 * kInstrumentedSlowdown;

struct Options
{
    fs::path bin;
    fs::path game;
    fs::path work;
    std::string slice; // empty: the whole table
    int jobs = 2;
    int chunks = 0; // 0: one a job
    double hangSeconds = 10; // Tools/ApiFuzz/CMakeLists.txt scales it for instrumented players
    long long memoryKB = 1LL << 20;
    long long first = -1, end = -1;
    bool collect = false; // a full collection after every call
    bool windowed = false;
    std::string share; // empty: every member
    std::string planted; // only the receiver with this oracle's planted fault
    std::string player = "player"; // the program in --bin the players run
    bool stateFails = true; // false: a receiver left in a bad state is reported, not failed
};

struct Fault
{
    long long call = -1;
    std::string kind; // "crash", "hang", "memory", "corrupt", "state", "sanitizer"
    std::string what;
    std::string description; // the call as the fuzzer logged it
    std::string logTail;
};

struct Tally
{
    long long calls = 0;
    long long exceptions = 0;
    long long skipped = 0;
    long long players = 0;
    std::map<std::string, long long> exceptionTypes;
    std::vector<Fault> faults;
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const fs::path& path)
{
    return ReadWholeTextFile(path.string());
}

long long StatusKB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atoll(line.c_str() + length);
    return 0;
}

std::string Tail(const std::string& text, size_t bytes)
{
    return text.substr(text.size() > bytes ? text.size() - bytes : 0);
}

// A player in `app`, on its own copy of the player and links to the game,
// with a home of its own; the fuzzer's arguments added.
bool StartPlayer(const Options& options, const fs::path& app, const std::vector<std::string>& fuzzArgs,
                 StartedPlayer& player, bool windowed)
{
    fs::remove_all(app);
    fs::create_directories(app / "home");
    std::error_code error;
    fs::create_hard_link(options.bin / options.player, app / "player", error);
    if (error)
        fs::copy_file(options.bin / options.player, app / "player");
    fs::create_directory_symlink(fs::absolute(options.bin / "Contents"), app / "Contents");
    fs::create_directory_symlink(fs::absolute(options.game / "Data"), app / "Data");
    std::vector<std::string> args = {"-play", "-logfile", (app / "player.log").string(), "-api-fuzz-log",
                                     (app / "fuzz.log").string()};
    if (!windowed)
        args.insert(args.begin(), "-batchmode");
    if (options.windowed)
        args.insert(args.end(), {"-api-fuzz-pass", "window"});
    if (!options.share.empty())
        args.insert(args.end(), {"-api-fuzz-share", options.share});
    if (!options.planted.empty())
        args.insert(args.end(), {"-api-fuzz-planted", options.planted});
    args.insert(args.end(), fuzzArgs.begin(), fuzzArgs.end());
    PlayerEnvironment environment((app / "home").string());
    if (windowed)
    {
        // A small window without the configuration dialog; one rasteriser
        // thread, as two players share two cores.
        fs::create_directories(app / "home/config/player");
        std::ofstream(app / "home/config/player/PlayerPrefs") << "i\tScreenmanager Is Fullscreen mode\t0\n"
                                                                "i\tScreenmanager Press alt to display\t1\n"
                                                                "i\tScreenmanager Resolution Width\t320\n"
                                                                "i\tScreenmanager Resolution Height\t240\n";
        environment.Set("DISPLAY", std::getenv("DISPLAY"));
        environment.Set("LP_NUM_THREADS", "1");
    }
    // The thread checker hands a thread a signal only at its next call into
    // the C library, and the managed runtime's own stop of the threads for a
    // collection goes by signals: under that checker such a stop waited for
    // minutes, in the window pass for ever. The runtime's cooperative stop
    // waits for no signal from a thread that waits in engine or library code.
    if (kSignalsWaitForLibraryCalls && std::getenv("MONO_THREADS_SUSPEND") == nullptr)
        environment.Set("MONO_THREADS_SUSPEND", "hybrid");
    // Files a call names without a folder land in the player's own; a killed
    // run leaves no player behind.
    player.EndWithStartingThread();
    return player.Start((app / "player").string(), args, environment, (app / "output.txt").string(), app.string());
}

struct Progress
{
    long long plan = -1;
    long long lastCall = -1;
    std::string lastDescription;
    bool ended = false;
};

// Reads the fuzzer's lines from `offset` on, counting into `tally`.
void ReadLines(const std::string& text, size_t& offset, Progress& progress, Tally& tally, std::vector<Fault>& faults)
{
    for (size_t end; (end = text.find('\n', offset)) != std::string::npos; offset = end + 1)
    {
        const std::string line = text.substr(offset, end - offset);
        std::istringstream in(line);
        std::string word;
        long long call = -1;
        in >> word;
        if (word == "plan")
            in >> progress.plan;
        else if (word == "end")
            progress.ended = true;
        else if (word == "call" && (in >> call))
        {
            progress.lastCall = call;
            progress.lastDescription = line.substr(std::min(line.size(), line.find(' ', 5) + 1));
        }
        else if (word == "done" && (in >> call))
        {
            std::string outcome;
            in >> outcome;
            ++tally.calls;
            if (outcome == "exception")
            {
                std::string type;
                in >> type;
                ++tally.exceptions;
                ++tally.exceptionTypes[type.substr(0, type.find(':'))];
            }
            else if (outcome == "skipped:")
                ++tally.skipped;
        }
        else if ((word == "corrupt" || word == "memory" || word == "state") && (in >> call))
        {
            std::string rest;
            std::getline(in, rest);
            faults.push_back({call, word, rest, call == progress.lastCall ? progress.lastDescription : "", ""});
        }
    }
}

// Runs calls [first, end), starting a new player after each crash or hang.
void RunRange(const Options& options, const std::string& name, long long first, long long end, Tally& tally)
{
    while (first < end)
    {
        StartedPlayer player;
        const fs::path app = options.work / name;
        std::vector<std::string> fuzzArgs = {"-api-fuzz-first", std::to_string(first), "-api-fuzz-end", std::to_string(end)};
        if (!options.slice.empty())
            fuzzArgs.insert(fuzzArgs.end(), {"-api-fuzz-slice", options.slice});
        if (options.collect)
            fuzzArgs.insert(fuzzArgs.end(), {"-api-fuzz-collect", "1"});
        fuzzArgs.insert(fuzzArgs.end(), {"-api-fuzz-memory-kb", std::to_string(options.memoryKB)});
        ++tally.players;
        if (!StartPlayer(options, app, fuzzArgs, player, options.windowed))
        {
            tally.faults.push_back({first, "crash", "the player could not be started", "", ""});
            return;
        }
        Progress progress;
        size_t offset = 0;
        double lastOutput = Now();
        size_t lastSize = 0;
        std::string kind, what;
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string log = ReadFile(app / "fuzz.log");
            ReadLines(log, offset, progress, tally, tally.faults);
            if (log.size() != lastSize)
            {
                lastSize = log.size();
                lastOutput = Now();
            }
            if (player.Ended())
            {
                ReadLines(ReadFile(app / "fuzz.log"), offset, progress, tally, tally.faults);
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
                    what = "quit with status " + std::to_string(WEXITSTATUS(status)) + " after its calls";
                }
                break;
            }
            // A second bound on top of the fuzzer's own: the machine is shared.
            const long long resident = StatusKB(player.Pid(), "VmRSS:");
            // Start-up, up to the fuzzer's first line, has a bound of its own:
            // loading the game level in a window on a busy machine takes a while.
            const double bound = lastSize == 0 ? kStartSeconds : progress.ended ? kQuitSeconds : options.hangSeconds;
            const bool stalled = Now() - lastOutput > bound;
            if (stalled || resident > 2 * options.memoryKB)
            {
                kind = stalled ? "hang" : "memory";
                what = stalled ? (lastSize == 0       ? "no line within " + std::to_string(int(kStartSeconds)) + " s of the start"
                                  : progress.ended ? "did not end within " + std::to_string(int(kQuitSeconds)) + " s of its last call"
                                                   : "no progress for " + std::to_string(int(options.hangSeconds)) + " s")
                               : "resident size " + std::to_string(resident >> 10) + " MB";
                player.Kill();
                ReadLines(ReadFile(app / "fuzz.log"), offset, progress, tally, tally.faults);
                break;
            }
        }
        // The thread checker lets a player with a report go on to its end. The
        // player's log takes its standard error once it opens.
        const std::string report = SanitizerReportIn(ReadFile(app / "output.txt") + ReadFile(app / "player.log"));
        if (!report.empty())
        {
            kind = "sanitizer";
            what = report;
        }
        if (kind.empty())
        {
            fs::remove_all(app);
            return;
        }
        // Before the first call (start-up) there is nothing to skip: report and stop.
        const long long at = progress.lastCall >= first ? progress.lastCall : first;
        tally.faults.push_back({at, kind, what, progress.lastCall >= first ? progress.lastDescription : "before any call",
                                Tail(ReadFile(app / "player.log"), 2500)});
        if (progress.lastCall < first)
            return;
        first = at + 1;
    }
}

bool Known(const Fault& fault, const char*& reason)
{
    for (const KnownFault& known : kKnownFaults)
        if (known.call != nullptr && fault.description.rfind(known.call, 0) == 0)
        {
            reason = known.reason;
            return true;
        }
    return false;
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
        else if (arg == "--slice")
            options.slice = value;
        else if (arg == "--jobs")
            options.jobs = std::max(1, std::atoi(value));
        else if (arg == "--chunks")
            options.chunks = std::max(1, std::atoi(value));
        else if (arg == "--hang-seconds")
            options.hangSeconds = std::atof(value);
        else if (arg == "--memory-mb")
            options.memoryKB = std::atoll(value) << 10;
        else if (arg == "--collect")
            options.collect = std::string(value) == "1";
        else if (arg == "--windowed")
            options.windowed = std::string(value) == "1";
        else if (arg == "--share")
            options.share = value;
        else if (arg == "--planted")
            options.planted = std::string(value) == "1" ? "receiver" : value;
        else if (arg == "--player")
            options.player = value;
        else if (arg == "--state")
        {
            if (std::string(value) != "fail" && std::string(value) != "report")
                return false;
            options.stateFails = std::string(value) == "fail";
        }
        else if (arg == "--calls")
        {
            char* rest = nullptr;
            options.first = std::strtoll(value, &rest, 10);
            options.end = *rest == ':' ? std::strtoll(rest + 1, nullptr, 10) : -1;
            if (options.first < 0 || options.end <= options.first)
                return false;
        }
        else
            return false;
    }
    return !options.bin.empty() && !options.game.empty();
}

// The plan's size, from a player that only lists it (in batch mode: the
// plan does not depend on the window).
long long PlanSize(const Options& options, std::string& line)
{
    StartedPlayer player;
    const fs::path app = options.work / "plan";
    std::vector<std::string> fuzzArgs = {"-api-fuzz-list", "1"};
    if (!options.slice.empty())
        fuzzArgs.insert(fuzzArgs.end(), {"-api-fuzz-slice", options.slice});
    if (!StartPlayer(options, app, fuzzArgs, player, false))
        return -1;
    const int status = player.Wait(120);
    const std::string log = ReadFile(app / "fuzz.log");
    std::istringstream in(log);
    long long calls = -1;
    while (std::getline(in, line))
        if (line.rfind("plan ", 0) == 0)
        {
            calls = std::atoll(line.c_str() + 5);
            break;
        }
    if (calls < 0 || status != 0)
        std::printf("api_fuzz: the listing player failed (status %d)\n%s\n", status,
                    Tail(ReadFile(app / "player.log"), 3000).c_str());
    else
    {
        // The members left out, and why.
        std::istringstream excluded(log);
        for (std::string entry; std::getline(excluded, entry);)
            if (entry.rfind("exclude ", 0) == 0)
                std::printf("api_fuzz: %s\n", entry.c_str());
        fs::remove_all(app);
    }
    return status == 0 ? calls : -1;
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: api_fuzz --bin <folder> --game <folder> [--slice SEED] [--jobs J] [--chunks N] "
                             "[--hang-seconds S] [--memory-mb M] [--work DIR] [--calls FIRST:END] [--collect 1] "
                             "[--windowed 1] [--share N] [--planted ORACLE] [--player NAME] [--state fail|report]\n");
        return 2;
    }
    if (options.windowed && (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0'))
    {
        std::printf("api_fuzz: no display for the windowed pass\n");
        return 77;
    }
    // One window at a time: a player whose window loses the focus to another pauses.
    if (options.windowed)
        options.jobs = 1;
    if (options.work.empty())
        options.work = options.bin.parent_path() / "api-fuzz";
    fs::create_directories(options.work);
    const double begin = Now();
    std::string planLine;
    const long long calls = PlanSize(options, planLine);
    if (calls <= 0)
        return 1;
    std::printf("api_fuzz: %s (calls, members, classes, left out); %s\n", planLine.c_str(),
                options.slice.empty() ? "every row"
                                      : ("one row a member" + (options.share.empty() ? "" : " of one in " + options.share) +
                                         ", seed " + options.slice)
                                            .c_str());
    std::fflush(stdout);

    std::vector<std::pair<long long, long long>> ranges;
    if (options.first >= 0)
        ranges.push_back({options.first, std::min(calls, options.end)});
    else
    {
        const long long chunks = options.chunks > 0 ? options.chunks : options.jobs;
        for (long long i = 0; i < chunks; ++i)
            ranges.push_back({calls * i / chunks, calls * (i + 1) / chunks});
    }
    std::vector<Tally> tallies(ranges.size());
    std::mutex taken;
    size_t next = 0;
    auto work = [&] {
        for (;;)
        {
            size_t i;
            {
                std::lock_guard<std::mutex> lock(taken);
                if (next >= ranges.size())
                    return;
                i = next++;
            }
            RunRange(options, "chunk" + std::to_string(i), ranges[i].first, ranges[i].second, tallies[i]);
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < options.jobs; ++j)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();

    Tally all;
    for (const Tally& t : tallies)
    {
        all.calls += t.calls;
        all.exceptions += t.exceptions;
        all.skipped += t.skipped;
        all.players += t.players;
        for (const auto& [type, count] : t.exceptionTypes)
            all.exceptionTypes[type] += count;
        all.faults.insert(all.faults.end(), t.faults.begin(), t.faults.end());
    }
    std::sort(all.faults.begin(), all.faults.end(), [](const Fault& a, const Fault& b) { return a.call < b.call; });
    int failures = 0;
    std::map<std::string, int> byKind;
    for (const Fault& fault : all.faults)
    {
        const char* reason = nullptr;
        bool known = Known(fault, reason);
        const bool reported = !known && fault.kind == "state" && !options.stateFails;
        if (reported)
        {
            known = true;
            reason = "--state report";
        }
        failures += known ? 0 : 1;
        ++byKind[fault.kind];
        std::printf("%s %s at call %lld %s: %s%s%s\n", reported ? "REPORTED" : known ? "KNOWN" : "FAIL", fault.kind.c_str(), fault.call,
                    fault.description.c_str(), fault.what.c_str(), known ? " -- " : "", known ? reason : "");
        if (!known && !fault.logTail.empty())
            std::printf("--- player log (end)\n%s\n---\n", fault.logTail.c_str());
    }
    std::printf("api_fuzz: %lld calls in %.0f s by %lld players: %lld managed exceptions, %lld without an object to call "
                "on; %d crashes, %d hangs, %d over %lld MB, %d disturbed neighbours, %d states left wrong, "
                "%d sanitizer reports\n",
                all.calls, Now() - begin, all.players, all.exceptions, all.skipped, byKind["crash"], byKind["hang"],
                byKind["memory"], options.memoryKB >> 10, byKind["corrupt"], byKind["state"], byKind["sanitizer"]);
    for (const auto& [type, count] : all.exceptionTypes)
        std::printf("  %8lld %s\n", count, type.c_str());
    return failures == 0 ? 0 : 1;
}
