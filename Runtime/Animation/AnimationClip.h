#pragma once
// The animation asset. A clip carries two representations side by side: the
// legacy curves (rotation, position and scale per transform path, float
// curves per animated member, object-reference curves) with the events, which
// the legacy Animation component plays; and the animator's muscle-clip
// payload with the bindings that name its curves.
//
// The payload lives in the clip's own arena and is never changed in place:
// any curve edit drops it (the clip is curve-only until read again). Every
// change tells the users "OnDidModifyMotion" and the legacy states through
// the clip-modified callback, and invalidates the cached range.
// Main thread; only reading may run on the loading thread before the clip is
// published.
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

class AnimationState;
class CompressedAnimationCurve;
class MonoScript;
namespace kinemar { namespace animation { struct ClipMuscleConstant; } }
namespace Tovix { class Component; }

static_assert(sizeof(KeyframeTpl<float>) == 16 && sizeof(KeyframeTpl<Vector3f>) == 40 &&
                  sizeof(KeyframeTpl<Quaternionf>) == 52,
              "keys are read as one block: their memory layout is their stored form");

struct AnimationClipStats
{
    int size, positionCurves, rotationCurves, scaleCurves, muscleCurves, genericCurves, pptrCurves, totalCurves,
        constantCurves, denseCurves, streamCurves;
};

struct PPtrKeyframe
{
    DECLARE_SERIALIZE(PPtrKeyframe)
    float time = 0.0f;
    PPtr<Object> value;
};

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum AnimationType { kLegacy = 1, kGeneric = 2, kHumanoid = 3 };

    struct QuaternionCurve
    {
        DECLARE_SERIALIZE(QuaternionCurve)
        std::string path;
        AnimationCurveQuat curve;
        int hash = 0; // binding identity cached by the legacy binder; not stored
    };
    struct Vector3Curve
    {
        DECLARE_SERIALIZE(Vector3Curve)
        std::string path;
        AnimationCurveVec3 curve;
        int hash = 0;
    };
    struct FloatCurve
    {
        DECLARE_SERIALIZE(FloatCurve)
        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        AnimationCurve curve;
        int hash = 0;
    };
    struct PPtrCurve
    {
        DECLARE_SERIALIZE(PPtrCurve)
        std::string path;
        std::string attribute;
        int classID = 0;
        PPtr<MonoScript> script;
        std::vector<PPtrKeyframe> curve;
    };
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<PPtrCurve> PPtrCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef List<AnimationState> AnimationStateList;
    // (clip or null at destruction, the clip's playing states).
    typedef void DidModifyClipCallback(AnimationClip* clip, AnimationStateList& states);

    static void InitializeClass();
    static void CleanupClass() {}
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    bool IsAnimatorMotion() const override { return m_AnimationType == kGeneric || m_AnimationType == kHumanoid; }
    bool IsHumanMotion() const { return m_AnimationType == kHumanoid; }

    // Queries.
    std::pair<float, float> GetRange();
    float GetLength();
    const kinemar::animation::ClipMuscleConstant* GetRuntimeAsset() const;
    bool HasMotionCurves() const;
    bool HasAnimationEvents() const { return !m_Events.empty(); }
    void GetStats(AnimationClipStats& stats) const;

    // Changes.
    // A rate that is not positive and finite keeps the old one: frames are
    // divided by it.
    void SetSampleRate(float rate)
    {
        if (IsUsableSampleRate(rate))
            m_SampleRate = rate;
    }
    static bool IsUsableSampleRate(float rate) { return rate > 0.0f && std::isfinite(rate); }
    static constexpr float kDefaultSampleRate = 60.0f;
    float GetSampleRate() const { return m_SampleRate; }
    void AddRuntimeEvent(const AnimationEvent& event);
    void ClearCurves();
    void EnsureQuaternionContinuity();
    // A null curve removes; refusals are logged as errors.
    void SetCurve(const std::string& path, int classID, MonoScript* script, const std::string& propertyName,
                  const AnimationCurve* curve);
    bool GetCurve(const std::string& path, int classID, MonoScript* script, const std::string& propertyName,
                  AnimationCurve& curve);
    void AddRotationCurve(const AnimationCurveQuat& curve, const std::string& path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const std::string& path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const std::string& path);
    void AddFloatCurve(const AnimationCurve& curve, const std::string& path, int classID, const std::string& attribute);
    // The change steps; `dropPayload` also drops the muscle clip.
    void ClipWasModified(bool dropPayload = true);
    // Moves at every change of the curves: a walk over them whose writes run
    // scripts stops once it has moved.
    std::uint32_t GetChangeCount() const { return m_ChangeCount; }
    void ClipWasModifiedAndUpdateMuscleRange() { ClipWasModified(true); }
    void UpdateMuscleClipRange() {}
    // Drops the payload without telling anybody.
    void CleanupKinemarData();

    // Fires the events passed when the play time moved from `from` to `to`
    // (wrapping past the end when to < from), through FireEvent.
    void FireAnimationEvents(float from, float to, Tovix::Component& target);

    // Stored form.
    void CompressCurves(std::vector<CompressedAnimationCurve>& out);
    void DecompressCurves(const std::vector<CompressedAnimationCurve>& in);

    // Members the legacy component, the animator and the bindings read.
    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    const Events& GetEvents() const { return m_Events; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    std::uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    kinemar::animation::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    // A payload built in the clip's own arena (GetClipAllocator), `size` its stored size.
    void SetMuscleClip(kinemar::animation::ClipMuscleConstant* constant, std::uint32_t size)
    {
        m_MuscleClip = constant;
        m_MuscleClipSize = size;
    }
    kinemar::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    TovixEngine::Animation::AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    AnimationStateList& GetAnimationStateList() { return m_AnimationStates; }

private:
    template<class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction> void TransferPayload(TransferFunction& transfer);
    void ConvertOldBindings();
    // After reading: drops a payload that Animators cannot play safely.
    void CheckPayloadAfterRead();
    // After reading: drops or repairs legacy keys that sampling cannot use.
    void RepairKeysAfterRead();
    bool IsRangeCacheValid() const;

    kinemar::memory::ChainedAllocator m_ClipAllocator;
    AnimationStateList m_AnimationStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int m_AnimationType = kLegacy;
    kinemar::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    std::uint32_t m_MuscleClipSize = 0;
    TovixEngine::Animation::AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
    std::uint32_t m_ChangeCount = 0;
};

DECLARE_REGISTER_CLASS_HOOK(Motion);
DECLARE_REGISTER_CLASS_HOOK(AnimationClip);
