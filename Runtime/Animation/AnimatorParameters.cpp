// The Animator's parameters: typed reads and writes by name hash, triggers,
// damped floats and curve-driven parameters. Failures answer only through
// the result code; the warning texts are composed and dropped.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinemar/animation/AnimationSet.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/animation/Damp.h"
#include "Runtime/kinemar/animation/MotionOutput.h"
#include "Runtime/kinemar/human/HumanPose.h"

using namespace kinemar;
using namespace kinemar::animation;

namespace
{
// Slot: the parameter's value in the live array, null when its index lies
// outside the part (the array is sized from the controller's parameters).
template<typename T> struct ParameterKind;
// Each specialization ties a C++ type to the parameter types it accepts and to its own part of the
// array. Slot takes a const array but returns a writable pointer, which lets SetValueImpl store
// through it.
template<> struct ParameterKind<float>
{
    static bool Accepts(std::uint32_t type) { return type == kValueFloat; }
    static float* Slot(const ValueArray& values, std::uint32_t index)
    {
        return index < values.m_FloatCount ? &values.m_FloatValues[index] : nullptr;
    }
};
template<> struct ParameterKind<std::int32_t>
{
    static bool Accepts(std::uint32_t type) { return type == kValueInt; }
    static std::int32_t* Slot(const ValueArray& values, std::uint32_t index)
    {
        return index < values.m_IntCount ? &values.m_IntValues[index] : nullptr;
    }
};
template<> struct ParameterKind<bool>
{
    // Bools and triggers share the bool part, so either form reads either.
    static bool Accepts(std::uint32_t type) { return type == kValueBool || type == kValueTrigger; }
    static bool* Slot(const ValueArray& values, std::uint32_t index)
    {
        return index < values.m_BoolCount ? &values.m_BoolValues[index] : nullptr;
    }
};

// parameterIndex is the position among the controller's values, as FindParameter returns it, not
// the index within a typed part. An entry of -1 means that no curve drives the parameter.
bool IsDrivenByCurve(const Animator::KinemarDataSet& dataSet, std::int32_t parameterIndex)
{
    const TovixEngine::Animation::AnimationSetBindings* bindings = dataSet.m_AnimationSetBindings;
    if (bindings == nullptr || bindings->animationSet == nullptr)
        return false;
    const AnimationSet& set = *bindings->animationSet;
    // The cast folds the lower bound into the upper one: -1 becomes 4294967295 and fails the count
    // test before the array is read.
    return set.m_ParameterCurveIndexArray != nullptr && std::uint32_t(parameterIndex) < set.m_ParameterCount &&
           set.m_ParameterCurveIndexArray[parameterIndex] != -1;
}
} // namespace

// valueIndex is usable only with kGetSetSuccess; on failure it is -1. The initialization test has
// to come first because the next step dereferences the controller constant.
GetSetValueResult Animator::FindParameter(std::uint32_t id, std::int32_t& valueIndex) const
{
    valueIndex = -1;
    if (!IsInitialize())
        return kGetSetNotInitialized;
    valueIndex = FindValueIndex(m_EvaluationDataSet.m_ControllerConstant->m_Values.Get(), id);
    return valueIndex == -1 ? kGetSetParameterMissing : kGetSetSuccess;
}

template<typename T>
GetSetValueResult Animator::GetValueImpl(std::uint32_t id, T& value) const
{
    // Cleared before the lookup, so a caller that ignores the result, as SetFloatDamp does, gets 0
    // or false and never a leftover.
    value = T();
    std::int32_t index = -1;
    const GetSetValueResult found = FindParameter(id, index);
    if (found != kGetSetSuccess)
        return found;
    // Two indices are at work: index picks the parameter's description, m_Index its place in the
    // part for its type. A float parameter described at index 5 with m_Index 2 is read from
    // m_FloatValues[2].
    const ValueConstant& parameter = m_EvaluationDataSet.m_ControllerConstant->m_Values->m_ValueArray[index];
    if (!ParameterKind<T>::Accepts(parameter.m_Type))
        return kGetSetTypeMismatch;
    const ValueArray& values = *m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory->m_Values;
    const T* slot = ParameterKind<T>::Slot(values, parameter.m_Index);
    if (slot == nullptr)
        return kGetSetParameterMissing;
    value = *slot;
    return kGetSetSuccess;
}

template<typename T>
GetSetValueResult Animator::SetValueImpl(std::uint32_t id, const T& value)
{
    // The order of the tests decides which result a caller sees. Playback is tested first, so even
    // an unknown id answers kGetSetRecorderActive then.
    if (IsPlayingBack())
        return kGetSetRecorderActive;
    std::int32_t index = -1;
    const GetSetValueResult found = FindParameter(id, index);
    if (found != kGetSetSuccess)
        return found;
    // Tested before the type, so a curve-driven float written as a bool answers
    // kGetSetControlledByCurve, not kGetSetTypeMismatch.
    if (IsDrivenByCurve(m_EvaluationDataSet, index))
        return kGetSetControlledByCurve;
    const ValueConstant& parameter = m_EvaluationDataSet.m_ControllerConstant->m_Values->m_ValueArray[index];
    if (!ParameterKind<T>::Accepts(parameter.m_Type))
        return kGetSetTypeMismatch;
    const ValueArray& values = *m_EvaluationDataSet.m_AvatarMemory->m_ControllerMemory->m_Values;
    T* slot = ParameterKind<T>::Slot(values, parameter.m_Index);
    if (slot == nullptr)
        return kGetSetParameterMissing;
    *slot = value;
    return kGetSetSuccess;
}

