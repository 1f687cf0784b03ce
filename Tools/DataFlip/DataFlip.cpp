// Test tooling: flips one bit at a time in a game's data folder, or (the
// field stage) writes one hostile value into one stored field at a time,
// and plays each result in the real player, in batch mode, through a level
// load. A run passes when the player keeps running (it is then asked to
// quit and must end cleanly) or quits by itself with an exit status; it
// fails on a signal, a sanitizer report, a hang past its bound, or a peak
// resident size above the memory bound. Failing cases are kept for replay.
//
//   data_flip --bin build/bin [--flips N] [--seconds S] [--seed N] [--jobs J]
//             [--play-seconds P] [--memory-mb M] [--work DIR] [--keep DIR]
//             [--fields N|all|distinct] [--field-filter TEXT] [--list-fields 1] [--data DIR]
//             [--state fail|report] [--replay-field FILE:OFFSET:HEX]
//
// The field stage (`--fields`) walks every stored object of the data folder
// through its stored type tree (Tools/DataFlip/StoredFields.h) and, for one
// field at a time, writes NaN, an infinity or ±3e38 into a float, 0, -1,
// the count + 1 or 2^31 - 1 into a count or an index, another class's or a
// missing object into a reference, or swaps the first two records of an
// array. `--data` names a data folder whose game carries the API fuzzer
// (build/api-fuzz-game/Data): it then reads the whole scene back
// (-api-fuzz-watch), and a case also fails when a getter reads a NaN or an
// infinity that the unchanged game's does not. `--fields N` plays N cases
// chosen by the seed, `--fields all` every case (within `--seconds`),
// `--fields distinct` one case per field path and kind of change (the first
// in file order: array indices and stored counts do not make a new case).
//
// `--bin` holds "player", its "Data" folder and "Contents". Every file of the
// data folder is a target, weighted by its size, except the script
// assemblies and their symbols (code, which the player runs as it runs its
// own executable). `--flips 0` runs until `--seconds` have passed.
// `--replay FILE:OFFSET:BIT` plays that single flip.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/SpawnEndingWithParent.h"
#include "Tests/Support/Instrumented.h"
#include "Tests/Support/SanitizerReports.h"
#include "Tools/DataFlip/StoredFields.h"

extern char** environ;

namespace fs = std::filesystem;

namespace
{
struct Options
{
    fs::path bin;
    fs::path work;
    fs::path keep;
    int flips = 100;
    double seconds = 0; // 0: no time budget
    unsigned seed = 157;
    int jobs = 2;
    // The player comes from the same build as the tool: instrumented alike.
    double playSeconds = 6.0 * kInstrumentedSlowdown;  // the longest a run plays before it is asked to quit
    double quitSeconds = 15.0 * kInstrumentedSlowdown; // the longest a run may take to quit once asked
    long long memoryBytes = 1LL << 30;
    std::string replay;
    std::string replayField;
    long long fields = 0; // field cases; -1: every one; -2: one per field path and change
    std::vector<std::string> fieldFilter; // only fields whose name holds one of these (comma-separated; ^ anchors at the start)
    bool listFields = false; // print the field changes and stop
    fs::path data;        // empty: bin/Data
    bool watch = false;   // the game carries the API fuzzer: read the scene back
    bool stateFails = true;
};

// The getters that read a NaN or an infinity in the unchanged game.
std::set<std::string> gUnchangedStates;

struct Target
{
    fs::path relative; // inside the data folder
    std::uintmax_t size = 0;
};

// One bit flipped, or (bytes given) bytes written at the offset.
struct Flip
{
    fs::path relative;
    std::uintmax_t offset = 0;
    int bit = 0;
    std::vector<std::uint8_t> bytes;
    std::string what; // the field and its new value
};

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char two[3];
    for (std::uint8_t b : bytes)
    {
        std::snprintf(two, sizeof(two), "%02X", b);
        text += two;
    }
    return text;
}

