#pragma once
// An awake audio manager on the loopback output with a playing world, a
// time manager at 0.1 s per frame, game objects made from code and clips of
// constant float frames, so rendered levels can be compared exactly.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <string>
#include <vector>

class AudioSceneTest : public AudioManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A game object at the position with a transform and the components.
    Tovix::GameObject& Object(const char* name, const Vector3f& position, std::initializer_list<int> classIDs);
    template<class T> T& Get(Tovix::GameObject& go) { return *static_cast<T*>(go.QueryComponentImplementation(T::GetClassIDStatic())); }
    // A 2D or 3D clip of `frames` mono float frames of `value` at 48 kHz.
    AudioClip& ConstantClip(int frames, float value, bool threeD);
    // Manager update, then `frames` rendered; the left channel.
    std::vector<float> Frame(unsigned frames);
    unsigned long long Clock() const { return manager->GetDSPClock(); }
};

float PeakOf(const std::vector<float>& samples, size_t from = 0);
