#pragma once
// A component that answers OnAnimatorIK as a script would: registered under a
// class ID the engine leaves free, it claims the IK message in its game
// object's supported messages and hands each call to the test's callback.
// Test programs start the scene through StartSceneWithIKProbe.
#include <functional>
#include "Runtime/Animation/Tests/AnimatorSceneSupport.h"
#include "Runtime/GameCode/Behaviour.h"

class Animator;

enum
{
    CLASS_IKProbe = 7
};

class IKProbe : public Behaviour
{
    REGISTER_DERIVED_CLASS(IKProbe, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AddToManager() override {}
    void RemoveFromManager() override {}
    int CalculateSupportedMessages() override;
};

// Called with the Animator of the probe's game object and the layer.
std::function<void(Animator&, int)>& IKProbeCallback();
IKProbe& AddIKProbe(Tovix::GameObject& go);
// Registers the class and its handler, then starts the scene (once). The
// test programs that link this file do it before their first test.
void StartSceneWithIKProbe();

// Humanoids walking the clip fixture's walk, looping; the IK callback is
// cleared after each test.
class LoopingWalkFixture : public AnimatorTest::HumanoidFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    AnimationClip* walk = nullptr;
};