std::string Describe(const Flip& flip)
{
    char text[64];
    if (!flip.bytes.empty())
    {
        std::snprintf(text, sizeof(text), ":0x%jX:", flip.offset);
        return flip.relative.string() + text + Hex(flip.bytes) + " (" + flip.what + ")";
    }
    std::snprintf(text, sizeof(text), ":0x%jX:%d", flip.offset, flip.bit);
    return flip.relative.string() + text;
}

bool IsCode(const fs::path& relative)
{
    const std::string extension = relative.extension().string();
    return extension == ".dll" || extension == ".mdb" || extension == ".pdb";
}

std::vector<Target> ListTargets(const fs::path& data)
{
    std::vector<Target> targets;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file() && entry.file_size() > 0)
        {
            const fs::path relative = fs::relative(entry.path(), data);
            if (!IsCode(relative))
                targets.push_back({relative, entry.file_size()});
        }
    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.relative < b.relative; });
    return targets;
}

Flip PickFlip(const std::vector<Target>& targets, std::mt19937_64& random)
{
    std::uintmax_t total = 0;
    for (const Target& target : targets)
        total += target.size;
    std::uintmax_t at = random() % total;
    for (const Target& target : targets)
    {
        if (at < target.size)
            return {target.relative, at, int(random() % 8), {}, {}};
        at -= target.size;
    }
    return {targets.back().relative, 0, 0, {}, {}};
}

// A hard link where the file system allows one, else a copy.
void LinkOrCopy(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error)
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The application folder of one case: the player, its contents, and the
// data folder with the one flipped file.
bool MakeApplication(const Options& options, const Flip& flip, const fs::path& app)
{
    fs::remove_all(app);
    fs::create_directories(app);
    const fs::path data = options.data;
    LinkOrCopy(options.bin / "player", app / "player");
    fs::create_directory_symlink(fs::absolute(options.bin / "Contents"), app / "Contents");
    fs::create_directories(app / "Data");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
    {
        const fs::path relative = fs::relative(entry.path(), data);
        const fs::path target = app / "Data" / relative;
        if (entry.is_directory())
            fs::create_directories(target);
        else if (relative == flip.relative)
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (flip.offset >= bytes.size() || flip.bytes.size() > bytes.size() - flip.offset)
                return false;
            if (flip.bytes.empty())
                bytes[flip.offset] = char(bytes[flip.offset] ^ (1 << flip.bit));
            else
                std::copy(flip.bytes.begin(), flip.bytes.end(), bytes.begin() + std::ptrdiff_t(flip.offset));
            std::ofstream out(target, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            if (!out)
                return false;
        }
        else
            LinkOrCopy(entry.path(), target);
    }
    return true;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long long PeakResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run
{
    Flip flip;
    fs::path app;
    pid_t pid = -1;
    double started = 0;
    double quitAsked = 0;
    double loaded = 0; // when the game level was seen loaded
    long long peak = 0;
    bool done = false;
    std::string verdict; // empty: passed
    bool unchanged = false; // the game as written, whose states are no fault
};

bool Start(const Options& options, Run& run)
{
    if (!MakeApplication(options, run.flip, run.app))
    {
        run.done = true;
        run.verdict = "could not write the flipped data folder";
        return false;
    }
    for (const char* folder : {"config", "state", "cache", "data"})
        fs::create_directories(run.app / folder);
    const std::string program = (run.app / "player").string();
    const std::string log = (run.app / "player.log").string();
    std::vector<std::string> args = {program, "-batchmode", "-play", "-logfile", log};
    if (options.watch)
        args.insert(args.end(), {"-api-fuzz-log", (run.app / "watch.log").string(), "-api-fuzz-watch", "1"});
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "XDG_", 4) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.push_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + (run.app / "config").string());
    env.push_back("XDG_STATE_HOME=" + (run.app / "state").string());
    env.push_back("XDG_CACHE_HOME=" + (run.app / "cache").string());
    env.push_back("XDG_DATA_HOME=" + (run.app / "data").string());
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = (run.app / "output.txt").string();
    run.pid = SpawnEndingWithParent(program.c_str(), argv.data(), envp.data(), output.c_str());
    run.started = Now();
    if (run.pid < 0)
    {
        run.done = true;
        run.verdict = "could not start the player";
        return false;
    }
    return true;
}

