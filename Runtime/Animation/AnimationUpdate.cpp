// The per-update work of the legacy Animation component: advancing the states,
// starting queued plays, weighting the layers and writing the blended values
// through the bound curves.
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationLayerWeights.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationTempArray.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRemovalCount.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>
#include <limits>

namespace
{
ProfilerInformation gUpdate("Animation.Update", kProfilerAnimation);
ProfilerInformation gSample("Animation.Sample", kProfilerAnimation);
ProfilerInformation gValidate("ValidateBoundCurves", kProfilerAnimation);
ProfilerInformation gRebuild("Animation.RebuildInternalState", kProfilerAnimation);
ProfilerInformation gDestroyedTarget("Animation.DestroyAnimationClip [Triggers RebuildInternalState]",
                                     kProfilerAnimation, true);

// The comparisons with this are strict, so a weight of exactly 0.0001 counts as nothing.
constexpr float kContributionThreshold = 0.0001f;
constexpr float kZeroLength = 0.00001f;

// The states that pass here are the ones worth sampling for. The clip test matters because the
// curves read later live inside the clip.
bool IsContributing(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kContributionThreshold;
}

// The slot holds an untyped pointer, so T must match the bound curve's kind: Vector3f for position
// and scale, Quaternionf for rotation, float for the rest. The slot must be filled; callers check
// HasCurve or the curve's state mask first.
template<class T>
const AnimationCurveTpl<T>& CurveAt(const AnimationState& state, size_t index)
{
    return *static_cast<const AnimationCurveTpl<T>*>(state.GetCurves()[index]);
}

// A state may have no slot array, and a slot stays unfilled where its clip does not animate the
// bound curve, has fewer than two keys for it, or the state does not mix that transform.
bool HasCurve(const AnimationState& state, size_t index)
{
    return state.GetCurves() != nullptr && state.GetCurves()[index] != nullptr;
}

float QuatDot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Normalised over all four components; the identity when too short.
inline Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(QuatDot(q, q));
    if (length < kZeroLength)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    const float inverse = 1.0f / length;
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

// The running sum in one register, the evaluated rotation moved into another
// from the two registers it comes back in: left to the compiler, it goes
// through memory, and the reload stalls on the two smaller stores. Every lane
// computes what the component-wise sum would.
struct RotationSum
{
    // Starting from zero makes the first dot product 0, which is not negative, so the first
    // rotation goes in with its own sign.
    __m128 value = _mm_setzero_ps();
    Quaternionf Get() const
    {
        // _mm_store_ps needs a 16-byte aligned address.
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, value);
        return Quaternionf(lanes[0], lanes[1], lanes[2], lanes[3]);
    }
};

// Adds q times weight to the sum, flipping the sign when q points away from it. With a sum of (0,
// 0, 0, 0.5), q of (0, 0, 0, -1) and weight 0.5 the dot is -0.5, so the weight becomes -0.5 and w
// grows to 1 instead of falling to 0. The result is not of unit length; NormalizeOrIdentity
// follows once the states are in.
inline void AddWeightedRotation(RotationSum& sum, const Quaternionf& q, float weight)
{
    // The unpacks give (x, y, 0, 0) and (z, w, 0, 0); the move joins their low halves into (x, y,
    // z, w).
    const __m128 v = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(q.x), _mm_set_ss(q.y)),
                                   _mm_unpacklo_ps(_mm_set_ss(q.z), _mm_set_ss(q.w)));
    // The hemisphere of the running sum, so q and -q add up instead of cancelling;
    // the dot product summed x, y, z, w in that order.
    const __m128 products = _mm_mul_ps(v, sum.value);
    // Only the lowest lane carries the dot product; the shuffles bring the y, z and w products
    // down into it one after another.
    __m128 dot = _mm_add_ss(products, _mm_shuffle_ps(products, products, _MM_SHUFFLE(1, 1, 1, 1)));
    dot = _mm_add_ss(dot, _mm_shuffle_ps(products, products, _MM_SHUFFLE(2, 2, 2, 2)));
    dot = _mm_add_ss(dot, _mm_shuffle_ps(products, products, _MM_SHUFFLE(3, 3, 3, 3)));
    const float signedWeight = _mm_cvtss_f32(dot) < 0.0f ? -weight : weight;
    sum.value = _mm_add_ps(sum.value, _mm_mul_ps(_mm_set1_ps(signedWeight), v));
}

