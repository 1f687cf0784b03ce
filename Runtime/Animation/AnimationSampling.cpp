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

void WriteFloatCurve(AnimationClip::FloatCurve& record, Transform& root, float time)
{
    if (record.curve.GetKeyCount() < kMinimumKeyCount)
        return;
    CurveID id(record.path.c_str(), record.classID, record.attribute.c_str(), record.script, 0);
    id.CalculateHash();
    BoundCurveDeprecated bound;
    if (!GetAnimationBinder().BindCurve(id, bound, root))
        return;
    if (AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(time)))
        AnimationBinder::SetValueAwakeGeneric(bound);
}

// Writes can run scripts (an active flag's OnEnable and OnDisable, a
// behaviour's enabled flag, a script's OnDidApplyAnimationProperties), which
// may change or destroy the clip or the hierarchy at once. The curves are
// walked by index, each write's record taken afresh, and the walk ends as soon
// as the clip, the root or the clip's curves are no longer what it began with.
class LegacySampleWalk
{
public:
    LegacySampleWalk(Transform& root, AnimationClip& clip)
        : m_RootID(root.GetInstanceID()), m_ClipID(clip.GetInstanceID()), m_ChangeCount(clip.GetChangeCount())
    {
    }
    // The clip while the walk may go on, else null.
    AnimationClip* Clip() const
    {
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(m_ClipID));
        return clip != nullptr && clip->GetChangeCount() == m_ChangeCount && Root() != nullptr ? clip : nullptr;
    }
    Transform* Root() const { return dynamic_cast<Transform*>(Object::IDToPointer(m_RootID)); }

private:
    int m_RootID;
    int m_ClipID;
    std::uint32_t m_ChangeCount;
};

// Writes each record of one of the clip's lists; false once the walk must end.
template<class Records, class Write>
bool WriteRecords(const LegacySampleWalk& walk, Records& (AnimationClip::*records)(), Write write)
{
    for (size_t i = 0;; ++i)
    {
        AnimationClip* clip = walk.Clip();
        if (clip == nullptr)
            return false;
        Records& list = (clip->*records)();
        if (i >= list.size())
            return true;
        write(list[i], *walk.Root());
    }
}

void SampleLegacyCurves(Transform& root, AnimationClip& clip, float time)
{
    const LegacySampleWalk walk(root, clip);
    auto transformCurves = [time](const char* attribute) {
        return [time, attribute](auto& record, Transform& target) {
            WriteTransformCurve(record.curve, record.path.c_str(), attribute, target, time);
        };
    };
    WriteRecords(walk, &AnimationClip::GetRotationCurves, transformCurves("m_LocalRotation")) &&
        WriteRecords(walk, &AnimationClip::GetPositionCurves, transformCurves("m_LocalPosition")) &&
        WriteRecords(walk, &AnimationClip::GetScaleCurves, transformCurves("m_LocalScale")) &&
        WriteRecords(walk, &AnimationClip::GetFloatCurves,
                     [time](AnimationClip::FloatCurve& record, Transform& target) { WriteFloatCurve(record, target, time); });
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
