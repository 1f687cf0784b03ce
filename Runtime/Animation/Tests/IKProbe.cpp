/*
 * Hands the engine's IK message to a callback that a test sets. A global test environment starts
 * the scene before the first test, with ReceiveIK registered as the probe's handler. A message
 * then goes from the probe to the Animator on the same game object and on to the callback. That
 * callback is one static shared by the whole program, so LoopingWalkFixture clears it in its
 * tear-down.
 */
#include "Runtime/Animation/Tests/IKProbe.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>
#include <cassert>

IKProbe::IKProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
IKProbe::~IKProbe() {}

// The bit a script implementing OnAnimatorIK sets.
int IKProbe::CalculateSupportedMessages()
{
    return 0x80;
}

template<class TransferFunction>
void IKProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(IKProbe)
IMPLEMENT_OBJECT_SERIALIZE(IKProbe)

std::function<void(Animator&, int)>& IKProbeCallback()
{
    static std::function<void(Animator&, int)> callback;
    return callback;
}

IKProbe& AddIKProbe(Tovix::GameObject& go)
{
    IKProbe* probe = static_cast<IKProbe*>(AddComponent(go, ClassID(IKProbe)));
    assert(probe != nullptr);
    go.SetSupportedMessagesDirty();
    return *probe;
}

namespace
{
void ReceiveIK(void* receiver, int, MessageData& data)
{
    IKProbe& probe = *static_cast<IKProbe*>(receiver);
    Animator* animator = probe.GetGameObject().QueryComponent<Animator>();
    // Calling an empty std::function throws, so a probe does nothing while no callback is set.
    if (animator != nullptr && IKProbeCallback())
        IKProbeCallback()(*animator, data.GetData<int>());
}

class ProbeEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartSceneWithIKProbe(); }
};

// Added during static initialisation, before the tests run; gtest takes ownership of the object.
testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ProbeEnvironment);
} // namespace

void StartSceneWithIKProbe()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    RegisterClass_IKProbe();
    // The hook is set before the scene starts, and the scene starts only once in a program.
    SceneTestExtraHandlers() = [] {
        Tovix::GameObject::RegisterMessageHandler(ClassID(IKProbe), kAnimatorIK, &ReceiveIK, kIntParameter);
    };
    StartSceneForTests();
}

void LoopingWalkFixture::SetUp()
{
    HumanoidFixture::SetUp();
    MuscleClipFixture::Options options;
    options.settings.m_LoopTime = true;
    walk = &AnimatorTest::NewHumanoidClip("Walk", MuscleClipFixture::kWalk, options);
}

void LoopingWalkFixture::TearDown()
{
    // Test lambdas capture locals by reference, so a callback left here would refer to variables
    // that are gone.
    IKProbeCallback() = nullptr;
    HumanoidFixture::TearDown();
}