// The quaternion product a * b, not commutative: BlendAdditive relies on which operand stands on
// the left.
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The kinds whose target object needs an awake after the write. The active flag is not among them,
// so WriteFloat looks for that kind itself.
bool IsMemberKind(int kind)
{
    return kind == AnimationBinder::kBindFloat || kind == AnimationBinder::kBindFloatToBool;
}

// Awakes a run of member writes to one object once, when the target changes
// and after the last. An awake may run scripts (a behaviour's enabled flag):
// Wrote answers whether it awoke one.
class MemberAwakeRun
{
public:
    // For writes to A, A, B the first two only remember A, the third awakes A and returns true,
    // and B waits for Finish. Other kinds leave the remembered object alone. The write itself has
    // already happened when this is called.
    bool Wrote(const BoundCurveDeprecated& bound)
    {
        if (!IsMemberKind(bound.GetKind()))
            return false;
        const bool awoke = m_Last != nullptr && m_Last != bound.targetObject;
        if (awoke)
            AwakeLast();
        // The new target is remembered only after the old one was awoken, since AwakeLast works on
        // these fields.
        m_Last = bound.targetObject;
        m_LastID = bound.targetInstanceID;
        return awoke;
    }
    // Must be called on each way out of a blend, or the last object written keeps its new values
    // without an awake. Clearing the pointer makes a second call do nothing.
    void Finish()
    {
        if (m_Last != nullptr)
            AwakeLast();
        m_Last = nullptr;
    }

private:
    void AwakeLast()
    {
        // Scripts may have run since the write. The ID must still lead to the same object before
        // it is dereferenced; an ID of 0 has nothing to look up and goes straight to the awake.
        if (m_LastID == 0 || Object::IDToPointer(m_LastID) == m_Last)
            m_Last->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    Object* m_Last = nullptr;
    int m_LastID = 0;
};

// What the blends read through pointers: the states' curves (inside their
// clips) and the bound curves. A write that runs scripts (an active flag's
// OnEnable and OnDisable, a behaviour's enabled flag through its awake) may
// change them meanwhile: a clip's curves cleared or set, a clip destroyed,
// states added or removed, the bindings rebuilt by a nested sample, an object
// destroyed. The blend stops then, and the next sample rebuilds.
class BlendInputs
{
public:
    // Takes a snapshot to compare against, so it has to be built after the bindings are up to date
    // and before the blend's first write.
    explicit BlendInputs(const Animation& animation)
        : m_Animation(animation)
        , m_StateCount(animation.GetAnimationStatesNoBuild().size())
        , m_Bound(animation.GetBoundCurves().data())
        , m_BoundCount(animation.GetBoundCurves().size())
        , m_Removals(GetObjectRemovalCount())
        , m_ClipChanges(ClipChanges())
    {
    }
    bool Changed() const
    {
        // Compares sizes, addresses and counters without reading through the old curve pointers,
        // which may no longer be valid. The removal count covers destroyed objects, and the
        // rebuild bit covers a request for new bindings that has not been carried out yet.
        return m_Animation.GetAnimationStatesNoBuild().size() != m_StateCount || m_Animation.GetBoundCurves().data() != m_Bound ||
               m_Animation.GetBoundCurves().size() != m_BoundCount || (m_Animation.GetDirtyMask() & Animation::kRebuild) != 0 ||
               GetObjectRemovalCount() != m_Removals || ClipChanges() != m_ClipChanges;
    }

private:
    // Only grows: each change of a state's clip counts, and so does a clip
    // destroyed (its states let go of it).
    std::uint64_t ClipChanges() const
    {
        // A state without a clip counts as 2^32. One that loses a clip with change count 7 thus
        // takes its share from 7 up to 4294967296; counting it as 0 would lower the sum, and
        // growth in another state could hide that.
        std::uint64_t changes = 0;
        for (const AnimationState* state : m_Animation.GetAnimationStatesNoBuild())
            changes += state->GetClip() != nullptr ? std::uint64_t(state->GetClip()->GetChangeCount()) : (std::uint64_t(1) << 32);
        return changes;
    }

