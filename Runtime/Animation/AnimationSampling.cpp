#include "Runtime/Animation/AnimationSampling.h"

#include <cmath>
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gSampleAnimation("GameObject.SampleAnimation", kProfilerAnimation);

// A curve of one key holds no motion of its own: it is left out.
const int kMinimumKeyCount = 2;

Quaternionf Normalized(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length >= 1e-5f))
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

Quaternionf Prepared(const Quaternionf& q)
{
    return Normalized(q);
}

Vector3f Prepared(const Vector3f& v)
{
    return v;
}

// Binds one curve and writes its value at `time`; the Transform is told it
// was loaded, as after any write from outside its setters.
template<class T>
void WriteTransformCurve(const AnimationCurveTpl<T>& curve, const char* path, const char* attribute, Transform& root,
                         float time)
{
    if (curve.GetKeyCount() < kMinimumKeyCount)
        return;
    CurveID id(path, 4, attribute, nullptr, 0);
    id.CalculateHash();
    BoundCurveDeprecated bound;
    if (!GetAnimationBinder().BindCurve(id, bound, root))
        return;
    *static_cast<T*>(bound.targetPtr) = Prepared(curve.EvaluateClamp(time));
    bound.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void SampleLegacyCurves(Transform& root, AnimationClip& clip, float time)
{
    for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalRotation", root, time);
    for (AnimationClip::Vector3Curve& record : clip.GetPositionCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalPosition", root, time);
    for (AnimationClip::Vector3Curve& record : clip.GetScaleCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalScale", root, time);
    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < kMinimumKeyCount)
            continue;
        CurveID id(record.path.c_str(), record.classID, record.attribute.c_str(), record.script, 0);
        id.CalculateHash();
        BoundCurveDeprecated bound;
        if (!GetAnimationBinder().BindCurve(id, bound, root))
            continue;
        if (AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(time)))
            AnimationBinder::SetValueAwakeGeneric(bound);
    }
}
} // namespace

void SampleAnimation(Tovix::GameObject& go, AnimationClip& clip, float time, int wrapMode)
{
    ProfilerScope sample(gSampleAnimation, &go);
    Transform* root = go.QueryComponentTransform();
    if (root == nullptr)
        return;
    const float wrapped = WrapTime(time, clip.GetRange(), wrapMode);
    // The Animator's state takes the time as it is: its clips wrap themselves.
    if (Animator* animator = go.QueryComponent<Animator>())
        if (animator->Sample(clip, time))
            return;
    SampleLegacyCurves(*root, clip, wrapped);
}

void SampleEulerHint(Transform&, AnimationClip&, float)
{
}
