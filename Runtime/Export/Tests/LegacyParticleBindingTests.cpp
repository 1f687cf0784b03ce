// The legacy particle emitter, animator and renderer driven by scripts
// (Managed/LegacyParticleBindingScripts.cs); the native side checks what the
// components hold and what was logged.
#include <gtest/gtest.h>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"

namespace
{
// Every test starts from one game object that carries an emitter, an animator and a renderer, and
// passes their managed wrappers to named probes that run script code. A probe answers with text or
// a number, which the test compares before it looks at the native component directly. Wrappers can
// outlive the components, so the tests for missing components take them first and call DestroyAll
// afterwards. The player managers surround all of this: they are made before the object and
// deleted after it.
class LegacyParticleBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Managers = new PlayerFrameManagers();
        m_Object = &CreateTestGameObject("Sparks");
        emitter = static_cast<EllipsoidParticleEmitter*>(AddComponent(*m_Object, ClassID(EllipsoidParticleEmitter)));
        animator = static_cast<ParticleAnimator*>(AddComponent(*m_Object, ClassID(ParticleAnimator)));
        renderer = static_cast<ParticleRenderer*>(AddComponent(*m_Object, ClassID(ParticleRenderer)));
        // A failed assertion here skips the test body but TearDown still runs; m_Object is already
        // set by then, so the object is cleaned up all the same.
        ASSERT_NE(emitter, nullptr);
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(renderer, nullptr);
    }

    void TearDown() override
    {
        // Null when the test has already called DestroyAll.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        delete m_Managers;
    }

    // Destroys the game object with its components now.
    void DestroyAll()
    {
        // Clearing m_Object keeps TearDown from destroying the object twice. The emitter, animator
        // and renderer pointers are not cleared and must not be used after this call.
        DestroyObjectHighLevel(m_Object);
        m_Object = nullptr;
    }

    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleAnimator* animator = nullptr;
    ParticleRenderer* renderer = nullptr;

private:
    PlayerFrameManagers* m_Managers = nullptr;
    Tovix::GameObject* m_Object = nullptr;
};
} // namespace

TEST_F(LegacyParticleBindings, EmitterSettersClampWhatTheComponentKeepsPositive)
{
    EXPECT_EQ(CallProbeText("EmitterSettersKeepTheirRanges", {WrapperOf(emitter)}), "");
    EXPECT_EQ(emitter->GetMinSize(), 0.0f);
    // The velocity scale keeps its sign: -2 is stored as given, whereas the minimum size is held
    // at 0.
    EXPECT_EQ(emitter->GetEmitterVelocityScale(), -2.0f);
    EXPECT_FALSE(emitter->IsEmitting());
}

TEST_F(LegacyParticleBindings, ParticleArraysConvertAnglesAndColours)
{
    EXPECT_EQ(CallProbeText("ParticlesConvertBetweenDegreesAndRadians", {WrapperOf(emitter)}), "");
    // The engine keeps radians and bytes.
    ASSERT_EQ(emitter->GetParticleCount(), 2);
    const Particle& first = emitter->GetParticles()[0];
    // 1.5707964 radians is 90 degrees, and a byte of 128 is about 0.5 of the full 255.
    EXPECT_NEAR(first.rotation, 1.5707964f, 1e-6f);
    EXPECT_EQ(first.color.r, 128);
    EXPECT_EQ(CallProbeText("NullParticlesClear", {WrapperOf(emitter)}), "");
    EXPECT_EQ(emitter->GetParticleCount(), 0);
}

TEST_F(LegacyParticleBindings, AssigningMoreThanTheCapLogsAndKeepsTheFirst)
{
    // Exactly the cap, one above it and far above it: all three end with 16250 particles, but only
    // the last two log, once per assignment. The collector is made anew in each pass, so its count
    // covers that assignment alone.
    for (int count : {16250, 16251, 20000})
    {
        SCOPED_TRACE(count);
        LogCollector log;
        EXPECT_EQ(CallProbeValue<int>("AssignParticles", {WrapperOf(emitter), &count}), 16250);
        if (count > 16250)
        {
            EXPECT_EQ(log.Count(), 1);
            EXPECT_NE(log.Text().find("You are assigning more than 16250 particles"), std::string::npos) << log.Text();
        }
        else
        {
            EXPECT_EQ(log.Count(), 0) << log.Text();
        }
    }
}

TEST_F(LegacyParticleBindings, EmitAddsParticlesUpToTheCap)
{
    EXPECT_EQ(CallProbeText("EmitCountsAndSingleParticles", {WrapperOf(emitter)}), "");
    EXPECT_EQ(CallProbeText("EmitStopsAtTheCap", {WrapperOf(emitter)}), "");
}

