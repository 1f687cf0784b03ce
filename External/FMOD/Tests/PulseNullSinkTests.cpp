// A real device: a PulseAudio server of the test's own with a null sink
// ("Null Output"), started and stopped here, reached through OpenAL Soft's
// PulseAudio backend. A 1 kHz tone played on a kit channel comes back from
// the sink's monitor, read by PulseAudio's own recorder and by the kit's
// record driver over OpenAL capture. Skipped where the PulseAudio programs
// are missing. OpenAL reads its backend settings once per process, at its
// first use, and the program's other tests open it on the default backend
// first: each of these tests runs in a fresh copy of the program.

#include "External/FMOD/FMODKit.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const double kSinkPi = 3.14159265358979;
const int kSinkRate = 48000;

bool HasProgram(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

const char* const kFreshProcess = "TOVIX_PULSE_SINK_TEST";

bool InFreshProcess()
{
    return std::getenv(kFreshProcess) != nullptr;
}

// The current test alone, in a new copy of this program; its output is shown
// when it fails.
void RunInAFreshProcess()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kFreshProcess) + "=1 '" + self + "' '" + filter + "' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), child)) > 0;)
        output.append(buffer, n);
    const int status = pclose(child);
    const size_t skipped = output.find("Skipped\n");
    if (skipped != std::string::npos && output.find("[  PASSED  ] 0 tests") != std::string::npos)
    {
        const size_t reason = skipped + 8;
        GTEST_SKIP() << output.substr(reason, output.find('\n', reason) - reason);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

class PulseNullSink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!InFreshProcess())
            return;
        if (!HasProgram("pulseaudio") || !HasProgram("parec"))
        {
            GTEST_SKIP() << "pulseaudio or parec is not installed";
        }
        char folder[] = "/tmp/kit-pulse-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        std::filesystem::create_directories(m_Folder + "/pulse");
        const std::string socket = m_Folder + "/pulse/native";
        const std::string sink = "module-null-sink rate=" + std::to_string(kSinkRate);
        const std::string protocol = "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
        setenv("HOME", m_Folder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        setenv("ALSOFT_DRIVERS", "pulse", 1);
        const char* argv[] = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                              "--use-pid-file=no", "--log-target=stderr", "--log-level=0", "-L", sink.c_str(), "-L",
                              protocol.c_str(), nullptr};
        ASSERT_EQ(posix_spawnp(&m_Server, "pulseaudio", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(std::filesystem::exists(socket)) << "the server did not start";
    }
    void TearDown() override
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            int status = 0;
            waitpid(m_Server, &status, 0);
        }
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder);
    }
    pid_t m_Server = 0;
    std::string m_Folder;
};

double PowerAt(const std::vector<float>& x, double hz)
{
    double re = 0, im = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        re += x[n] * std::cos(2 * kSinkPi * hz * double(n) / kSinkRate);
        im -= x[n] * std::sin(2 * kSinkPi * hz * double(n) / kSinkRate);
    }
    return (re * re + im * im) / double(x.size() * x.size());
}

// The first of `count` drivers whose name holds `part`, or -1; every name
// quoted into `names`.
int FindDriver(int count, const std::function<void(int, char*, int)>& nameOf, const char* part, std::string& names)
{
    int found = -1;
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        nameOf(i, name, sizeof(name));
        names += std::string(" \"") + name + "\"";
        if (found < 0 && std::strstr(name, part) != nullptr)
            found = i;
    }
    return found;
}

// The kit on the sink, playing a looping 1 kHz tone of amplitude 0.5; null
// (with a failure) when the sink is not one of its drivers.
FMOD::System* PlayToneOnTheSink()
{
    FMOD::System* system = nullptr;
    EXPECT_EQ(FMOD_System_Create(&system), FMOD_OK);
    EXPECT_EQ(system->setOutput(FMOD_OUTPUTTYPE_OPENAL), FMOD_OK);
    int drivers = 0;
    EXPECT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
    std::string names;
    const int nullOutput = FindDriver(
        drivers, [system](int i, char* name, int size) { system->getDriverInfo(i, name, size); }, "Null Output", names);
    if (nullOutput < 0)
    {
        ADD_FAILURE() << "the sink is one of the kit's drivers; they are:" << names;
        system->release();
        return nullptr;
    }
    EXPECT_EQ(system->setDriver(nullOutput), FMOD_OK);
    EXPECT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);

    std::vector<float> tone(kSinkRate);
    for (int i = 0; i < kSinkRate; ++i)
        tone[size_t(i)] = float(0.5 * std::sin(2 * kSinkPi * 1000.0 * i / kSinkRate));
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(tone.size() * sizeof(float));
    info.numchannels = 1;
    info.defaultfrequency = kSinkRate;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(tone.data()),
                                  FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_2D | FMOD_LOOP_NORMAL | FMOD_CREATESAMPLE, &info, &sound),
              FMOD_OK);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    return system;
}

