// The animation binding of script components: only "m_Enabled" binds, and a
// curve value switches the component through its normal enable path.

#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/DazuRavodorudAnimationBinding.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"

// Fetches the binding for script components, checks which curve descriptions it accepts, then
// drives a live component with curve values. The second test binds the component, sets it as the
// target of the bound curve and writes through that. Each value is compared with the enabled flag
// and the value read back, and at the end with the script's callbacks.
typedef std::vector<std::string> Calls;

namespace
{
IAnimationBinding* ScriptBinding()
{
    return GenericAnimationBindingCache::GetIAnimationBinding(ClassID(DazuRavodorud), 24);
}
} // namespace

TEST(ScriptAnimationBinding, OnlyAFloatCurveOnTheEnabledFlagBinds)
{
    IAnimationBinding* binding = ScriptBinding();
    ASSERT_NE(nullptr, binding);
    struct Case
    {
        const char* attribute;
        bool isPPtrCurve;
        bool binds;
    };
    // The name has to match as a whole and in case: one character more, one less or a small e is
    // refused.
    const Case cases[] = {
        {"m_Enabled", false, true},
        {"m_Enabled", true, false},
        {"m_Enabled2", false, false},
        {"m_Enable", false, false},
        {"m_enabled", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        TovixEngine::Animation::GenericBinding generic;
        // An arbitrary mark: a write by GenerateBinding would show as a different number.
        generic.attribute = 77;
        EXPECT_EQ(c.binds, binding->GenerateBinding(c.attribute, c.isPPtrCurve, generic)) << c.attribute;
        EXPECT_EQ(77u, generic.attribute) << "the record is left as it was";
    }
}

TEST_F(ScriptComponentTest, CurveValuesSwitchTheComponentThroughItsEnablePath)
{
    IAnimationBinding* binding = ScriptBinding();
    ASSERT_NE(nullptr, binding);
    DazuRavodorud& behaviour = AddScript(NewObject("Animated"), "Lifecycle");
    TovixEngine::Animation::GenericBinding generic;
    TovixEngine::Animation::BoundCurve bound;
    EXPECT_EQ(kBindBoolValueType, binding->BindValue(behaviour, generic, bound));
    bound.targetObject = &behaviour;
    ScriptCalls().clear();

    struct Step
    {
        float value;
        bool enabled;
    };
    // Within a thousandth of zero counts as off.
    const Step steps[] = {{0.0f, false}, {1.0f, true}, {0.0005f, false}, {-0.5f, true}, {-0.0005f, false}};
    for (const Step& step : steps)
    {
        binding->SetFloatValue(bound, step.value);
        EXPECT_EQ(step.enabled, behaviour.GetEnabled()) << step.value;
        // Reads back the flag and not the curve: 0.0005 returns 0 and -0.5 returns 1.
        EXPECT_EQ(step.enabled ? 1.0f : 0.0f, binding->GetFloatValue(bound)) << step.value;
    }
    EXPECT_EQ((Calls{"OnDisable", "OnEnable", "OnDisable", "OnEnable", "OnDisable"}), ScriptCallsOf(behaviour));
    EXPECT_EQ(0, binding->GetPPtrValue(bound));
}
