/*
 * Sets up a small scene for audio tests and renders it on demand. SetUp wakes the manager, puts a
 * time manager with a fixed step into the context and starts the playing world; TearDown takes
 * these back before the base class cleans up. Between them a test places objects, gives them
 * constant clips and calls Frame, which updates the manager before rendering, so that changes to
 * the scene reach the mixer first.
 */
#include "Runtime/Audio/Tests/AudioSceneSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kFloatSubtype = 0x0006; // libsndfile's 32-bit float
}

void AudioSceneTest::SetUp()
{
    AudioManagerTest::SetUp();
    MakeManager().AwakeFromLoad(kDidLoadFromDisk);
    TimeManager* time = Make<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetDeltaTimeHack(0.1f);
    SetIsWorldPlaying(true);
}

void AudioSceneTest::TearDown()
{
    SetIsWorldPlaying(false);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    AudioManagerTest::TearDown();
}

Tovix::GameObject& AudioSceneTest::Object(const char* name, const Vector3f& position, std::initializer_list<int> classIDs)
{
    Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    for (int classID : classIDs)
        EXPECT_NE(AddComponent(go, classID), nullptr) << classID;
    return go;
}

AudioClip& AudioSceneTest::ConstantClip(int frames, float value, bool threeD)
{
    // A float WAV carries the value unrounded, where a 16-bit one would store most levels slightly
    // off.
    AudioBytes wav = WriteSndfile(std::vector<float>(size_t(frames), value), 1, 48000, kFloatSubtype);
    AudioClip& clip = *Make<AudioClip>();
    EXPECT_TRUE(clip.SetAudioData(wav.data(), std::uint32_t(wav.size()), threeD, false, 0, false, FMOD_SOUND_TYPE_WAV,
                                  FMOD_SOUND_FORMAT_PCMFLOAT));
    return clip;
}

std::vector<float> AudioSceneTest::Frame(unsigned frames)
{
    manager->Update();
    std::vector<float> out(size_t(frames) * 2);
    EXPECT_EQ(manager->GetFMODSystem()->renderLoopback(out.data(), frames), FMOD_OK);
    std::vector<float> left(frames);
    // The output is interleaved stereo, so frame i has its left sample at 2 * i.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = out[2 * i];
    return left;
}

// The largest absolute sample from index `from` on; 0 when nothing lies there.
float PeakOf(const std::vector<float>& samples, size_t from)
{
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