void Finish(Run& run, int status)
{
    run.done = true;
    const std::string output = ReadFile(run.app / "output.txt");
    const std::string log = ReadFile(run.app / "player.log");
    // The player's log takes its standard error once it opens.
    const std::string report = SanitizerReportIn(output + log);
    if (!report.empty())
        run.verdict = "a sanitizer report: " + report;
    // The player's own handlers report a crash before the process ends.
    else if (log.find("Receiving unhandled NULL exception") != std::string::npos ||
             log.find("Native Crash Reporting") != std::string::npos ||
             output.find("Native Crash Reporting") != std::string::npos)
        run.verdict = "a crash the player reported";
    else if (WIFSIGNALED(status))
        run.verdict = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else if (run.quitAsked > 0 && WEXITSTATUS(status) != 0)
        run.verdict = "quit with status " + std::to_string(WEXITSTATUS(status)) + " when asked to quit";
}

// The scene watch's "state 0 NAME reads VALUE" lines.
std::vector<std::pair<std::string, std::string>> WatchedStates(const Run& run)
{
    std::vector<std::pair<std::string, std::string>> states;
    std::istringstream in(ReadFile(run.app / "watch.log"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("state 0 ", 0) == 0)
        {
            const std::string rest = line.substr(8);
            states.push_back({rest.substr(0, rest.find(' ')), rest});
        }
    return states;
}

// A state the unchanged game does not have: the change reached a getter
// unrefused and unrepaired.
void JudgeStates(const Options& options, Run& run)
{
    if (!options.watch || !run.verdict.empty() || run.unchanged)
        return;
    for (const auto& [name, line] : WatchedStates(run))
        if (gUnchangedStates.count(name) == 0)
        {
            run.verdict = (options.stateFails ? "state not finite: " : "REPORTED state not finite: ") + line;
            return;
        }
}

// Advances one run; true once it is over.
bool Poll(const Options& options, Run& run)
{
    if (run.done)
        return true;
    run.peak = std::max(run.peak, PeakResidentBytes(run.pid));
    int status = 0;
    if (waitpid(run.pid, &status, WNOHANG) == run.pid)
    {
        Finish(run, status);
        JudgeStates(options, run);
        if (run.verdict.empty() && run.peak > options.memoryBytes)
            run.verdict = "peak resident size " + std::to_string(run.peak >> 20) + " MB";
        return true;
    }
    const double now = Now();
    if (run.peak > options.memoryBytes && run.quitAsked == 0)
    {
        kill(run.pid, SIGKILL);
        waitpid(run.pid, &status, 0);
        run.done = true;
        run.verdict = "peak resident size " + std::to_string(run.peak >> 20) + " MB";
        return true;
    }
    if (run.quitAsked == 0)
    {
        if (run.loaded == 0 && ReadFile(run.app / "player.log").find("Level loaded 1 ") != std::string::npos)
            run.loaded = now;
        // A second of the game level is enough; without one, the play time.
        if ((run.loaded > 0 && now - run.loaded > 1.0) || now - run.started > options.playSeconds)
        {
            kill(run.pid, SIGTERM);
            run.quitAsked = now;
        }
        return false;
    }
    if (now - run.quitAsked > options.quitSeconds)
    {
        const std::string where = "gdb -batch -p " + std::to_string(run.pid) + " -ex 'thread apply all bt' >>" +
                                  (run.app / "output.txt").string() + " 2>/dev/null";
        if (std::system(where.c_str()) != 0)
            std::fprintf(stderr, "(no backtrace of the hung player)\n");
        kill(run.pid, SIGKILL);
        waitpid(run.pid, &status, 0);
        run.done = true;
        run.verdict = "did not quit within " + std::to_string(int(options.quitSeconds)) + " s of being asked";
        return true;
    }
    return false;
}

void Report(const Options& options, Run& run, int& failures)
{
    if (run.verdict.rfind("REPORTED ", 0) == 0)
    {
        std::printf("REPORTED %s: %s\n", Describe(run.flip).c_str(), run.verdict.c_str() + 9);
        fs::remove_all(run.app);
        return;
    }
    if (run.verdict.empty())
    {
        fs::remove_all(run.app);
        return;
    }
    ++failures;
    std::printf("FAIL %s: %s\n", Describe(run.flip).c_str(), run.verdict.c_str());
    const std::string log = ReadFile(run.app / "player.log");
    const std::string output = ReadFile(run.app / "output.txt");
    const size_t tail = 3000;
    std::printf("--- player log (end)\n%s\n--- output (end)\n%s\n---\n",
                log.substr(log.size() > tail ? log.size() - tail : 0).c_str(),
                output.substr(output.size() > tail ? output.size() - tail : 0).c_str());
    if (!options.keep.empty())
    {
        const fs::path kept = options.keep / (run.app.filename().string());
        fs::remove_all(kept);
        fs::create_directories(kept);
        if (!run.flip.relative.empty())
            fs::copy(run.app / "Data" / run.flip.relative, kept / run.flip.relative.filename());
        for (const char* file : {"player.log", "output.txt", "watch.log"})
            if (fs::exists(run.app / file))
                fs::copy(run.app / file, kept / file);
        std::ofstream(kept / "flip.txt") << Describe(run.flip) << "\n" << run.verdict << "\n";
        std::printf("kept in %s\n", kept.c_str());
    }
    fs::remove_all(run.app);
}

bool ParseReplay(const std::string& text, Flip& flip)
{
    const size_t bit = text.rfind(':');
    const size_t offset = bit == std::string::npos ? bit : text.rfind(':', bit - 1);
    if (offset == std::string::npos)
        return false;
    flip.relative = text.substr(0, offset);
    flip.offset = std::strtoull(text.c_str() + offset + 1, nullptr, 0);
    flip.bit = std::atoi(text.c_str() + bit + 1);
    return flip.bit >= 0 && flip.bit < 8;
}

// FILE:OFFSET:HEX, the bytes written at the offset.
bool ParseReplayField(const std::string& text, Flip& flip)
{
    const size_t hex = text.rfind(':');
    const size_t offset = hex == std::string::npos ? hex : text.rfind(':', hex - 1);
    if (offset == std::string::npos || (text.size() - hex - 1) % 2 != 0 || hex + 1 == text.size())
        return false;
    flip.relative = text.substr(0, offset);
    flip.offset = std::strtoull(text.c_str() + offset + 1, nullptr, 0);
    for (size_t i = hex + 1; i + 1 < text.size(); i += 2)
        flip.bytes.push_back(std::uint8_t(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
    flip.what = "replayed";
    return true;
}

// A field change with its array indices and stored counts left out, so
// that one field of every element (or of every object of a class) is one case.
std::string DistinctKey(const std::string& what)
{
    std::string key;
    for (size_t i = 0; i < what.size(); ++i)
    {
        if (std::isdigit(static_cast<unsigned char>(what[i])) && (i == 0 || !std::isalnum(static_cast<unsigned char>(what[i - 1]))))
        {
            while (i + 1 < what.size() && std::isdigit(static_cast<unsigned char>(what[i + 1])))
                ++i;
            key += '#';
            continue;
        }
        key += what[i];
    }
    return key;
}

// Every field change of every stored file, in file and field order.
std::vector<Flip> FieldCases(const Options& options)
{
    std::vector<Flip> cases;
    std::set<std::string> seen;
    int walked = 0, skipped = 0;
    size_t fields = 0;
    for (const Target& target : ListTargets(options.data))
    {
        const fs::path path = options.data / target.relative;
        StoredFile file;
        std::string error;
        if (target.relative.parent_path() != "" || !ListStoredFields(path.string(), file, error))
            continue;
        walked += file.objectsWalked;
        skipped += file.objectsSkipped;
        const std::string bytes = ReadFile(path);
        for (const StoredField& field : file.fields)
        {
            // The fuzzer's own planted fault fails on purpose: only the test of
            // the oracle, which names it, changes it.
            const bool planted = field.name.find("plantedSetting") != std::string::npos;
            if (planted && std::none_of(options.fieldFilter.begin(), options.fieldFilter.end(),
                                        [](const std::string& part) { return part.find("plantedSetting") != std::string::npos; }))
                continue;
            if (!options.fieldFilter.empty() &&
                std::none_of(options.fieldFilter.begin(), options.fieldFilter.end(),
                             [&](const std::string& part) {
                                 return part[0] == '^' ? field.name.compare(0, part.size() - 1, part, 1) == 0
                                                       : field.name.find(part) != std::string::npos;
                             }))
                continue;
            ++fields;
            const size_t length = size_t(field.size) * (field.kind == StoredFieldKind::Records ? 2 : 1);
            if (field.offset + length > bytes.size())
                continue;
            const std::vector<std::uint8_t> original(bytes.begin() + std::ptrdiff_t(field.offset),
                                                     bytes.begin() + std::ptrdiff_t(field.offset + length));
            for (FieldChange& change : ChangesFor(field, file, original))
            {
                Flip flip;
                flip.relative = target.relative;
                flip.offset = field.offset;
                flip.bytes = std::move(change.bytes);
                flip.what = field.name + " = " + change.what;
                if (options.fields == -2 && !seen.insert(DistinctKey(flip.what)).second)
                    continue;
                cases.push_back(std::move(flip));
            }
        }
    }
    std::printf("data_flip: %d stored objects walked, %d without a usable stored tree; %zu fields, %zu changes\n", walked,
                skipped, fields, cases.size());
    return cases;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr)
            return false;
        ++i;
        if (arg == "--bin")
            options.bin = value;
        else if (arg == "--work")
            options.work = value;
        else if (arg == "--keep")
            options.keep = value;
        else if (arg == "--flips")
            options.flips = std::atoi(value);
        else if (arg == "--seconds")
            options.seconds = std::atof(value);
        else if (arg == "--seed")
            options.seed = unsigned(std::strtoul(value, nullptr, 0));
        else if (arg == "--jobs")
            options.jobs = std::max(1, std::atoi(value));
        else if (arg == "--play-seconds")
            options.playSeconds = std::atof(value);
        else if (arg == "--memory-mb")
            options.memoryBytes = std::atoll(value) << 20;
        else if (arg == "--replay")
            options.replay = value;
        else if (arg == "--replay-field")
            options.replayField = value;
        else if (arg == "--fields")
            options.fields = std::string(value) == "all" ? -1 : std::string(value) == "distinct" ? -2 : std::atoll(value);
        else if (arg == "--field-filter")
        {
            std::stringstream parts(value);
            for (std::string part; std::getline(parts, part, ',');)
                if (!part.empty())
                    options.fieldFilter.push_back(part);
        }
        else if (arg == "--list-fields")
            options.listFields = std::string(value) == "1";
        else if (arg == "--data")
            options.data = value;
        else if (arg == "--state")
        {
            if (std::string(value) != "fail" && std::string(value) != "report")
                return false;
            options.stateFails = std::string(value) == "fail";
        }
        else
            return false;
    }
    return !options.bin.empty() && (options.flips > 0 || options.seconds > 0 || options.fields != 0 ||
                                    !options.replay.empty() || !options.replayField.empty());
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: data_flip --bin <folder> [--flips N] [--seconds S] [--seed N] [--jobs J] "
                             "[--play-seconds P] [--memory-mb M] [--work DIR] [--keep DIR] [--replay FILE:OFFSET:BIT] "
                             "[--fields N|all|distinct] [--field-filter TEXT] [--list-fields 1] [--data DIR] [--state fail|report] "
                             "[--replay-field FILE:OFFSET:HEX]\n");
        return 2;
    }
    if (options.work.empty())
        options.work = options.bin.parent_path() / "data-flip";
    fs::create_directories(options.work);
    options.watch = !options.data.empty();
    if (options.data.empty())
        options.data = options.bin / "Data";
    const std::vector<Target> targets = ListTargets(options.data);
    if (targets.empty())
    {
        std::fprintf(stderr, "no data files in %s\n", (options.bin / "Data").c_str());
        return 2;
    }
    std::mt19937_64 random(options.seed);
    std::printf("data_flip: seed %u, %zu files, %d jobs\n", options.seed, targets.size(), options.jobs);
    std::vector<Flip> queued;
    const bool fieldStage = options.fields != 0 || !options.replayField.empty();
    if (!options.replayField.empty())
    {
        queued.resize(1);
        if (!ParseReplayField(options.replayField, queued[0]))
        {
            std::fprintf(stderr, "--replay-field wants FILE:OFFSET:HEX\n");
            return 2;
        }
    }
    else if (options.fields != 0)
    {
        queued = FieldCases(options);
        if (options.listFields)
        {
            for (const Flip& flip : queued)
                std::printf("%s\n", Describe(flip).c_str());
            return 0;
        }
        std::shuffle(queued.begin(), queued.end(), random);
        if (options.fields > 0 && size_t(options.fields) < queued.size())
            queued.resize(size_t(options.fields));
        if (queued.empty())
        {
            std::fprintf(stderr, "no stored field to change in %s\n", options.data.c_str());
            return 2;
        }
    }
    std::reverse(queued.begin(), queued.end()); // taken from the back
    std::fflush(stdout);
    if (options.watch)
    {
        // The unchanged game first: what its scene reads is no fault of a change.
        Run control;
        control.app = options.work / "unchanged";
        control.unchanged = true;
        if (Start(options, control))
            while (!Poll(options, control))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<std::pair<std::string, std::string>> states = WatchedStates(control);
        if (!control.verdict.empty() || ReadFile(control.app / "watch.log").find("watching") == std::string::npos)
        {
            std::printf("data_flip: the unchanged game did not play with its scene watched (%s)\n", control.verdict.c_str());
            return 1;
        }
        for (const auto& [name, line] : states)
        {
            gUnchangedStates.insert(name);
            std::printf("data_flip: the unchanged game already reads %s\n", line.c_str());
        }
        fs::remove_all(control.app);
    }

    const double begin = Now();
    int started = 0, failures = 0;
    std::vector<Run> running;
    auto more = [&] {
        if (!options.replay.empty())
            return started == 0;
        if (fieldStage)
            return !queued.empty() && (options.seconds <= 0 || Now() - begin < options.seconds);
        if (options.flips > 0 && started >= options.flips)
            return false;
        return options.seconds <= 0 || Now() - begin < options.seconds;
    };
    while (more() || !running.empty())
    {
        while (more() && int(running.size()) < options.jobs)
        {
            Run run;
            if (!options.replay.empty())
            {
                if (!ParseReplay(options.replay, run.flip))
                {
                    std::fprintf(stderr, "--replay wants FILE:OFFSET:BIT\n");
                    return 2;
                }
            }
            else if (fieldStage)
            {
                run.flip = std::move(queued.back());
                queued.pop_back();
            }
            else
                run.flip = PickFlip(targets, random);
            run.app = options.work / ("case" + std::to_string(started));
            ++started;
            Start(options, run);
            running.push_back(run);
        }
        for (size_t i = 0; i < running.size();)
        {
            if (Poll(options, running[i]))
            {
                Report(options, running[i], failures);
                running.erase(running.begin() + std::ptrdiff_t(i));
            }
            else
                ++i;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("data_flip: %d %s in %.0f s, %d failed\n", started, fieldStage ? "field changes" : "flips", Now() - begin,
                failures);
    return failures == 0 ? 0 : 1;
}