TEST_F(LegacyParticleBindings, SimulateRunsTheEmitterForTheGivenTime)
{
    // Equal minimum and maximum leave no random spread: 10 particles a second for 1 second gives
    // 10. The energy of 5 outlasts the simulated second, so none has died when they are counted.
    emitter->SetMinEmission(10.0f);
    emitter->SetMaxEmission(10.0f);
    emitter->SetMinEnergy(5.0f);
    emitter->SetMaxEnergy(5.0f);
    float second = 1.0f;
    EXPECT_EQ(CallProbeValue<int>("SimulateFor", {WrapperOf(emitter), &second}), 10);
}

TEST_F(LegacyParticleBindings, FiniteSettingsBeyondTheirBoundsAreRefused)
{
    EXPECT_EQ(CallProbeText("FiniteExtremesAreRefused", {WrapperOf(emitter), WrapperOf(animator)}), "");
    EXPECT_EQ(CallProbeText("RendererScalesBeyondTheirBound", {WrapperOf(renderer)}), "");
}

TEST_F(LegacyParticleBindings, AnimatorMembersAndTheFiveColourKeys)
{
    EXPECT_EQ(CallProbeText("AnimatorMembersRoundTrip", {WrapperOf(animator)}), "");
    EXPECT_EQ(CallProbeText("ColorAnimationHoldsFiveColours", {WrapperOf(animator)}), "");

    // A wrong array raises and leaves the keys as they were.
    const float red = CallProbeValue<float>("FirstColorKeyRed", {WrapperOf(animator)});
    int four = 4, none = -1;
    EXPECT_EQ(CallProbeText("SetColorAnimation", {WrapperOf(animator), &four}),
              "TovixEngine.TovixException:  Array needs to contain exactly 5 Colors for colorAnimation.");
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with the exception's name, whatever message follows.
    EXPECT_EQ(CallProbeText("SetColorAnimation", {WrapperOf(animator), &none}).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(CallProbeValue<float>("FirstColorKeyRed", {WrapperOf(animator)}), red);
}

TEST_F(LegacyParticleBindings, RendererMembersTilesAndFrames)
{
    EXPECT_EQ(CallProbeText("RendererMembersRoundTrip", {WrapperOf(renderer)}), "");
    // Read before the tile probe runs on the same renderer, so it shows what the round trip alone
    // left behind.
    EXPECT_EQ(renderer->GetRenderMode(), int(kParticleStretched));
    EXPECT_EQ(CallProbeText("TilesMakeFrames", {WrapperOf(renderer)}), "");
    // Here the renderer is alive, so the exception comes from the null array.
    // MissingComponentsRaiseNullReference passes false instead, and there it comes from the
    // missing renderer.
    bool asNull = true;
    EXPECT_EQ(CallProbeText("SetUvTiles", {WrapperOf(renderer), &asNull}).rfind("System.NullReferenceException", 0), 0u);
}

// Arrays are checked before the component: a wrong array on a destroyed
// animator still raises the array's exception.
TEST_F(LegacyParticleBindings, MissingComponentsRaiseNullReference)
{
    // The wrappers have to be fetched while the components exist, because the native pointers
    // dangle after DestroyAll.
    MonoObject* emitterWrapper = WrapperOf(emitter);
    MonoObject* animatorWrapper = WrapperOf(animator);
    MonoObject* rendererWrapper = WrapperOf(renderer);
    DestroyAll();

    EXPECT_EQ(CallProbeText("TouchEmitter", {emitterWrapper}).rfind("System.NullReferenceException", 0), 0u);
    // Four colours fail the length check before the animator is looked up. Five pass it, and only
    // then does the destroyed animator raise its own exception.
    int four = 4, five = 5;
    EXPECT_EQ(CallProbeText("SetColorAnimation", {animatorWrapper, &four}),
              "TovixEngine.TovixException:  Array needs to contain exactly 5 Colors for colorAnimation.");
    EXPECT_EQ(CallProbeText("SetColorAnimation", {animatorWrapper, &five}).rfind("System.NullReferenceException", 0), 0u);
    bool asNull = false;
    EXPECT_EQ(CallProbeText("SetUvTiles", {rendererWrapper, &asNull}).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(LegacyParticleBindings, CallsOffTheMainThreadAreRefused)
{
    LogCollector log;
    EXPECT_EQ(CallProbeText("ReadMinSizeFromAnotherThread", {WrapperOf(emitter)}).rfind(
                  "System.ArgumentException: get_minSize can only be called from the main thread.", 0),
              0u);
    // The refusal is reported twice over: raised as an exception to the calling thread and logged
    // once.
    EXPECT_EQ(log.Count(), 1);
}