    // Declared first because members are initialised in this order and ClipChanges() reads through
    // the reference to fill m_ClipChanges.
    const Animation& m_Animation;
    size_t m_StateCount;
    const BoundCurveDeprecated* m_Bound;
    size_t m_BoundCount;
    std::uint64_t m_Removals;
    std::uint64_t m_ClipChanges;
};

// A float write, then its member awake; true when scripts may have run.
bool WriteFloat(const BoundCurveDeprecated& bound, float value, MemberAwakeRun& awake)
{
    AnimationBinder::SetFloatValue(bound, value);
    // Setting an active flag can run scripts during the write itself, while a member write runs
    // them only through an awake, so both are reported to the caller.
    const bool activeFlag = bound.GetKind() == AnimationBinder::kBindGameObjectActive;
    return awake.Wrote(bound) || activeFlag;
}

// Immediate destruction stays refused while the blend holds pointers to the
// component's targets, as in the Animator's passes: what scripts destroy
// meanwhile goes at the end of the frame.
class ImmediateDestructionRefused
{
public:
    // The earlier setting is kept and put back, so when a script samples again inside a blend, the
    // inner scope ends with destruction still refused for the outer one.
    ImmediateDestructionRefused() : m_WasRefused(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~ImmediateDestructionRefused() { SetDisableImmediateDestruction(m_WasRefused); }
    ImmediateDestructionRefused(const ImmediateDestructionRefused&) = delete;
    ImmediateDestructionRefused& operator=(const ImmediateDestructionRefused&) = delete;

private:
    bool m_WasRefused;
};

void InsertCurveIDs(AnimationClip& clip, CurveIDLookup& table);

// The hash is cached in the record, with 0 meaning not computed yet, so later rebuilds skip the
// calculation. A nonzero cached hash is passed on as it stands.
template<class Record>
CurveID MakeID(Record& record, int classID, const char* attribute, MonoScript* script)
{
    CurveID id(record.path.c_str(), classID, attribute, script, std::uint32_t(record.hash));
    if (id.hash == 0)
    {
        id.CalculateHash();
        record.hash = int(id.hash);
    }
    return id;
}

CurveID MakeFloatID(AnimationClip::FloatCurve& record)
{
    MonoScript* script = record.script;
    return MakeID(record, record.classID, record.attribute.c_str(), script);
}

// The class number and attribute names here must equal those used when RebuildStateForEverything
// looks the curves up again; with a different ID a curve would not be found and its slot would
// stay unfilled.
void InsertCurveIDs(AnimationClip& clip, CurveIDLookup& table)
{
    for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
        AnimationBinder::InsertCurveIDIntoLookup(table, MakeID(record, 4, "m_LocalRotation", nullptr));
    for (AnimationClip::Vector3Curve& record : clip.GetPositionCurves())
        AnimationBinder::InsertCurveIDIntoLookup(table, MakeID(record, 4, "m_LocalPosition", nullptr));
    for (AnimationClip::Vector3Curve& record : clip.GetScaleCurves())
        AnimationBinder::InsertCurveIDIntoLookup(table, MakeID(record, 4, "m_LocalScale", nullptr));
    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
        AnimationBinder::InsertCurveIDIntoLookup(table, MakeFloatID(record));
}
} // namespace

// ---- The update --------------------------------------------------------------------

void Animation::UpdateAnimationInternal(double time)
{
    // One update runs in a fixed order: synced layers get a common time, the states advance,
    // queued plays are started, and the result is sampled once if something contributes or has
    // just stopped.
    ProfilerScope sample(gUpdate, this);
    StateWalk walk(*this);
    // Done before the states advance, so they move on from the shared position and speed.
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);

    // Room for the states present now. Receivers called during the walk may add more, which is why
    // stoppedCount is checked against the size before a pointer is stored.
    AnimationTempArray<AnimationState*> stopped(m_AnimationStates.size());
    size_t stoppedCount = 0;
    bool needsSample = false;
    // The index moves on only at the end of the body. After an erase, or when slot i holds another
    // state than before, the same index is handled again with what is there now.
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState* state = m_AnimationStates[i];
        // A true result marks a state that stopped in this update; it is kept for one last sample
        // below. States due for cleanup are left out because they are deleted further down in this
        // pass.
        if (state->GetEnabled() && state->UpdateAnimationState(time, *this) && !state->IsCleanupPending() &&
            stoppedCount < stopped.size())
            stopped[stoppedCount++] = state;
        // A receiver may have changed the list.
        if (i >= m_AnimationStates.size() || m_AnimationStates[i] != state)
            continue;
        // Before the state is sampled: a NaN time or weight would be blended
        // straight into the bound fields.
        if (state->RecoverNonFiniteState())
            ReportNonFiniteState(*state);
        // Tested after the advance and the recovery, so the weight that will really be blended
        // decides.
        if (IsContributing(*state))
            needsSample = true;
        // The state's flags are moved into the component's mask and cleared, so a change is
        // handled once, by the next SampleInternal.
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->IsCleanupPending())
        {
            DeleteState(state);
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
            m_DirtyMask |= kResort;
            // The cached active list may hold the deleted pointer. With the size at 0,
            // RebuildBoundStateMask computes the masks anew as soon as one state contributes, even
            // if a new state has the old address.
            m_ActiveAnimationStatesSize = 0;
            continue;
        }
        ++i;
    }

    // Runs after the walk so the remaining times are those after this update; a play started here
    // sets needsSample and is sampled at once.
    UpdateQueuedAnimations(needsSample);

    if (stoppedCount > 0)
    {
        // Starting queued plays may have removed a stopped state. Entries that no longer belong to
        // the component become null, so the cleanup loop skips what was never set up.
        for (size_t i = 0; i < stoppedCount; ++i)
            if (IsOwnState(stopped[i]))
                stopped[i]->SetupUnstoppedState();
            else
                stopped[i] = nullptr;
        SampleInternal();
        // Ownership is checked again because scripts run by the sample may have removed a state.
        for (size_t i = 0; i < stoppedCount; ++i)
            if (stopped[i] != nullptr && IsOwnState(stopped[i]))
                stopped[i]->CleanupUnstoppedState();
    }
    else if (needsSample)
    {
        SampleInternal();
    }
}