GetSetValueResult Animator::GetValue(std::uint32_t id, float& value) const { return GetValueImpl(id, value); }
GetSetValueResult Animator::GetValue(std::uint32_t id, bool& value) const { return GetValueImpl(id, value); }
GetSetValueResult Animator::GetValue(std::uint32_t id, std::int32_t& value) const { return GetValueImpl(id, value); }
// T follows from the value's own type and nothing is converted: an int sent to a float parameter
// fails with kGetSetTypeMismatch.
GetSetValueResult Animator::SetValue(std::uint32_t id, float value) { return SetValueImpl(id, value); }
GetSetValueResult Animator::SetValue(std::uint32_t id, bool value) { return SetValueImpl(id, value); }
GetSetValueResult Animator::SetValue(std::uint32_t id, std::int32_t value) { return SetValueImpl(id, value); }

// No damping state is kept: each call starts from the stored value.
GetSetValueResult Animator::SetFloatDamp(int id, float value, float dampTime, float deltaTime)
{
    // The negated test sends NaN this way too, along with zero and negative times; the value is
    // then stored at once, undamped.
    if (!(dampTime > 0))
        return SetValue(std::uint32_t(id), value);
    dynamics::ScalDamp damp;
    damp.m_DampTime = dampTime;
    // The read's result can be ignored: on failure m_Value is 0, and SetValue repeats the lookup
    // and the type test and returns the failure itself.
    GetValue(std::uint32_t(id), damp.m_Value);
    damp.Evaluate(value, deltaTime);
    return SetValue(std::uint32_t(id), damp.m_Value);
}

// Also false while the Animator is not initialized, so false does not prove that the controller
// lacks the parameter.
bool Animator::HasParameter(int id) const
{
    std::int32_t index = -1;
    return FindParameter(std::uint32_t(id), index) == kGetSetSuccess;
}

// kGetSetSuccess means that the parameter exists and no curve drives it. Playback and type are not
// looked at, so SetValue can still refuse a write.
GetSetValueResult Animator::ParameterControlledByCurve(int id) const
{
    std::int32_t index = -1;
    const GetSetValueResult found = FindParameter(std::uint32_t(id), index);
    if (found != kGetSetSuccess)
        return found;
    return IsDrivenByCurve(m_EvaluationDataSet, index) ? kGetSetControlledByCurve : kGetSetSuccess;
}

std::string Animator::ComposeParameterWarning(GetSetValueResult result, const std::string& name)
{
    switch (result)
    {
        case kGetSetControlledByCurve: return Format("Parameter '%s' is controlled by a curve.", name.c_str());
        case kGetSetParameterMissing: return Format("Parameter '%s' does not exist.", name.c_str());
        case kGetSetTypeMismatch: return Format("Parameter type '%s' does not match.", name.c_str());
        // Success, kGetSetNotInitialized and kGetSetRecorderActive end here with an empty text.
        default: return std::string();
    }
}

// The texts are kept for a later logging switch; today no call prints them.
void Animator::ValidateParameterString(GetSetValueResult result, const std::string& name) const
{
    const std::string text = ComposeParameterWarning(result, name);
    (void)text;
}

void Animator::ValidateParameterID(GetSetValueResult result, int id) const
{
    ValidateParameterString(result, Format("Hash %d", id));
}

bool Animator::GetMuscleValue(std::uint32_t muscleId, float* value) const
{
    *value = 0;
    Avatar* avatar = m_Avatar;
    if (avatar == nullptr || !avatar->IsHuman())
        return false;
    const int index = FindMuscleIndex(muscleId);
    // This is the data set that Sample fills, so the value comes from the last sampled clip and
    // not from the frame passes.
    const KinemarDataSet& sampled = m_SamplingDataSet.m_DataSet;
    if (sampled.m_GenericBindingConstant != nullptr && index != -1 && sampled.m_AvatarOutput != nullptr &&
        sampled.m_AvatarOutput->m_HumanPoseOutput != nullptr && sampled.m_AvatarOutput->m_MotionOutput != nullptr)
        *value = GetMuscleCurveValue(*sampled.m_AvatarOutput->m_HumanPoseOutput,
                                     sampled.m_AvatarOutput->m_MotionOutput->m_MotionX, index);
    // The result tells whether the muscle id is known, not whether a pose was there: without
    // sampled output a known id returns true and leaves the value at 0.
    return index != -1;
}
