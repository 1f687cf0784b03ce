// The sample game's sound as the player makes it, rendered by sample_audio:
// the cube's tone at its pitch, at the level that the logarithmic rolloff
// gives for its distance from the camera, which listens.

#include "Tools/SampleGame/SampleSceneLayout.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace SampleScene;

const double kPi = 3.14159265358979;

// Returns the first channel of the whole file. If it cannot be opened, the result is empty and
// *rate is left as it was.
std::vector<float> ReadLeft(const std::string& path, int* rate)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    *rate = info.samplerate;
    std::vector<float> left(size_t(info.frames));
    // Samples are interleaved by frame: in stereo, left[3] is frames[6].
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = frames[i * size_t(info.channels)];
    return left;
}

// Correlates the samples with a cosine and a sine at one frequency. The result is not scaled by
// length, so compare only values from equally long input, of at least two samples.
double PowerAt(const std::vector<float>& x, double hz, int rate)
{
    double re = 0, im = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        // A Hann window, 0 at both ends and 1 in the middle, keeps a tone that does not fit a
        // whole number of periods from smearing over distant frequencies.
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(n) / double(x.size() - 1));
        re += w * x[n] * std::cos(2 * kPi * hz * double(n) / rate);
        im -= w * x[n] * std::sin(2 * kPi * hz * double(n) / rate);
    }
    return re * re + im * im;
}

TEST(SampleAudio, TheCubeHumsItsToneAtTheLevelOfItsDistance)
{
    // The process ID keeps test processes running side by side off each other's file.
    const std::string path = (std::filesystem::temp_directory_path() / ("sample-audio-" + std::to_string(getpid()) + ".wav")).string();
    std::string command = "timeout 120 ";
    command += SAMPLE_AUDIO;
    command += " -output " + path;
    command += " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Stays 0 if the file cannot be read, which the rate check then reports.
    int rate = 0;
    const std::vector<float> left = ReadLeft(path, &rate);
    std::filesystem::remove(path);
    ASSERT_EQ(rate, 48000);
    ASSERT_EQ(left.size(), 96000u) << "2 s";

    // The second second: the source has long started.
    const std::vector<float> tail(left.begin() + 48000, left.end());
    // Below any real power, so the first candidate is taken even for silence.
    double bestHz = 0, bestPower = -1;
    for (double hz = 400; hz <= 480; hz += 0.5)
    {
        const double power = PowerAt(tail, hz, rate);
        if (power > bestPower)
        {
            bestPower = power;
            bestHz = hz;
        }
    }
    EXPECT_NEAR(bestHz, kToneHz, 2.0);

    double sum = 0;
    for (float s : tail)
        sum += double(s) * double(s);
    // A sine's mean square is half its squared amplitude, hence the 2.
    const double amplitude = std::sqrt(2 * sum / double(tail.size()));
    const double dx = kCubeCentre.x - kCameraPosition.x, dy = kCubeCentre.y - kCameraPosition.y, dz = kCubeCentre.z - kCameraPosition.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The level falls as minimum distance over distance: four times as far gives a quarter, about
    // -12 dB.
    const double expected = kToneAmplitude * kToneMinDistance / distance;
    // Half a decibel allows roughly 6% in amplitude.
    EXPECT_NEAR(20 * std::log10(amplitude / expected), 0.0, 0.5) << "amplitude " << amplitude << ", expected " << expected;
}
} // namespace
