#include "Runtime/Animation/AnimationSampling.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoScript.h"

namespace
{
// Binds one curve and writes its value at `time`; members are awoken as
// written by animation.
template<class T>
void WriteTransformCurve(const AnimationCurveTpl<T>& curve, const char* path, const char* attribute, Transform& root,
                         float time, int channel)
{
    if (curve.GetKeyCount() < 1)
        return;
    CurveID id(path, 4, attribute, nullptr, 0);
    id.CalculateHash();
    BoundCurveDeprecated bound;
    if (!GetAnimationBinder().BindCurve(id, bound, root))
        return;
    *static_cast<T*>(bound.targetPtr) = curve.EvaluateClamp(time);
    if (bound.GetKind() == AnimationBinder::kBindTransformScale)
        static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
    static_cast<Transform*>(bound.targetObject)->SendTransformChanged(channel);
}
} // namespace

void SampleAnimation(Tovix::GameObject& go, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = go.QueryComponentTransform();
    if (root == nullptr)
        return;
    const float wrapped = WrapTime(time, clip.GetRange(), wrapMode);
    for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalRotation", *root, wrapped, 2);
    for (AnimationClip::Vector3Curve& record : clip.GetPositionCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalPosition", *root, wrapped, 1);
    for (AnimationClip::Vector3Curve& record : clip.GetScaleCurves())
        WriteTransformCurve(record.curve, record.path.c_str(), "m_LocalScale", *root, wrapped, 8);
    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
    {
        if (record.curve.GetKeyCount() < 1)
            continue;
        CurveID id(record.path.c_str(), record.classID, record.attribute.c_str(), record.script, 0);
        id.CalculateHash();
        BoundCurveDeprecated bound;
        if (!GetAnimationBinder().BindCurve(id, bound, *root))
            continue;
        if (AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(wrapped)))
            AnimationBinder::SetValueAwakeGeneric(bound);
    }
}
