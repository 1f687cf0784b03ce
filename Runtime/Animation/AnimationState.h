#pragma once
// The playback record of one legacy clip inside one Animation component: time,
// speed, weight with its fade, wrap mode, layer, blend mode, mixing transforms,
// the event cursor and the curve array (one entry per bound curve of the
// component). The component owns its states; a queued clone shares the curve
// array of the state it was made from until the next rebuild.
//
// Commands never bind: they set the dirty mask (1 rebuild, 2 re-sort), which
// the component merges and acts on at its next sample. Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Mono/TrackedReference.h"

#include <map>
#include <string>
#include <utility>

class AnimationClip;
class Transform;
namespace Tovix { class Component; }

// The time inside the range by the legacy wrap mode (0 default, 1 once, 2 loop,
// 4 ping-pong, 8 clamp forever); times inside [start, end) come back unchanged.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);

// The clock states read when they are created or enabled: the time manager's
// current time, or what a test installs instead.
double GetAnimationGlobalTime();
void SetAnimationGlobalTimeSourceForTests(double (*source)());

struct AnimationEvent;
// Where states hand their clip's events: FireEvent, or a recorder of a test.
typedef bool AnimationEventDelivery(AnimationEvent& event, class AnimationState* state, Tovix::Component& component);
void SetAnimationEventDeliveryForTests(AnimationEventDelivery* delivery);
// Hands one event to the current delivery (clips fired by an Animator too).
bool DeliverAnimationEvent(AnimationEvent& event, class AnimationState* state, Tovix::Component& component);

// Scripts see a state through one managed AnimationState (a tracked reference).
class AnimationState : public TrackedReferenceBase
{
public:
    enum WrapMode { kDefault = 0, kOnce = 1, kLoop = 2, kPingPong = 4, kClampForever = 8 };
    enum BlendMode { kBlend = 0, kAdditive = 1 };
    enum Flags : unsigned
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFaded = 0x4,
        kAutoCleanup = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kCleanupPending = 0x40,
        kHasEvents = 0x80,
        kIsClone = 0x100,
        kEventSearch = 0x200,   // find the event index again before firing
        kEventNoneAhead = 0x400, // no event lies in the firing direction
        kEventCursorMask = 0x600 // both: held at an event by a receiver
    };
    enum DirtyMask { kRebuild = 1, kResort = 2 };
    struct ByInstanceID
    {
        bool operator()(const PPtr<Transform>& a, const PPtr<Transform>& b) const
        {
            return a.GetInstanceID() < b.GetInstanceID();
        }
    };
    typedef std::map<PPtr<Transform>, bool, ByInstanceID> MixingTransforms;
    typedef const void* Curve; // an AnimationCurveTpl of the bound curve's value type

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // Playback values.
    void SetTime(float time);
    void SetSpeed(float speed);
    void SetWrapMode(int mode);
    void SetEnabled(bool enabled);
    void SetWeightTarget(float target, float length, bool stopWhenFaded);
    void SetWeightTargetImmediate(float weight, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    void SetupStopTime();
    void Stop();

    // Resets a time, speed, weight or fade value that is not finite (time 0,
    // speed 1, weight 0, no fade); true when one was.
    bool RecoverNonFiniteState();
    // Advances an enabled state to `globalTime`; true when it stopped in this update.
    bool UpdateAnimationState(double globalTime, Tovix::Component& component);
    bool UpdateFading(float deltaTime);
    bool UpdateBlendingWeight(float deltaTime, bool finish);
    // Fires the clip's events from the wrapped time up to `time`; false when a
    // receiver moved the state (it is then left as the receiver set it).
    bool FireEvents(float, float time, bool forward, Tovix::Component& component, float offset, double base,
                    bool reverse);

    // Mixing transforms.
    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    // The final sampling of a state that stopped in this update.
    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    // Curve array.
    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    Curve* GetCurves() const { return m_Curves; }

    // The callback a clip calls when it changes or dies.
    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);
    static void InitializeClass();
    static void CleanupClass();

    // Queries and plain fields.
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    bool HasFlag(unsigned flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(unsigned flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    unsigned GetFlags() const { return m_Flags; }
    unsigned GetEventCursor() const { return m_Flags & kEventCursorMask; }
    bool IsClone() const { return HasFlag(kIsClone); }
    bool ShouldAutoCleanup() const { return HasFlag(kAutoCleanup); }
    bool IsCleanupPending() const { return HasFlag(kCleanupPending); }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeightTarget() const { return m_WeightTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetWrapMode() const { return m_WrapMode; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    int GetEventIndex() const { return m_EventIndex; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void SetDirtyMask(int mask) { m_DirtyMask = mask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }
    const std::pair<float, float>& GetRange() const { return m_Range; }
    float GetLength() const { return m_Range.second; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    // Script-facing values.
    float GetNormalizedTime() const;
    void SetNormalizedTime(float value);
    float GetNormalizedSpeed() const;
    void SetNormalizedSpeed(float value);

private:
    void StopAfterFade();
    void ResetCursorToSearch() { m_Flags = (m_Flags & ~unsigned(kEventCursorMask)) | kEventSearch; }
    bool FireWindow(float time, bool forward, Tovix::Component& component, float offset, double base, bool reverse);
    void AdvancePingPong(double previousTime, double time, bool forward, Tovix::Component& component, float& w);

    Curve* m_Curves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastGlobalTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_WeightTarget = 0.0f;
    unsigned m_Flags = 0;
    int m_EventIndex = -1;
    int m_DirtyMask = 0;
    int m_WrapMode = 0;
    int m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_StoppedTime = 0.0f;
    float m_SavedWeight = 0.0f;
    std::pair<float, float> m_Range{0.0f, 0.0f};
    AnimationClip* m_Clip = nullptr;
    ListNode<AnimationState> m_ClipNode;
    std::string m_Name;
    std::string m_ParentName;
    MixingTransforms m_MixingTransforms;
};