// Gives the enabled states of a layer one weighted average position, as a fraction of their
// length. With A at weight 0.75, length 2, time 1 and B at weight 0.25, length 4, time 3, the
// average is 0.5 * 0.75 + 0.75 * 0.25 = 0.5625, so A goes to 1.125 and B to 2.25. Speeds are
// averaged the same way.
void Animation::SyncLayerTime(int layer)
{
    double totalWeight = 0.0, normalizedTime = 0.0, normalizedSpeed = 0.0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        // A negative weight counts as zero, so it can neither pull the average backwards nor
        // shrink the divisor.
        const float weight = std::max(state->GetWeight(), 0.0f);
        const float length = state->GetLength();
        totalWeight += weight;
        // A clip of length 0 adds nothing rather than a division by zero.
        if (length != 0.0f)
        {
            normalizedTime += state->GetTime() / length * weight;
            normalizedSpeed += state->GetSpeed() / length * weight;
        }
    }
    // Guards the divisions below; a layer with practically no weight keeps its times and speeds.
    if (totalWeight <= kContributionThreshold)
        return;
    normalizedTime /= totalWeight;
    normalizedSpeed /= totalWeight;
    // States of weight 0 are moved too, so one that fades in later is already in step with the
    // others.
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        state->SetEffectiveSpeed(float(normalizedSpeed * state->GetLength()));
        state->SetTime(float(normalizedTime * state->GetLength()));
    }
}

// Starts a queued play once its fade is at least as long as what is left of the states it waits
// for, so the fade can begin before they end. With a fade of 0.3 it waits while 0.5 remains and
// starts when 0.25 remains. Sets needsSample when something started and otherwise leaves it as it
// was.
void Animation::UpdateQueuedAnimations(bool& needsSample)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    auto remaining = [](const AnimationState& state) {
        const int mode = state.GetWrapMode();
        if (mode == AnimationState::kDefault || mode == AnimationState::kOnce)
            return float(state.GetRange().second - state.GetTime());
        // Other wrap modes have no end to wait for, so a play with a finite fade stays queued for
        // as long as such a state is enabled among those it waits for.
        return kInfinity;
    };
    // Waits are measured on demand and reused by the following entries: one for all states and one
    // for the layer asked about last.
    bool haveAll = false, haveLayer = false;
    float allWait = 0.0f, layerWait = 0.0f;
    int cachedLayer = 0;
    for (size_t i = 0; i < m_Queued.size();)
    {
        QueuedAnimation& queued = m_Queued[i];
        const int layer = queued.state->GetLayer();
        float wait;
        if (queued.mode == kStopAll)
        {
            if (!haveAll)
            {
                // Starting at 0 means that with nothing enabled, or with states already past their
                // end, a fade of 0 is enough to start.
                allWait = 0.0f;
                for (AnimationState* state : m_AnimationStates)
                    if (state->GetEnabled())
                        allWait = std::max(allWait, remaining(*state));
                haveAll = true;
            }
            wait = allWait;
        }
        else
        {
            // Only enabled states on the queued state's own layer hold this play back; other
            // layers do not matter unless the mode is kStopAll.
            if (!haveLayer || cachedLayer != layer)
            {
                layerWait = 0.0f;
                for (AnimationState* state : m_AnimationStates)
                    if (state->GetEnabled() && state->GetLayer() == layer)
                        layerWait = std::max(layerWait, remaining(*state));
                haveLayer = true;
                cachedLayer = layer;
            }
            wait = layerWait;
        }
        if (queued.fadeTime < wait)
        {
            ++i;
            continue;
        }
        // Copied because queued refers into the vector, and the erase moves another entry there or
        // leaves the reference past the end.
        const QueuedAnimation start = queued;
        m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
        CrossFade(*start.state, start.fadeTime, start.mode, false);
        needsSample = true;
        // The play just started may change which states are enabled and for how long, so the next
        // entry, now at the same index, is measured afresh.
        haveAll = haveLayer = false;
    }
}

