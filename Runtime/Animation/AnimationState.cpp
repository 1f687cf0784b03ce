/*
 * Advances a legacy clip's playback state by the time elapsed since its last update, fires the
 * clip events passed on the way, and fades its weight. UpdateAnimationState drives each step: it
 * moves m_Time, derives m_WrappedTime by wrap mode, passes windows of clip time to FireEvents,
 * then lets UpdateFading and UpdateBlendingWeight change the weight and possibly stop the state.
 * An event receiver may call back into the same state mid-step, so setters leave a mark in the
 * event-cursor bits of m_Flags, which FireEvents inspects after each delivery. Changes that affect
 * binding or order only raise bits in m_DirtyMask.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// In weight units per second: a full fade from 0 to 1 is over in 0.00001 s, so a single ordinary
// step completes it.
constexpr float kImmediateFadeSpeed = 100000.0f;

ProfilerInformation gAddMixingTransform("Animation.AddMixingTransform [Triggers RebuildInternalState]",
                                        kProfilerAnimation);
ProfilerInformation gRemoveMixingTransform("Animation.RemoveMixingTransform [Triggers RebuildInternalState]",
                                           kProfilerAnimation);
ProfilerInformation gModifyAnimationClip("Animation.ModifyAnimationClip [Triggers RebuildInternalState]",
                                         kProfilerAnimation);

double (*gTimeSourceForTests)() = nullptr;
// Never null, since the setter below turns null back into FireEvent; the callers therefore call it
// unchecked.
AnimationEventDelivery* gDeliverEvent = &FireEvent;

// Zero counts as a direction of its own, so going from speed 1 to 0 is a change of sign to
// SetSpeed and FireEvents.
int SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// The cycle a time lies in; a range of length 0 has only cycle 0, so no
// division by zero turns into an integer.
double PingPongCycle(double time, float start, float length)
{
    if (length == 0.0f)
        return 0.0;
    // Start 1, length 2, time 4.5 gives floor(1.75) = 1. Times before the start give negative
    // cycles: -0.5 in a range 0 to 2 lies in cycle -1. Odd cycles run backwards through the clip.
    return std::floor((time - start) / length);
}

bool IsOdd(double cycle)
{
    // fmod keeps the sign of its first argument, so without fabs cycle -1 would give -1 and count
    // as even.
    return std::fmod(std::fabs(cycle), 2.0) == 1.0;
}

float ClampedProduct(float value, float length, float limit)
{
    const double product = double(value) * double(length);
    return float(product < -limit ? -limit : (product > limit ? limit : product));
}
} // namespace

// The end itself is outside the half-open range: for 0 to 2, t = 2 becomes 0 when looping but
// stays 2 with kOnce, kClampForever and kPingPong.
float WrapTime(float t, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float end = range.second;
    if (t >= start && t < end)
        return t;
    const float d = t - start;
    const float length = end - start;
    switch (wrapMode)
    {
    case AnimationState::kOnce:
    case AnimationState::kClampForever:
        return t >= end ? end : start;
    case AnimationState::kLoop:
        if (length == 0.0f)
            return start;
        // floor, unlike truncation, also brings times before the start into range. For 1 to 3, t =
        // 6 gives 1 + (5 - 2 * 2) = 2, and t = 0 gives 1 + (-1 + 2) = 2.
        return start + (d - length * std::floor(d / length));
    case AnimationState::kPingPong:
    {
        if (length == 0.0f)
            return start;
        // p runs from -length to length over one round trip, and its distance from 0 folds the way
        // back onto the way out. For 0 to 2, t = 3 gives p = 1 and a result of 1.
        const float p = d - 2.0f * length * std::floor(d / (2.0f * length)) - length;
        return start + (length - std::fabs(p));
    }
    default:
        // kDefault lands here too: its time is not wrapped and may run past the range.
        return t;
    }
}

double GetAnimationGlobalTime()
{
    if (gTimeSourceForTests != nullptr)
        return gTimeSourceForTests();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

void SetAnimationGlobalTimeSourceForTests(double (*source)())
{
    gTimeSourceForTests = source;
}

void SetAnimationEventDeliveryForTests(AnimationEventDelivery* delivery)
{
    gDeliverEvent = delivery != nullptr ? delivery : &FireEvent;
}

bool DeliverAnimationEvent(AnimationEvent& event, AnimationState* state, Tovix::Component& component)
{
    return gDeliverEvent(event, state, component);
}

// The node carries this state as its data, which is how DidModifyAnimationClip gets from a clip's
// list back to the state.
AnimationState::AnimationState() : m_ClipNode(this) {}

AnimationState::~AnimationState()
{
    // Unlinked first, so the clip's list no longer reaches a state that is being torn down.
    m_ClipNode.RemoveFromList();
    m_MixingTransforms.clear();
    m_Name.clear();
    m_ParentName.clear();
    CleanupCurves();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    // A state can be initialised again with another clip, so it must leave the former clip's list
    // before joining the new one.
    m_ClipNode.RemoveFromList();
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    SetFlag(kHasEvents, false);
    m_Name = name;
    if (clip != nullptr)
    {
        // With a null clip the range keeps its previous value, which is 0 to 0 on a fresh state.
        m_Range = clip->GetRange();
        clip->GetAnimationStateList().push_back(m_ClipNode);
        SetFlag(kHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = kBlend;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    // kOwnsCurves must survive: m_Curves is not touched here, and without the flag CleanupCurves
    // would drop an owned array without freeing it. The other two flags were set just above.
    m_Flags &= kOwnsCurves | kHasEvents | kIsClone;
    m_Flags |= kEventSearch;
    m_WrapMode = wrapMode;
    m_StopTime = (wrapMode == kDefault || wrapMode == kOnce) ? m_Range.second : kInfinity;
    // Not simply 0: a kOnce clip with range 1 to 3 starts at 1.
    m_WrappedTime = WrapTime(0.0f, m_Range, wrapMode);
    m_DirtyMask = kRebuild | kResort;
}

// The stop lies at the end of the range that playback heads for, and at infinity for modes that do
// not end by themselves. It reads m_Speed and m_WrapMode, so SetSpeed and SetWrapMode store their
// value before calling it.
void AnimationState::SetupStopTime()
{
    if (m_WrapMode == kDefault || m_WrapMode == kOnce)
        m_StopTime = m_Speed < 0.0f ? m_Range.first : m_Range.second;
    else
        m_StopTime = m_Speed < 0.0f ? -kInfinity : kInfinity;
}

// Events between the old and the new time are not played; the next firing searches from the new
// wrapped time. Called from a receiver, the search mark also tells FireEvents to abandon its step.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    ResetCursorToSearch();
}

void AnimationState::SetSpeed(float speed)
{
    // The cursor is held when a receiver set the speed to 0 at an event, and m_EventIndex still
    // names that event. Stepping past it keeps the event from playing again on resume: index 3
    // becomes 4 at speed 1.
    if (GetEventCursor() == kEventCursorMask && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        // In an odd cycle clip time runs against m_Time, so the next event lies on the other side.
        if (m_WrapMode == kPingPong && IsOdd(PingPongCycle(m_Time, m_Range.first, m_Range.second - m_Range.first)))
            direction = -direction;
        m_Flags &= ~unsigned(kEventCursorMask);
        m_EventIndex += direction;
    }
    else if (SignOf(m_Speed) != SignOf(speed))
    {
        // The index named the next event in the old direction, which is of no use in the new one.
        ResetCursorToSearch();
    }
    m_Speed = speed;
    m_EffectiveSpeed = speed;
    SetupStopTime();
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_Range, mode);
    SetupStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only on the change from disabled to enabled; otherwise the next update
    // would play the whole time spent disabled in one step.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetAnimationGlobalTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetLayer(int layer)
{
    if (layer != m_Layer)
        m_DirtyMask |= kResort;
    m_Layer = layer;
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    // From weight 0.25 to 1 in 0.5 s gives 1.5 per second. Lengths up to 0.001 count as immediate,
    // which also avoids dividing by 0.
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * kImmediateFadeSpeed;
    // A repeated call for the same target must not slow the fade. Fading 1 to 0 over 1 s and
    // asking again at 0.5 would give -0.5 per second; the running -1 is kept.
    const bool keepFaster =
        HasFlag(kFading) && std::fabs(m_WeightTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!keepFaster)
        m_FadeSpeed = rate;
    // A weight already at its target gives rate 0 and would never pass the target. This speed ends
    // the fade, and acts on stopWhenFaded, at the next step.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = kImmediateFadeSpeed;
    m_WeightTarget = target;
    SetFlag(kFading, true);
    SetFlag(kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kFading, false);
    SetFlag(kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared below: only a state that was running is marked for
    // cleanup.
    if (GetEnabled() && ShouldAutoCleanup())
        SetFlag(kCleanupPending, true);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
    m_Flags &= ~unsigned(kFading | kEnabled | kStopWhenFaded | kEventCursorMask);
    m_Flags |= kEventSearch;
}

void AnimationState::StopAfterFade()
{
    m_Weight = 0.0f;
    SetFlag(kFading, false);
    SetFlag(kAutoFadeOutStarted, false);
    // Saved before Stop rewinds the wrapped time, because SetupUnstoppedState needs the last
    // position for the final sample.
    m_StoppedTime = m_WrappedTime;
    Stop();
}

// ---- Advancing ---------------------------------------------------------------

bool AnimationState::RecoverNonFiniteState()
{
    bool reset = false;
    // Related values are reset as a group, since one bad value spreads to the others at the next
    // step. m_StopTime is not tested: infinity is a regular value for looping modes.
    if (!std::isfinite(m_Time) || !std::isfinite(m_WrappedTime) || !std::isfinite(m_LastGlobalTime))
    {
        m_Time = 0.0;
        m_WrappedTime = WrapTime(0.0f, m_Range, m_WrapMode);
        m_LastGlobalTime = GetAnimationGlobalTime();
        ResetCursorToSearch();
        reset = true;
    }
    if (!std::isfinite(m_Speed) || !std::isfinite(m_EffectiveSpeed))
    {
        m_Speed = 1.0f;
        m_EffectiveSpeed = 1.0f;
        SetupStopTime();
        reset = true;
    }
    if (!std::isfinite(m_Weight) || !std::isfinite(m_WeightTarget) || !std::isfinite(m_FadeSpeed))
    {
        m_Weight = 0.0f;
        m_WeightTarget = 0.0f;
        m_FadeSpeed = 0.0f;
        SetFlag(kFading, false);
        SetFlag(kAutoFadeOutStarted, false);
        reset = true;
    }
    if (!std::isfinite(m_FadeOutLength))
    {
        m_FadeOutLength = 0.0f;
        reset = true;
    }
    return reset;
}

bool AnimationState::FireWindow(float time, bool forward, Tovix::Component& component, float offset, double base,
                                bool reverse)
{
    return FireEvents(0.0f, time, forward, component, offset, base, reverse);
}

void AnimationState::AdvancePingPong(double previousTime, double time, bool forward, Tovix::Component& component,
                                     float& w)
{
    const float start = m_Range.first;
    const float end = m_Range.second;
    const float length = end - start;
    if (length == 0.0f)
    {
        w = start;
        return;
    }
    const double d = time - start;
    const double p = d - 2.0 * length * std::floor(d / (2.0 * length)) - length;
    // Same folding as in WrapTime, but taken from m_Time in double, so rounding does not build up
    // over many cycles.
    w = float(start + length - std::fabs(p));
    if (!HasFlag(kHasEvents) || m_Clip == nullptr)
        return;

    const double cycle = PingPongCycle(time, start, length);
    // True when clip time rises: playing forward in an even cycle or backward in an odd one.
    const bool dir = IsOdd(cycle) != forward;
    const double lastCycle = PingPongCycle(previousTime, start, length);
    const float speed = m_EffectiveSpeed;
    AnimationClip::Events& events = m_Clip->GetEvents();
    if (lastCycle == cycle)
    {
        FireWindow(w, dir, component, start, time - (w - start), false);
        return;
    }
    if (dir)
    {
        // Bounced at the start.
        const double r = speed < 0.0f ? time + (w - start) : time - (w - start);
        // The stretch down to the start comes first. When it returns false, a receiver moved or
        // removed the state, and the way up must not be played.
        if (FireWindow(start, false, component, start, r, speed >= 0.0f))
        {
            // An event exactly at the start was already covered by the window that ended there, so
            // the way up begins after it.
            m_EventIndex = (!events.empty() && events.front().time == start) ? 1 : 0;
            m_Flags &= ~unsigned(kEventCursorMask);
            FireWindow(w, true, component, end, r, speed < 0.0f);
        }
    }
    else
    {
        // Bounced at the end.
        const double r = speed < 0.0f ? time + (end - w) : time - (end - w);
        if (FireWindow(end, true, component, end, r, speed < 0.0f))
        {
            const int count = int(events.size());
            // Likewise for an event exactly at the end: with three events and the last one there,
            // the way down begins at index 1. A result of -1 means nothing is left to fire.
            m_EventIndex = (!events.empty() && events.back().time == end) ? count - 2 : count - 1;
            m_Flags &= ~unsigned(kEventCursorMask);
            FireWindow(w, false, component, start, r, speed >= 0.0f);
        }
    }
}

bool AnimationState::UpdateAnimationState(double globalTime, Tovix::Component& component)
{
    // Subtracted in double and only then narrowed, so a large global time does not cost the small
    // difference its precision.
    const float delta = float(globalTime - m_LastGlobalTime);
    // Stored even at speed 0, so the paused time is not played when the speed returns.
    m_LastGlobalTime = globalTime;
    const float d = m_EffectiveSpeed * delta;
    if (d != 0.0f)
    {
        const double previousTime = m_Time;
        m_Time += d;
        // The unwrapped target position; the loop case compares it with the range to see whether
        // this step crossed a boundary.
        const float n = m_WrappedTime + d;
        const float w0 = m_WrappedTime;
        const bool forward = m_EffectiveSpeed >= 0.0f;
        const float start = m_Range.first;
        const float end = m_Range.second;
        const float length = end - start;
        const bool fire = HasFlag(kHasEvents) && m_Clip != nullptr;
        float w = n;
        switch (m_WrapMode)
        {
        case kDefault:
            w = n;
            if (fire)
                FireWindow(n, forward, component, start, start, false);
            break;
        case kOnce:
        case kClampForever:
            // Only the sampled position is clamped; m_Time runs on, which UpdateFading needs to
            // see the stop time being passed.
            w = std::min(std::max(float(m_Time), start), end);
            if (fire)
                FireWindow(float(m_Time), forward, component, start, start, false);
            break;
        case kLoop:
        {
            const double t = m_Time - start;
            // Derived from m_Time rather than from n, so the wrapped time is corrected at each
            // crossing.
            w = length == 0.0f ? start : float(start + (t - double(length) * std::floor(t / length)));
            if (n >= end)
            {
                if (fire)
                {
                    // g is the m_Time at which the cycle just left began. Range 0 to 2, stepping
                    // from 7.5 to 8.5, gives w = 0.5 and g = 6, so an event at 1.8 belongs to time
                    // 7.8. A step over several cycles fires just the tail of the old one and the
                    // head of the new one.
                    const double g = m_Time - (w - start) - length;
                    if (FireWindow(end, true, component, start, g, false))
                    {
                        // Set directly, because m_WrappedTime still holds the position before the
                        // step and a search would start from there.
                        m_EventIndex = 0;
                        m_Flags &= ~unsigned(kEventCursorMask);
                        FireWindow(w, true, component, start, g + length, false);
                    }
                }
            }
            else if (n < start)
            {
                if (fire)
                {
                    // The backward counterpart: stepping from 6.5 to 5.5 in a range 0 to 2 gives w
                    // = 1.5 and f = 6, the start of the cycle being left.
                    const double f = m_Time + (end - w);
                    if (FireWindow(start, false, component, start, f, false))
                    {
                        m_EventIndex = int(m_Clip->GetEvents().size()) - 1;
                        m_Flags &= ~unsigned(kEventCursorMask);
                        FireWindow(w, false, component, start, f - length, false);
                    }
                }
            }
            else
            {
                w = n;
                if (fire)
                    FireWindow(w, forward, component, start, m_Time - (w - start), false);
            }
            break;
        }
        case kPingPong:
            AdvancePingPong(previousTime, m_Time, forward, component, w);
            break;
        default:
            ErrorString("Unknown wrapMode");
            w = n;
            break;
        }
        // Differs from w0 when a receiver moved the state during firing; storing w would then undo
        // what the receiver set.
        if (m_WrappedTime == w0)
            m_WrappedTime = w;
    }
    // Runs at speed 0 too, and on elapsed time not scaled by the speed. Coming after the events,
    // it sees weights and fades set by receivers.
    return UpdateFading(delta);
}

// Relies on m_WrappedTime still being the position before the step and on events sorted by
// ascending time. m_EventIndex names the next event to fire and carries over to the next update.
bool AnimationState::FireEvents(float, float time, bool forward, Tovix::Component& component, float offset,
                                double base, bool reverse)
{
    if (m_Clip == nullptr)
        return true;
    AnimationClip::Events& events = m_Clip->GetEvents();
    const float wrapped = m_WrappedTime;
    const float speed = m_EffectiveSpeed;
    const int count = int(events.size());
    // The search includes an event exactly at the wrapped time. With events at 0.5 and 1.0 and
    // position 0.6, it finds index 1 forward and index 0 backward.
    if (GetEventCursor() == kEventSearch)
    {
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= wrapped)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= wrapped)
                    found = i;
        }
        // Cleared before any delivery, so a search mark seen afterwards can only come from a
        // receiver.
        m_Flags &= ~unsigned(kEventCursorMask);
        if (found >= 0)
            m_EventIndex = found;
        else
            m_Flags |= kEventNoneAhead;
    }
    if (m_EventIndex < 0)
        return true;

    while (true)
    {
        // The list may change under a receiver: re-read it each time.
        AnimationClip::Events& current = m_Clip != nullptr ? m_Clip->GetEvents() : events;
        // A receiver may have destroyed the clip, which nulls m_Clip; a count of 0 then ends the
        // loop before the list is read.
        const int n = m_Clip != nullptr ? int(current.size()) : 0;
        if (forward ? !(m_EventIndex < n && current[size_t(m_EventIndex)].time <= time)
                    : !(m_EventIndex >= 0 && m_EventIndex < n && current[size_t(m_EventIndex)].time >= time))
            return true;
        // Copied, because the receiver may change the list while the event is in use, and its time
        // is read again below.
        AnimationEvent event = current[size_t(m_EventIndex)];
        gDeliverEvent(event, this, component);
        // The receiver removed this state (or stopped a finishing clone): it
        // plays no further event.
        if (IsCleanupPending())
            return false;
        if (GetEventCursor() != kEventSearch)
        {
            m_EventIndex += forward ? 1 : -1;
            continue;
        }
        // A receiver called SetTime, Stop, re-initialised the state or turned the speed.
        if (SignOf(m_EffectiveSpeed) == SignOf(speed) || m_WrappedTime != wrapped)
            return false;
        // The receiver changed the speed's sign, so playback is put back to the moment of the
        // event and the rest of the step is dropped. With offset 0 and base 6, an event at 1.8
        // gives 7.8; with reverse set, the distance counts down from base.
        m_Time = (double(event.time) - offset) * (reverse ? -1.0 : 1.0) + base;
        m_WrappedTime = event.time;
        if (m_EffectiveSpeed == 0.0f)
        {
            // The index stays on the event just fired; SetSpeed steps off it when playback
            // resumes.
            m_Flags = (m_Flags & ~unsigned(kEventCursorMask)) | kEventCursorMask;
        }
        else
        {
            // Direction is now opposite to forward, so the next event is the one before this one:
            // index 2 becomes 1, and the event is not fired twice.
            m_EventIndex += forward ? -1 : 1;
            m_Flags &= ~unsigned(kEventCursorMask);
        }
        return false;
    }
}

bool AnimationState::UpdateFading(float delta)
{
    if ((m_WrapMode == kDefault || m_WrapMode == kOnce) && !HasFlag(kAutoFadeOutStarted))
    {
        // r is how far m_Time is past the point where the fade-out begins. Stop time 2, fade-out
        // 0.5 and time 1.6 give r = 0.1; from weight 1 the rate is -2 and the catch-up below
        // brings the weight to 0.8.
        const float r = m_Speed >= 0.0f ? float(m_Time - (m_StopTime - m_FadeOutLength))
                                        : float((m_StopTime + m_FadeOutLength) - m_Time);
        if (r > 0.0f)
        {
            float rate = m_FadeOutLength > 0.001f ? -m_Weight / m_FadeOutLength : -m_Weight * kImmediateFadeSpeed;
            // A faster fade towards 0 that is already running keeps its speed.
            if (HasFlag(kFading) && std::fabs(m_WeightTarget) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(rate))
                rate = m_FadeSpeed;
            // A weight of 0 gives rate 0; the positive speed pushes it past 0, so the state still
            // counts as crossed and stops.
            if (std::fabs(rate) < 0.0001f)
                rate = kImmediateFadeSpeed;
            m_FadeSpeed = rate;
            m_WeightTarget = 0.0f;
            // kAutoFadeOutStarted keeps this block from running again while the fade goes on.
            m_Flags |= kFading | kStopWhenFaded | kAutoFadeOutStarted;
            m_Weight += r * m_FadeSpeed;
            const bool crossed = (m_FadeSpeed > 0.0f && m_Weight > 0.0f) || (m_FadeSpeed <= 0.0f && m_Weight < 0.0f);
            if (m_FadeOutLength == 0.0f || crossed)
            {
                StopAfterFade();
                return true;
            }
        }
    }
    return UpdateBlendingWeight(delta, false);
}

// Returns true only when the state stopped. With finish set, a running fade ends now, wherever the
// weight stands.
bool AnimationState::UpdateBlendingWeight(float delta, bool finish)
{
    if (!HasFlag(kFading))
        return false;
    m_Weight += delta * m_FadeSpeed;
    const bool passed = (m_FadeSpeed > 0.0f && m_Weight > m_WeightTarget) ||
                        (m_FadeSpeed <= 0.0f && m_Weight < m_WeightTarget);
    if (!passed && !finish)
        return false;
    // Removes the overshoot of the last step.
    m_Weight = m_WeightTarget;
    SetFlag(kFading, false);
    SetFlag(kAutoFadeOutStarted, false);
    if (!HasFlag(kStopWhenFaded))
        return false;
    StopAfterFade();
    return true;
}

// ---- Final sampling, curves, mixing transforms --------------------------------

void AnimationState::SetupUnstoppedState()
{
    // StopAfterFade left the last position in m_StoppedTime; swapping instead of copying lets
    // CleanupUnstoppedState undo it with the same swap.
    std::swap(m_WrappedTime, m_StoppedTime);
    m_SavedWeight = m_Weight;
    // The stopped state has weight 0, so a small positive weight stands in for the final sample.
    m_Weight = 0.0001001f;
    // Uses the flag rather than SetEnabled, so m_LastGlobalTime stays as it is.
    SetFlag(kEnabled, true);
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_StoppedTime);
    m_Weight = m_SavedWeight;
    SetFlag(kEnabled, false);
}

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    // At least one entry, so a count of 0 still yields an array; entries start as null curves.
    m_Curves = static_cast<Curve*>(TOVIX_CALLOC(kMemAnimation, size_t(count > 0 ? count : 1), sizeof(Curve)));
    SetFlag(kOwnsCurves, true);
}

void AnimationState::CleanupCurves()
{
    // A clone only borrows its array, so it drops the pointer and leaves freeing to the owner.
    if (HasFlag(kOwnsCurves))
        TOVIX_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    // kOwnsCurves stays off. The pointer is good only until the source frees or replaces its
    // array.
    m_Curves = source.m_Curves;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    profiler_begin(&gAddMixingTransform, nullptr);
    profiler_end();
    // insert leaves an existing entry alone: adding a transform again does not change its
    // recursive setting.
    m_MixingTransforms.insert(std::make_pair(PPtr<Transform>(&transform), recursive));
    m_DirtyMask |= kRebuild;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    profiler_begin(&gRemoveMixingTransform, nullptr);
    profiler_end();
    if (m_MixingTransforms.erase(PPtr<Transform>(&transform)) == 0)
        ErrorString(Format("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can "
                           "only remove transforms that have been added through AddMixingTransform",
                           transform.GetName())
                        .c_str());
    m_DirtyMask |= kRebuild;
}

// An empty list means no restriction. Otherwise a transform is mixed if it is listed itself or
// lies below a recursive entry.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [reference, recursive] : m_MixingTransforms)
    {
        if (!recursive)
        {
            // Compares IDs without resolving the reference; just recursive entries need the
            // object, to walk the hierarchy.
            if (reference.GetInstanceID() == transform.GetInstanceID())
                return true;
            continue;
        }
        Transform* mixing = reference;
        if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
            return true;
    }
    return false;
}

// ---- Script-facing values and the clip callback --------------------------------

// A clip of length 0 has no normalized time or speed: 0, not 0 / 0.
float AnimationState::GetNormalizedTime() const
{
    // The divisor is the end of the range, the value GetLength returns: time 3 with end 2 gives
    // 1.5.
    return m_Range.second != 0.0f ? float(m_Time / double(m_Range.second)) : 0.0f;
}

// The products are taken in double and held to the state's ranges (the
// bindings refuse what lies beyond): in float, 3e38 times a length of 2 is
// infinite, and the wrapped time of an infinite one NaN.
void AnimationState::SetNormalizedTime(float value)
{
    if (IsFinite(value))
        SetTime(ClampedProduct(value, m_Range.second, kMaxAnimationStateTime));
}

float AnimationState::GetNormalizedSpeed() const
{
    return m_Range.second != 0.0f ? m_Speed / m_Range.second : 0.0f;
}

void AnimationState::SetNormalizedSpeed(float value)
{
    if (!IsFinite(value))
        return;
    // Value 0.5 with a range end of 2 gives speed 1; a range end of 0 gives speed 0.
    m_Speed = ClampedProduct(value, m_Range.second, kMaxAnimationStateSpeed);
    m_EffectiveSpeed = m_Speed;
}

// A null clip means the clip is going away: its states lose their pointer and event flag but keep
// their last range.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.front(); node != states.end(); node = node->GetNext())
    {
        profiler_begin(&gModifyAnimationClip, nullptr);
        profiler_end();
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
        }
        state.m_DirtyMask |= kRebuild;
    }
    // Emptied only after the walk, which follows the links of these nodes.
    if (clip == nullptr)
        states.clear();
}

void AnimationState::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
}

void AnimationState::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}