// The tone stands 30 dB over its neighbours, at its level. On a loaded
// machine the server may drop stretches of the stream, so the level is that
// of the loudest 100 ms (a whole number of the tone's periods).
void ExpectTheTone(const std::vector<float>& heard)
{
    const double at = PowerAt(heard, 1000), below = PowerAt(heard, 700), above = PowerAt(heard, 1400);
    EXPECT_GT(10 * std::log10(at / (below + 1e-20)), 30.0);
    EXPECT_GT(10 * std::log10(at / (above + 1e-20)), 30.0);
    const size_t window = size_t(kSinkRate) / 10;
    double loudest = 0;
    for (size_t start = 0; start + window <= heard.size(); start += window)
        loudest = std::max(loudest, PowerAt(std::vector<float>(heard.begin() + long(start), heard.begin() + long(start + window)), 1000));
    EXPECT_GT(loudest, 0.01) << "the tone is at its level (amplitude about 0.5; whole recording " << at << ")";
}

TEST_F(PulseNullSink, AToneReachesTheNullOutputAndComesBackFromItsMonitor)
{
    if (!InFreshProcess())
        return RunInAFreshProcess();
    FMOD::System* system = PlayToneOnTheSink();
    ASSERT_NE(system, nullptr);

    // Half a second from the monitor, once the stream has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string command = "timeout 10 parec -d null.monitor --raw --format=float32le --rate=" + std::to_string(kSinkRate) +
                                " --channels=1 --latency-msec=20 2>/dev/null";
    FILE* capture = popen(command.c_str(), "r");
    ASSERT_NE(capture, nullptr);
    std::vector<float> heard(size_t(kSinkRate) / 2);
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (got < heard.size() && std::chrono::steady_clock::now() < deadline)
    {
        const size_t n = fread(heard.data() + got, sizeof(float), heard.size() - got, capture);
        if (n == 0)
            break;
        got += n;
        system->update();
    }
    pclose(capture);
    system->release();
    ASSERT_EQ(got, heard.size()) << "the monitor gave too little";

    // Drop the first 50 ms (the capture's start), then compare bins.
    ExpectTheTone(std::vector<float>(heard.begin() + kSinkRate / 20, heard.end()));
}

// The monitor is a capture device like a microphone: the kit records it, at
// the wall clock's rate, into a PCM16 sample.
TEST_F(PulseNullSink, TheSinksMonitorRecordsThroughTheKitsRecordDriver)
{
    if (!InFreshProcess())
        return RunInAFreshProcess();
    FMOD::System* system = PlayToneOnTheSink();
    ASSERT_NE(system, nullptr);
    int drivers = 0;
    ASSERT_EQ(system->getRecordNumDrivers(&drivers), FMOD_OK);
    std::string names;
    const int monitor = FindDriver(
        drivers, [system](int i, char* name, int size) { system->getRecordDriverInfo(i, name, size); },
        "Monitor of Null Output", names);
    ASSERT_GE(monitor, 0) << "the monitor is one of the record drivers; they are:" << names;

    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    info.defaultfrequency = kSinkRate;
    info.length = unsigned(kSinkRate) * 2;
    FMOD::Sound* recorded = nullptr;
    ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_2D, &info, &recorded), FMOD_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(system->recordStart(monitor, recorded, false), FMOD_OK);
    const auto start = std::chrono::steady_clock::now();
    unsigned position = 0;
    while (position < unsigned(kSinkRate) * 3 / 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(8))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        system->update();
        ASSERT_EQ(system->getRecordPosition(monitor, &position), FMOD_OK);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(system->recordStop(monitor), FMOD_OK);
    ASSERT_GE(position, unsigned(kSinkRate) * 3 / 4) << "the recording did not advance";
    // Written as the device delivers: not faster than the wall clock.
    EXPECT_LE(double(position), seconds * kSinkRate + kSinkRate / 10);

    void* data = nullptr;
    void* wrapped = nullptr;
    unsigned bytes = 0, wrappedBytes = 0;
    ASSERT_EQ(recorded->lock(0, position * 2, &data, &wrapped, &bytes, &wrappedBytes), FMOD_OK);
    const int16_t* samples = static_cast<const int16_t*>(data);
    // From 100 ms on (the capture's start), to floats.
    std::vector<float> heard;
    for (unsigned i = kSinkRate / 10; i < bytes / 2; ++i)
        heard.push_back(float(samples[i]) / 32768.0f);
    recorded->unlock(data, wrapped, bytes, wrappedBytes);
    recorded->release();
    system->release();
    ExpectTheTone(heard);
}
} // namespace