// Writes the pose for the states' present times and weights without advancing them or starting
// queued plays. When nothing contributes, the collected dirty bits stay in the mask for a later
// sample.
void Animation::Sample()
{
    StateWalk walk(*this);
    bool contributes = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (IsContributing(*state))
            contributes = true;
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }
    if (contributes)
        SampleInternal();
}

// ---- Sampling ----------------------------------------------------------------------------

void Animation::SampleInternal()
{
    ProfilerScope sample(gSample, this);
    // Comes before the rebuild test because a target that no longer resolves sets kRebuild, and
    // the bindings must be renewed before a blend writes through them.
    ValidateBoundCurves();
    if (m_DirtyMask & kRebuild)
        RebuildStateForEverything();
    if (m_DirtyMask & kResort)
    {
        // The weight functions get the states in list order, and bit k of a mask means entry k of
        // the active list, so a new order also invalidates that list.
        SortAnimationStates();
        m_DirtyMask &= ~kResort;
        m_ActiveAnimationStatesSize = 0;
    }
    // 0 stays when neither blend ran; BlendOptimized sets 1 and BlendGeneric sets 2.
    m_LastBlendKind = 0;
    const ImmediateDestructionRefused refused;
    if (!m_BoundCurves.empty())
    {
        bool complete = true;
        // False means the active list is too small and sends the blend down the generic path. With
        // no blended state at all, neither runs and complete stays true, so additive states still
        // apply.
        if (!RebuildBoundStateMask())
            complete = BlendGeneric();
        else if (m_ActiveAnimationStatesSize != 0)
            complete = BlendOptimized();
        // Skipped after a blend that stopped early, since the bound curves and the states' curve
        // pointers may be out of date.
        if (complete)
            BlendAdditive();
    }
    // A receiver's script (a rect's dimensions message) may sample this
    // component again, which can bind its curves anew: by index, the size
    // read again. Destruction is refused meanwhile, so each entry lives.
    const int mask = m_TransformChangeMask | (m_AnimatePhysics ? 16 : 0);
    // The blends write straight into the transforms, so the change is announced here, after the
    // writes. This also happens when a blend stopped early, because the curves before that point
    // have been written.
    for (size_t i = 0; i < m_AffectedRootTransforms.size(); ++i)
        m_AffectedRootTransforms[i]->SendTransformChanged(mask);
}

// Returns whether the bound targets still resolve. On the first mismatch it drops the bindings and
// asks for a rebuild, which SampleInternal carries out right after.
bool Animation::ValidateBoundCurves()
{
    ProfilerScope sample(gValidate, this);
    // Targets that resolved at the last check still do while no object has
    // left the ID map since.
    const std::uint64_t removals = GetObjectRemovalCount();
    if (removals == m_ValidatedRemovals)
        return true;
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        // The ID is resolved instead of looking at targetObject, which may point to a destroyed
        // object; only the addresses are compared.
        Object* found = bound.targetInstanceID != 0 ? Object::IDToPointer(bound.targetInstanceID) : nullptr;
        if (found == bound.targetObject)
            continue;
        profiler_begin(&gDestroyedTarget, this);
        // Both lists hold pointers to objects in the hierarchy, so they are emptied together.
        m_BoundCurves.clear();
        m_AffectedRootTransforms.clear();
        m_DirtyMask |= kRebuild;
        m_ValidatedRemovals = 0;
        profiler_end();
        return false;
    }
    m_ValidatedRemovals = removals;
    return true;
}

