#pragma once
// A kit system on OpenAL's loopback device (48 kHz stereo float, limiter and
// HRTF off, no configuration file), and sounds made from float frames.

#include "External/FMOD/FMODKit.h"

#include <gtest/gtest.h>
#include <vector>

class LoopbackKit : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Raw float frames as a sample (or a stream with FMOD_CREATESTREAM).
    FMOD::Sound* MakeSound(const std::vector<float>& frames, int channels, FMOD_MODE extra = FMOD_CREATESAMPLE);
    std::vector<float> Render(unsigned frames);
    unsigned long long Clock();

    FMOD::System* system = nullptr;
    std::vector<std::vector<float>> keep; // the frames the sounds were made from
};

// Isolates OpenAL from the machine: no configuration, no log. Before any AL call.
void QuietOpenAL();
// Index of the first/last frame whose left sample is not 0, -1 when none.
int FirstNonZero(const std::vector<float>& stereo);
int LastNonZero(const std::vector<float>& stereo);