// Renews the bindings in three steps: collect the curve IDs of the clips, bind them to targets
// below the root transform, then give each state a slot array parallel to m_BoundCurves. Slot i of
// a state and bound curve i therefore speak of the same target.
void Animation::RebuildStateForEverything()
{
    ProfilerScope sample(gRebuild, this);
    CurveIDLookup table;
    AnimationBinder::InitCurveIDLookup(table);
    Tovix::GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
            if (state->GetClip() != nullptr)
                InsertCurveIDs(*state->GetClip(), table);
        AnimationBinder& binder = GetAnimationBinder();
        binder.BindCurves(table, *root, m_BoundCurves, m_AffectedRootTransforms, m_TransformChangeMask);
        // Has to precede the slot allocation: the slots are sized and indexed by the list that
        // remains after the removal.
        AnimationBinder::RemoveUnboundCurves(table, m_BoundCurves);

        for (AnimationState* state : m_AnimationStates)
        {
            // States without a clip get their slots too, so HasCurve can index them like the
            // others.
            state->AllocateCurves(int(m_BoundCurves.size()));
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            AnimationState::Curve* curves = state->GetCurves();
            auto assign = [&](const CurveID& id, const void* curve, int keyCount) {
                // A curve with fewer than two keys takes no part in the blend. BlendAdditive
                // depends on this when it reads key 0 without checking.
                if (keyCount < 2)
                    return;
                auto found = table.find(id);
                // A curve whose target was not found has no entry in the bound list and is passed
                // over.
                if (found == table.end() || found->second >= m_BoundCurves.size())
                    return;
                const BoundCurveDeprecated& bound = m_BoundCurves[found->second];
                const int kind = bound.GetKind();
                // The kind range is tested first because only for position, rotation and scale is
                // the target object cast to a Transform. Float curves are not subject to the
                // state's mixing choice.
                if (kind >= AnimationBinder::kBindTransformPosition && kind <= AnimationBinder::kBindTransformScale &&
                    !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                    return;
                // Points into the clip's own record, so it is valid only until the clip's curves
                // change or the clip goes away; BlendInputs watches for both.
                curves[found->second] = curve;
            };
            for (AnimationClip::QuaternionCurve& record : clip->GetRotationCurves())
                assign(MakeID(record, 4, "m_LocalRotation", nullptr), &record.curve, record.curve.GetKeyCount());
            for (AnimationClip::Vector3Curve& record : clip->GetPositionCurves())
                assign(MakeID(record, 4, "m_LocalPosition", nullptr), &record.curve, record.curve.GetKeyCount());
            for (AnimationClip::Vector3Curve& record : clip->GetScaleCurves())
                assign(MakeID(record, 4, "m_LocalScale", nullptr), &record.curve, record.curve.GetKeyCount());
            for (AnimationClip::FloatCurve& record : clip->GetFloatCurves())
                assign(MakeFloatID(record), &record.curve, record.curve.GetKeyCount());
        }
    }
    // Curve indices have new meanings now, so the state masks must be computed again.
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask &= ~kRebuild;
    m_ValidatedRemovals = 0; // the new targets are checked at the next sample
}

void Animation::SortAnimationStates()
{
    // Stable, so equal keys keep their list order and "the first state with
    // the name" does not depend on the sort.
    std::stable_sort(m_AnimationStates.begin(), m_AnimationStates.end(),
                     [](const AnimationState* a, const AnimationState* b) {
                         // Higher layers come first, and names within a layer run in descending
                         // order: (0, b), (1, a), (0, c) becomes (1, a), (0, c), (0, b).
                         if (a->GetLayer() != b->GetLayer())
                             return a->GetLayer() > b->GetLayer();
                         return a->GetName().compare(b->GetName()) > 0;
                     });
}

// Collects the contributing kBlend states and notes for each bound curve which of them drive it.
// Additive states are left to BlendAdditive. Returns false when the fixed array fills up before
// the end of the list.
bool Animation::RebuildBoundStateMask()
{
    bool changed = false;
    int count = 0;
    size_t i = 0;
    for (; i < m_AnimationStates.size() && count < kActiveStateCapacity; ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!IsContributing(*state) || state->GetBlendMode() != AnimationState::kBlend)
            continue;
        // Compared with the previous sample's entry before being overwritten, so an unchanged set
        // of states can keep its masks.
        if (m_ActiveAnimationStates[count] != state)
            changed = true;
        m_ActiveAnimationStates[count++] = state;
    }
    // The states left over are not examined; the generic path, which has no such limit, deals with
    // the list.
    if (count == kActiveStateCapacity && i < m_AnimationStates.size())
        return false;
    if (changed || count != m_ActiveAnimationStatesSize)
    {
        m_ActiveAnimationStatesSize = count;
        for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
        {
            std::uint32_t mask = 0;
            // If A and C are active in that order and only C animates this curve, the mask is
            // binary 10, that is 2. The bits limit kActiveStateCapacity to 32.
            for (int k = 0; k < count; ++k)
                if (HasCurve(*m_ActiveAnimationStates[k], curve))
                    mask |= 1u << k;
            m_BoundCurves[curve].stateMask = mask;
        }
    }
    return true;
}

// ---- Blending ----------------------------------------------------------------------------------

bool Animation::BlendOptimized()
{
    m_LastBlendKind = 1;
    const int count = m_ActiveAnimationStatesSize;
    float weights[kActiveStateCapacity];
    std::uint32_t weightsMask = 0;
    bool haveWeights = false;
    MemberAwakeRun awake;
    const BlendInputs inputs(*this);
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[i];
        const std::uint32_t mask = bound.stateMask;
        // A target that no active state drives keeps its present value instead of being set to
        // zero.
        if (mask == 0 || bound.GetKind() == AnimationBinder::kUnbound)
            continue;
        // The weights depend on the mask, so a run of curves driven by the same states computes
        // them once.
        if (!haveWeights || mask != weightsMask)
        {
            CalculateMaskedLayerWeights(m_ActiveAnimationStates, count, mask, weights);
            weightsMask = mask;
            haveWeights = true;
        }
        switch (bound.GetKind())
        {
        case AnimationBinder::kBindTransformPosition:
        case AnimationBinder::kBindTransformScale:
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (int k = 0; k < count; ++k)
                if (mask & (1u << k))
                    sum += CurveAt<Vector3f>(*m_ActiveAnimationStates[k], i).EvaluateClamp(
                               m_ActiveAnimationStates[k]->GetWrappedTime()) *
                           weights[k];
            *static_cast<Vector3f*>(bound.targetPtr) = sum;
            // The scale was written past the Transform, which has to work out its type from the
            // new value.
            if (bound.GetKind() == AnimationBinder::kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
            break;
        }
        case AnimationBinder::kBindTransformRotation:
        {
            // The sum is normalised before it is written, so weights that do not add up to 1 still
            // give a unit rotation.
            RotationSum sum;
            for (int k = 0; k < count; ++k)
                if (mask & (1u << k))
                    AddWeightedRotation(sum,
                                        CurveAt<Quaternionf>(*m_ActiveAnimationStates[k], i)
                                            .EvaluateClamp(m_ActiveAnimationStates[k]->GetWrappedTime()),
                                        weights[k]);
            *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(sum.Get());
            break;
        }
        default:
        {
            float value = 0.0f;
            for (int k = 0; k < count; ++k)
                if (mask & (1u << k))
                    value += CurveAt<float>(*m_ActiveAnimationStates[k], i)
                                 .EvaluateClamp(m_ActiveAnimationStates[k]->GetWrappedTime()) *
                             weights[k];
            // The write comes first, and the costlier comparison is made only if scripts may have
            // run.
            if (WriteFloat(bound, value, awake) && inputs.Changed())
            {
                // After a change, bound and the curve pointers may be invalid and are not touched
                // again. The last member target still gets its awake, and the false result keeps
                // BlendAdditive from running.
                m_DirtyMask |= kRebuild;
                awake.Finish();
                return false;
            }
            break;
        }
        }
    }
    awake.Finish();
    return true;
}

// The path for more states than the active list holds. It walks the whole list and computes
// weights for each bound curve anew, in an array sized to the state count, instead of using masks.
bool Animation::BlendGeneric()
{
    m_LastBlendKind = 2;
    const size_t count = m_AnimationStates.size();
    AnimationTempArray<float> weights(count);
    MemberAwakeRun awake;
    const BlendInputs inputs(*this);
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[i];
        if (bound.GetKind() == AnimationBinder::kUnbound)
            continue;
        CalculateGenericLayerWeights(m_AnimationStates.data(), int(count), i, weights.data());
        // Reads the weights by reference, so it is valid only after they were computed for curve
        // i. The threshold applies here to the computed weight: a state with a high weight of its
        // own can still drop out.
        auto takesPart = [&](size_t s) { return HasCurve(*m_AnimationStates[s], i) && weights[s] > kContributionThreshold; };
        // Stays false when no state takes part; the target then keeps its value, as with an empty
        // mask in BlendOptimized.
        bool contributed = false;
        switch (bound.GetKind())
        {
        case AnimationBinder::kBindTransformPosition:
        case AnimationBinder::kBindTransformScale:
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (size_t s = 0; s < count; ++s)
            {
                if (!takesPart(s))
                    continue;
                contributed = true;
                sum += CurveAt<Vector3f>(*m_AnimationStates[s], i).EvaluateClamp(m_AnimationStates[s]->GetWrappedTime()) *
                       weights[s];
            }
            if (!contributed)
                break;
            *static_cast<Vector3f*>(bound.targetPtr) = sum;
            if (bound.GetKind() == AnimationBinder::kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
            break;
        }
        case AnimationBinder::kBindTransformRotation:
        {
            RotationSum sum;
            for (size_t s = 0; s < count; ++s)
            {
                if (!takesPart(s))
                    continue;
                contributed = true;
                AddWeightedRotation(
                    sum, CurveAt<Quaternionf>(*m_AnimationStates[s], i).EvaluateClamp(m_AnimationStates[s]->GetWrappedTime()),
                    weights[s]);
            }
            if (contributed)
                *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(sum.Get());
            break;
        }
        default:
        {
            float value = 0.0f;
            for (size_t s = 0; s < count; ++s)
            {
                if (!takesPart(s))
                    continue;
                contributed = true;
                value += CurveAt<float>(*m_AnimationStates[s], i).EvaluateClamp(m_AnimationStates[s]->GetWrappedTime()) *
                         weights[s];
            }
            if (!contributed)
                break;
            if (WriteFloat(bound, value, awake) && inputs.Changed())
            {
                m_DirtyMask |= kRebuild;
                awake.Finish();
                return false;
            }
            break;
        }
        }
    }
    awake.Finish();
    return true;
}

// Lays additive states over the values now in the targets, so it must follow the normal blend.
// What is added is the curve's difference from its first key, scaled by the state's weight. Only
// position, rotation and scale take part; float curves are skipped.
void Animation::BlendAdditive()
{
    AnimationTempArray<AnimationState*> additive(m_AnimationStates.size());
    size_t count = 0;
    for (AnimationState* state : m_AnimationStates)
        if (state->GetBlendMode() == AnimationState::kAdditive && IsContributing(*state))
            additive[count++] = state;
    if (count == 0)
        return;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[i];
        const int kind = bound.GetKind();
        if (kind < AnimationBinder::kBindTransformPosition || kind > AnimationBinder::kBindTransformScale)
            continue;
        bool contributed = false;
        if (kind == AnimationBinder::kBindTransformRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(bound.targetPtr);
            for (size_t s = 0; s < count; ++s)
            {
                if (!HasCurve(*additive[s], i))
                    continue;
                contributed = true;
                const AnimationCurveTpl<Quaternionf>& curve = CurveAt<Quaternionf>(*additive[s], i);
                // The state's own weight is used, limited to 0 to 1, with no layer weighting.
                const float w = std::min(std::max(additive[s]->GetWeight(), 0.0f), 1.0f);
                const Quaternionf first = curve.GetKey(0).value;
                // Negating x, y and z inverts a unit rotation, so d is the turn from the first key
                // to the present one.
                Quaternionf d = Multiply(Quaternionf(-first.x, -first.y, -first.z, first.w),
                                         curve.EvaluateClamp(additive[s]->GetWrappedTime()));
                // d and -d are the same rotation; the one with positive w lies nearer the
                // identity, so the scaling below takes the short way.
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                // Moves from the identity towards d by w. For d of (0.6, 0, 0, 0.8) and w of 0.5
                // this gives (0.3, 0, 0, 0.9), normalised to about (0.316, 0, 0, 0.949).
                d = NormalizeOrIdentity(Quaternionf(d.x * w, d.y * w, d.z * w, (d.w - 1.0f) * w + 1.0f));
                // The turn goes on the right, so it acts in the frame of the value so far, and the
                // order of the additive states matters.
                value = Multiply(value, d);
            }
            if (contributed)
                *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeOrIdentity(value);
            continue;
        }
        Vector3f value = *static_cast<Vector3f*>(bound.targetPtr);
        for (size_t s = 0; s < count; ++s)
        {
            if (!HasCurve(*additive[s], i))
                continue;
            contributed = true;
            const AnimationCurveTpl<Vector3f>& curve = CurveAt<Vector3f>(*additive[s], i);
            const float w = std::min(std::max(additive[s]->GetWeight(), 0.0f), 1.0f);
            // With a first key of 1, a present value of 3 and a weight of 0.5, this adds 1. At the
            // first key's value it adds nothing.
            value += (curve.EvaluateClamp(additive[s]->GetWrappedTime()) - curve.GetKey(0).value) * w;
        }
        if (!contributed)
            continue;
        *static_cast<Vector3f*>(bound.targetPtr) = value;
        if (kind == AnimationBinder::kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
    }
}
