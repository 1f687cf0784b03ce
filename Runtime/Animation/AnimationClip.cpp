/*
 * Implements an animation clip: curve lists and events that can be edited, measured and stored,
 * beside a packed payload with its bindings. SetCurve edits legacy clips and reports through
 * ClipWasModified, which raises the change count, drops the payload if told to, resets the cached
 * time range and informs users and a global callback. Transfer reads and writes the fields in a
 * fixed order; after a read it checks the payload against its bindings and repairs the keys. The
 * payload's memory belongs to the clip's allocator, so pointer, size and allocator are reset
 * together.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Animation/AnimationClipKeyRepair.h"
#include "Runtime/Animation/MuscleClipPayload.h"
#include "Runtime/Animation/RotationCurveConversion.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/generic/ValueArray.h"
#include "Runtime/kinemar/generic/stringtable.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// One callback serves all clips. It gets the changed clip and its animation states; a null clip
// means that the clip is being destroyed.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// First keys down to this time count as zero, so rounding noise does not set off the warning about
// negative keys.
constexpr float kNegativeKeyTime = -0.00001f;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "x" 0, "y" 1, "z" 2, and "w" 3 where allowed; -1 otherwise.
int ComponentOf(const std::string& property, bool allowW)
{
    // Only the last character is looked at. A whole-channel name such as m_LocalRotation ends in n
    // and gives -1, and so does m_LocalPosition.w where w is not allowed.
    switch (property.empty() ? '\0' : property.back())
    {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    case 'w': return allowW ? 3 : -1;
    default: return -1;
    }
}

template<class Records>
typename Records::iterator FindByPath(Records& records, const std::string& path)
{
    // A linear search that returns the first match, so with two records on one path the later one
    // is never found.
    return std::find_if(records.begin(), records.end(), [&path](const auto& r) { return r.path == path; });
}

AnimationClip::FloatCurves::iterator FindFloatCurve(AnimationClip::FloatCurves& curves, const std::string& path,
                                                    int classID, MonoScript* script, const std::string& attribute)
{
    const PPtr<MonoScript> wanted(script);
    return std::find_if(curves.begin(), curves.end(), [&](const AnimationClip::FloatCurve& c) {
        return c.classID == classID && c.path == path && c.attribute == attribute && c.script == wanted;
    });
}

// clear() may keep the capacity; swapping with a temporary gives the memory back at once.
template<class T>
void FreeArray(T& array)
{
    T().swap(array);
}

// Callers start from the inverted range (infinity, -infinity), which any finite part replaces:
// folding in (1, 3) gives (1, 3), and then (0.5, 2) gives (0.5, 3).
void FoldRange(std::pair<float, float>& range, std::pair<float, float> part)
{
    range.first = std::min(range.first, part.first);
    range.second = std::max(range.second, part.second);
}

// Component `component` of a vector or quaternion record's curve as one float curve.
template<class T, int N>
bool ReadComponent(const AnimationCurveTpl<T>& source, int component, AnimationCurve& out)
{
    // All N components are expanded into temporary curves although one is kept, so a read costs
    // the whole record. The component must lie between 0 and N - 1; GetCurve rejects a negative
    // one before it calls this.
    AnimationCurve parts[N];
    AnimationCurve* pointers[N];
    for (int i = 0; i < N; ++i)
        pointers[i] = &parts[i];
    if constexpr (N == 4)
        ExpandQuaternionCurve(source, pointers);
    else
        ExpandVector3Curve(source, pointers);
    out = parts[component];
    return true;
}
} // namespace

// ---- Motion ----------------------------------------------------------------

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this) {}
Motion::~Motion() {}

IMPLEMENT_ABSTRACT_CLASS(Motion)

// ---- AnimationClip ---------------------------------------------------------

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimationClip::~AnimationClip()
{
    // Comes before anything is freed, while the state list is still filled, so the listener can
    // still reach the states that play this clip.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_AnimationStates);
    // The payload goes before the users are told, so a user that asks for the runtime asset in its
    // handler gets null and not memory about to be freed.
    CleanupKinemarData();
    NotifyObjectUsers(kDidModifyMotion);
    FreeArray(m_Events);
    FreeArray(m_PPtrCurves);
    FreeArray(m_FloatCurves);
    FreeArray(m_ScaleCurves);
    FreeArray(m_PositionCurves);
    FreeArray(m_RotationCurves);
    m_AnimationStates.clear();
}

void AnimationClip::InitializeClass()
{
    // Older stored data; registering twice keeps one entry.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    gDidModifyClipCallback = callback;
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Passing true below would throw away the payload that Transfer has just read.
    Super::AwakeFromLoad(mode);
    ClipWasModified(false);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    // Frames are divided by the rate, and a held reference lasts 1 / rate.
    if (!IsUsableSampleRate(m_SampleRate))
        m_SampleRate = kDefaultSampleRate;
    // A NaN time would break the order that AddRuntimeEvent searches by, and an infinite one would
    // stretch the clip's range without end.
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(),
                                  [](const AnimationEvent& event) { return !std::isfinite(event.time); }),
                   m_Events.end());
    // Any other value, as damaged data may hold, turns the clip into a legacy one without payload,
    // which then works from its curve lists alone.
    if (m_AnimationType == kLegacy || m_AnimationType == kGeneric || m_AnimationType == kHumanoid)
        return;
    CleanupKinemarData();
    m_AnimationType = kLegacy;
}

void AnimationClip::CleanupKinemarData()
{
    // The payload lives in the clip's allocator, so the pointer has to be cleared along with it or
    // it would dangle. The bindings describe the payload's values and mean nothing without it.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

// dropPayload is true when curves were edited, because the payload would no longer match them, and
// false for events or a load. The payload is dropped before users are notified, so that they do
// not pick up the old one. The inverted range makes a later GetRange compute it again.
void AnimationClip::ClipWasModified(bool dropPayload)
{
    ++m_ChangeCount;
    if (dropPayload)
        CleanupKinemarData();
    NotifyObjectUsers(kDidModifyMotion);
    m_CachedRange = std::make_pair(kInfinity, -kInfinity);
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

bool AnimationClip::IsRangeCacheValid() const
{
    // Only the inverted range counts as not yet computed. GetRange never stores that pair for an
    // empty clip, because it puts 0 to 1 in its place.
    return !(m_CachedRange.first >= kInfinity && m_CachedRange.second <= -kInfinity);
}

// Joins the time spans of all curves and events and caches the result until the next modification.
// Curves from 0.5 to 2 and an event at 3 give 0.5 to 3. For references and events the first and
// last entries are enough, provided that the lists are in time order. With a rate of 50, a last
// reference at 2 ends at 2.02.
std::pair<float, float> AnimationClip::GetRange()
{
    if (IsRangeCacheValid())
        return m_CachedRange;
    std::pair<float, float> range(kInfinity, -kInfinity);
    for (const QuaternionCurve& c : m_RotationCurves)
        FoldRange(range, c.curve.GetRange());
    for (const Vector3Curve& c : m_PositionCurves)
        FoldRange(range, c.curve.GetRange());
    for (const Vector3Curve& c : m_ScaleCurves)
        FoldRange(range, c.curve.GetRange());
    for (const FloatCurve& c : m_FloatCurves)
        FoldRange(range, c.curve.GetRange());
    // The last reference is held for one frame.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            FoldRange(range, std::make_pair(c.curve.front().time, c.curve.back().time + 1.0f / m_SampleRate));
    if (!m_Events.empty())
        FoldRange(range, std::make_pair(m_Events.front().time, m_Events.back().time));
    // Nothing contributed a time, so callers get 0 to 1 instead of an inverted span.
    if (range.first >= kInfinity && range.second <= -kInfinity)
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

// A non-legacy clip with a payload has the distance between its start and stop times as its
// length. Otherwise the result is the end of the range, not its width: keys from 1 to 3 give 3.
float AnimationClip::GetLength()
{
    if (m_AnimationType != kLegacy && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    return GetRange().second;
}

const kinemar::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset() const
{
    // Needs both a pointer and a nonzero size, so callers have to test only the returned pointer.
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

bool AnimationClip::HasMotionCurves() const
{
    const kinemar::animation::ClipMuscleConstant* payload = GetRuntimeAsset();
    return payload != nullptr && kinemar::animation::HasMotionCurves(*payload);
}

void AnimationClip::GetStats(AnimationClipStats& stats) const
{
    using namespace TovixEngine::Animation;
    // Zeroing first means that a clip without payload reports zero for every count.
    std::memset(&stats, 0, sizeof(stats));
    stats.size = int(m_MuscleClipSize);
    const kinemar::animation::ClipMuscleConstant* payload = GetRuntimeAsset();
    if (payload == nullptr)
        return;
    for (const GenericBinding& b : m_ClipBindingConstant.genericBindings)
    {
        ++stats.totalCurves;
        // Each binding counts as one curve, whatever the number of its components, and each
        // comparison adds 1 or 0. RectTransform has another class ID, so its bindings go on to the
        // cases below.
        if (b.classID == kTransformClassID)
        {
            stats.positionCurves += b.attribute == kBindTransformPosition;
            stats.rotationCurves += b.attribute == kBindTransformRotation;
            stats.scaleCurves += b.attribute == kBindTransformScale;
        }
        else if (b.isPPtrCurve)
            ++stats.pptrCurves;
        else if (IsMuscleBinding(b))
            ++stats.muscleCurves;
        else
            ++stats.genericCurves;
    }
    if (const kinemar::animation::Clip* clip = payload->m_Clip.Get())
    {
        stats.constantCurves = int(clip->m_ConstantClip.dataSize);
        stats.denseCurves = int(clip->m_DenseClip.m_CurveCount);
        stats.streamCurves = int(clip->m_StreamedClip.curveCount);
    }
}

void AnimationClip::AddRuntimeEvent(const AnimationEvent& event)
{
    // Events are kept in time order and fold into the clip's range: a NaN
    // time has no place in either.
    if (!std::isfinite(event.time))
    {
        ErrorStringObject("AnimationClip.AddEvent: the event's time must be finite", GetInstanceID());
        return;
    }
    // lower_bound puts the new event in front of those with the same time: adding one at 2 to
    // events at 1, 2 and 3 places it at index 1.
    const auto at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                                     [](const AnimationEvent& e, float t) { return e.time < t; });
    m_Events.insert(at, event);
    // Events are stored apart from the payload, so it can stay, but the new event may lie outside
    // the cached range.
    ClipWasModified(false);
}

// Events stay, so the range then comes from them alone, or is 0 to 1 if there are none.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// Does not go through ClipWasModified: the change count and the callback report the edit, while
// the payload and the cached range stay as they are and motion users are not notified.
void AnimationClip::EnsureQuaternionContinuity()
{
    ++m_ChangeCount;
    for (QuaternionCurve& c : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(c.curve);
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_AnimationStates);
}

// Fires the events that lie between two playback times. A forward window leaves out from and
// includes to, so in adjoining windows an event on the border fires once: with 0 to 1 and then 1
// to 2, an event at 1 belongs to the first.
void AnimationClip::FireAnimationEvents(float from, float to, Tovix::Component& target)
{
    if (from == to)
        return;
    // Receivers may add events: the count is taken once, and each receiver gets
    // a copy, since an insertion may move the list.
    const size_t count = m_Events.size();
    auto fire = [this, &target](size_t i) {
        AnimationEvent copy = m_Events[i];
        DeliverAnimationEvent(copy, nullptr, target);
    };
    if (from < to)
    {
        // For an event at 0, from < time cannot hold when playback starts at 0, so a first event
        // at 0 is fired here.
        if (from == 0.0f && count > 0 && m_Events[0].time == 0.0f)
            fire(0);
        // The size is tested again on each turn, because a receiver may also have shortened the
        // list.
        for (size_t i = 0; i < count && i < m_Events.size(); ++i)
            if (from < m_Events[i].time && m_Events[i].time <= to)
                fire(i);
        return;
    }
    // A from beyond to is treated as a wrap past the end: the tail is fired first, then the start.
    // Going from 1.8 to 0.3 fires an event at 1.9 and then one at 0.1.
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time > from)
            fire(i);
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time < to)
            fire(i);
}

// ---- Run-time curve editing ------------------------------------------------

void AnimationClip::SetCurve(const std::string& path, int classID, MonoScript* script, const std::string& propertyName,
                             const AnimationCurve* curve)
{
    using TovixEngine::Animation::IsTransformType;
    // The curve goes to one of four lists. Rotation, position and scale keep one joint curve per
    // path; everything else is a float curve found by path, class, script and attribute. A null
    // curve means removal.
    if (m_AnimationType != kLegacy)
    {
        ErrorStringObject("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", GetInstanceID());
        return;
    }
    ObjectAllocationRootScope root(this);
    if (classID == -1)
    {
        ErrorStringObject("Can't assign curve because the type does not inherit from Component.", GetInstanceID());
        return;
    }

    enum { kRotation, kPosition, kScale, kFloat } target = kFloat;
    // Each channel is known by two names. Position asks for class 4 exactly, so a RectTransform
    // position goes to the float list, while its rotation and scale use the joint lists.
    if (IsTransformType(classID) && (StartsWith(propertyName, "m_LocalRotation") || StartsWith(propertyName, "localRotation")))
        target = kRotation;
    else if (classID == 4 && (StartsWith(propertyName, "m_LocalPosition") || StartsWith(propertyName, "localPosition")))
        target = kPosition;
    else if (IsTransformType(classID) && (StartsWith(propertyName, "m_LocalScale") || StartsWith(propertyName, "localScale")))
        target = kScale;

    if (target == kFloat)
    {
        const FloatCurves::iterator found = FindFloatCurve(m_FloatCurves, path, classID, script, propertyName);
        // Removing a curve that does not exist is no change, so the payload stays and no one is
        // notified.
        if (curve == nullptr)
        {
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else if (found != m_FloatCurves.end())
            found->curve = *curve;
        else
        {
            FloatCurve record;
            record.path = path;
            record.attribute = propertyName;
            record.classID = classID;
            record.script = PPtr<MonoScript>(script);
            record.curve = *curve;
            m_FloatCurves.push_back(std::move(record));
        }
        ClipWasModified(true);
        return;
    }

    // Both tables are indexed by target, so their rows must keep the enum's order of rotation,
    // position, scale.
    static const char* const kChannels[3][2] = {
        {"m_LocalRotation", "localRotation"}, {"m_LocalPosition", "localPosition"}, {"m_LocalScale", "localScale"}};
    static const char* const kRemoveErrors[3][2] = {
        {"Can't remove individual animation rotation curve ", " you must remove the entire animation curve with m_LocalRotation."},
        {"Can't remove individual position animation curve ", " you must remove the entire animation curve with m_LocalPosition."},
        {"Can't remove individual scale animation curve ", " you must remove the entire animation curve with m_LocalScale."}};
    if (curve == nullptr)
    {
        // A key of the joint curve holds all components at once, so a single one cannot be taken
        // out: m_LocalPosition removes the record, m_LocalPosition.x is refused.
        if (propertyName != kChannels[target][0] && propertyName != kChannels[target][1])
        {
            const std::string message = kRemoveErrors[target][0] + propertyName + kRemoveErrors[target][1];
            ErrorStringObject(message.c_str(), GetInstanceID());
            return;
        }
        bool erased = false;
        if (target == kRotation)
        {
            const auto found = FindByPath(m_RotationCurves, path);
            // Assigns and tests in one step. erased remembers whether a record was found, so that
            // an unknown path does not count as a change.
            if ((erased = found != m_RotationCurves.end()))
                m_RotationCurves.erase(found);
        }
        else
        {
            Vector3Curves& list = target == kPosition ? m_PositionCurves : m_ScaleCurves;
            const auto found = FindByPath(list, path);
            if ((erased = found != list.end()))
                list.erase(found);
        }
        if (erased)
            ClipWasModified(true);
        return;
    }

    // The last letter picks the component: m_LocalRotation.w gives 3, while vectors refuse w.
    const int component = ComponentOf(propertyName, target == kRotation);
    if (target == kRotation)
    {
        QuaternionCurves::iterator found = FindByPath(m_RotationCurves, path);
        if (found == m_RotationCurves.end())
        {
            m_RotationCurves.push_back(QuaternionCurve());
            m_RotationCurves.back().path = path;
            // push_back may move the list and so invalidates the earlier iterator; it is taken
            // again from the end.
            found = m_RotationCurves.end() - 1;
        }
        // The record holds one joint curve, so setting x, y, z and w takes four calls that all
        // land on this same record.
        if (component >= 0)
            CombineCurve(*curve, component, found->curve);
    }
    else
    {
        Vector3Curves& list = target == kPosition ? m_PositionCurves : m_ScaleCurves;
        Vector3Curves::iterator found = FindByPath(list, path);
        if (found == list.end())
        {
            list.push_back(Vector3Curve());
            list.back().path = path;
            found = list.end() - 1;
        }
        if (component >= 0)
            CombineCurve(*curve, component, found->curve);
    }
    if (component < 0)
    {
        const std::string message = "Can't assign curve because " + propertyName + " is not a valid Transform property.";
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
    ClipWasModified(true);
}

bool AnimationClip::GetCurve(const std::string& path, int classID, MonoScript* script, const std::string& propertyName,
                             AnimationCurve& curve)
{
    const bool rotation = classID == 4 && StartsWith(propertyName, "m_LocalRotation");
    const bool position = classID == 4 && StartsWith(propertyName, "m_LocalPosition");
    const bool scale = classID == 4 && StartsWith(propertyName, "m_LocalScale");
    // The output curve is written only on success, so every false return leaves the caller's curve
    // as it was.
    if (rotation || position || scale)
    {
        // Exactly one of these pointers gets set, and rotation decides which one is read at the
        // end.
        const AnimationCurveQuat* quaternion = nullptr;
        const AnimationCurveVec3* vector = nullptr;
        if (rotation)
        {
            const auto found = FindByPath(m_RotationCurves, path);
            if (found == m_RotationCurves.end())
                return false;
            quaternion = &found->curve;
        }
        else
        {
            Vector3Curves& list = position ? m_PositionCurves : m_ScaleCurves;
            const auto found = FindByPath(list, path);
            if (found == list.end())
                return false;
            vector = &found->curve;
        }
        const int component = ComponentOf(propertyName, rotation);
        // The output is a single float curve, so a whole-channel name without a component letter
        // is refused here.
        if (component < 0)
        {
            const std::string message = "Can't get curve because " + propertyName + " is not a valid Transform property.";
            ErrorStringObject(message.c_str(), GetInstanceID());
            return false;
        }
        return rotation ? ReadComponent<Quaternionf, 4>(*quaternion, component, curve)
                        : ReadComponent<Vector3f, 3>(*vector, component, curve);
    }
    const FloatCurves::iterator found = FindFloatCurve(m_FloatCurves, path, classID, script, propertyName);
    if (found == m_FloatCurves.end())
        return false;
    curve = found->curve;
    return true;
}

// Appends without a search, so a path that is already present gets a second record. Unlike
// SetCurve it does not call ClipWasModified: the payload, the cached range and the users are left
// to the caller.
void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const std::string& path)
{
    ObjectAllocationRootScope root(this);
    m_RotationCurves.push_back(QuaternionCurve());
    m_RotationCurves.back().curve = curve;
    m_RotationCurves.back().path = path;
}

// Same terms as AddRotationCurve, as in the two methods below: no search for an existing record
// and no change notice.
void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const std::string& path)
{
    ObjectAllocationRootScope root(this);
    m_PositionCurves.push_back(Vector3Curve());
    m_PositionCurves.back().curve = curve;
    m_PositionCurves.back().path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const std::string& path)
{
    ObjectAllocationRootScope root(this);
    m_ScaleCurves.push_back(Vector3Curve());
    m_ScaleCurves.back().curve = curve;
    m_ScaleCurves.back().path = path;
}

void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const std::string& path, int classID,
                                  const std::string& attribute)
{
    // The record's script is not set here; a curve for a particular script class goes through
    // SetCurve.
    ObjectAllocationRootScope root(this);
    FloatCurve record;
    record.curve = curve;
    record.path = path;
    record.classID = classID;
    record.attribute = attribute;
    m_FloatCurves.push_back(std::move(record));
}

// ---- Compressed rotation curves -------------------------------------------

void AnimationClip::CompressCurves(std::vector<CompressedAnimationCurve>& out)
{
    // The output has one entry per rotation record, in the same order.
    out.clear();
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        out[i].CompressQuatCurve(m_RotationCurves[i]);
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Looking at the first key is enough as long as keys are in time order. One warning covers
        // the whole clip, however many curves have such keys.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < kNegativeKeyTime)
        {
            const std::string message = std::string("Animation Clip ") + GetName() +
                                        " contains negative time keys. This may cause your animation to look wrong, "
                                        "as negative time keys are not supported in compressed animation clips!";
            DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog, GetInstanceID());
            warned = true;
        }
    }
}

// Replaces the whole rotation list: afterwards there is one record for each packed entry, in the
// same order.
void AnimationClip::DecompressCurves(const std::vector<CompressedAnimationCurve>& in)
{
    ObjectAllocationRootScope root(this);
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        QuaternionCurve& record = m_RotationCurves[i];
        if (in[i].DecompressQuatCurve(record))
            continue;
        // Damaged packed data: an empty curve, never a partial one.
        record = QuaternionCurve();
        // The reset above also cleared the path. Putting it back lets the empty record still name
        // its transform.
        record.path = in[i].m_Path;
        const std::string message = std::string("Animation Clip ") + GetName() + ": the compressed rotation curve '" +
                                    in[i].m_Path + "' is damaged and was left empty.";
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
}

// ---- Stored form -----------------------------------------------------------

namespace
{
// If a piece did not end on a word border, ReverseWords would be given a split word and leave its
// bytes unreversed.
constexpr size_t kSwapPieceBytes = 16 * 1024; // a multiple of 4

// Reverses the bytes of `count` 4-byte words in place; SSE2, which every
// x86-64 CPU has, four words at a time.
void ReverseWords(std::uint8_t* bytes, size_t count)
{
    size_t i = 0;
    // Unaligned loads and stores are used, so the buffer needs no 16-byte alignment.
    for (; i + 4 <= count; i += 4)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * 4));
        // Swaps the two 16-bit halves of each word; the next line swaps the bytes within each
        // half. 11 22 33 44 becomes 33 44 11 22 and then 44 33 22 11. SSE2 has no general byte
        // shuffle, hence the two steps.
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i * 4), v);
    }
    // Takes the last zero to three words one by one; memcpy keeps the access valid at any
    // alignment.
    for (; i < count; ++i)
    {
        std::uint32_t word;
        std::memcpy(&word, bytes + i * 4, 4);
        word = __builtin_bswap32(word);
        std::memcpy(bytes + i * 4, &word, 4);
    }
}

// Keys are floats only: in the other byte order a curve's keys are still one
// block read, each 4-byte word reversed in place. Resource-image arrays take
// the ordinary path.
template<class T>
void ReadSwappedCurve(AnimationCurveTpl<T>& curve, StreamedBinaryRead<true>& transfer)
{
    typedef KeyframeTpl<T> Key;
    static_assert(sizeof(Key) % 4 == 0, "keys are whole 4-byte words");
    if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
    {
        transfer.Transfer(curve, "curve");
        return;
    }
    // The reads follow the stored order of a curve: key count, keys, then the two infinity modes.
    // Leaving one out would shift everything that is read afterwards.
    std::int32_t count = 0;
    transfer.TransferBasicData(count);
    typename AnimationCurveTpl<T>::KeyframeContainer& keys = curve.GetKeysForEditing();
    // The count comes from the data, so it is tested before it sizes the container; a refused
    // count gives a curve without keys.
    if (!transfer.CheckArrayCount(count, sizeof(Key)))
        keys.clear();
    else
    {
        keys.resize_uninitialized(static_cast<size_t>(count));
        // In cache-sized pieces, each reversed while it is still in the cache.
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(keys.data());
        const size_t total = static_cast<size_t>(count) * sizeof(Key);
        // The total is a multiple of 4 because each key is, and so every piece is too: 40000 bytes
        // go as 16384, 16384 and 7232, which are 4096, 4096 and 1808 words.
        for (size_t done = 0; done < total;)
        {
            const size_t piece = std::min(total - done, kSwapPieceBytes);
            transfer.GetCachedReader().Read(bytes + done, piece);
            ReverseWords(bytes + done, piece / 4);
            done += piece;
        }
    }
    std::int32_t pre = 0, post = 0;
    transfer.TransferBasicData(pre);
    transfer.TransferBasicData(post);
    curve.SetPreInfinity(FromInternalInfinity(pre));
    curve.SetPostInfinity(FromInternalInfinity(post));
    // The keys were filled in directly, so anything the curve had cached from its old keys must
    // go.
    curve.InvalidateCache();
}

template<class T, class TransferFunction>
void TransferCurve(AnimationCurveTpl<T>& curve, TransferFunction& transfer)
{
    // Decided at compile time: ReadSwappedCurve takes this one reader type, so an ordinary if
    // would not compile for the other transfers.
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<true>>)
        ReadSwappedCurve(curve, transfer);
    else
        transfer.Transfer(curve, "curve");
}
} // namespace

template<class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

template<class TransferFunction>
void AnimationClip::QuaternionCurve::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order in a binary stream, here and in the records below, so
    // swapping two of them would misread stored clips.
    TransferCurve(curve, transfer);
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::Vector3Curve::Transfer(TransferFunction& transfer)
{
    TransferCurve(curve, transfer);
    transfer.Transfer(path, "path");
}

template<class TransferFunction>
void AnimationClip::FloatCurve::Transfer(TransferFunction& transfer)
{
    TransferCurve(curve, transfer);
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClip::PPtrCurve::Transfer(TransferFunction& transfer)
{
    // Uses the ordinary path for every transfer, because reference keys are not made of floats
    // alone.
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    enum { kListMeta = 1 };
    std::vector<CompressedAnimationCurve> compressed;
    if constexpr (TransferFunction::IsReading())
    {
        // m_Compressed has to be read before this point. In a compressed clip the plain list goes
        // into a throwaway, which moves the stream on and leaves the member alone.
        QuaternionCurves dropped;
        transfer.Transfer(m_Compressed ? dropped : m_RotationCurves, "m_RotationCurves", kListMeta);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kListMeta);
        bool present = true;
        // This kind of read may not find the packed list at all. Unpacking the empty vector would
        // then resize the rotation curves to nothing.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            present = transfer.DidReadLastProperty();
        if (m_Compressed && present)
            DecompressCurves(compressed);
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // Both lists are written in either mode, so the layout does not depend on the flag; the
        // one not in use is written empty.
        QuaternionCurves none;
        transfer.Transfer(m_Compressed ? none : m_RotationCurves, "m_RotationCurves", kListMeta);
        if (m_Compressed)
            CompressCurves(compressed);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kListMeta);
    }
    else
    {
        // Transfers that neither read nor write still visit both fields, with the packed list
        // empty.
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kListMeta);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kListMeta);
    }
}

template<class TransferFunction>
void AnimationClip::TransferPayload(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The payload holds no references.
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        if (m_MuscleClip != nullptr)
            TransferMuscleClipPayload(transfer, m_ClipAllocator, m_MuscleClipSize, m_MuscleClip);
        else
        {
            // A clip without payload writes a default one and keeps none:
            // writing (and copying) must not change the source.
            kinemar::memory::ChainedAllocator scratch;
            // The local pointer stands in for m_MuscleClip, which stays null. The default payload
            // goes away with scratch at the end of the block, and the transfer's user data is
            // cleared before that.
            kinemar::animation::ClipMuscleConstant* defaults = nullptr;
            TransferMuscleClipPayload(transfer, scratch, m_MuscleClipSize, defaults);
            transfer.SetUserData(nullptr);
        }
    }
    else
        TransferMuscleClipPayload(transfer, m_ClipAllocator, m_MuscleClipSize, m_MuscleClip);
}

// Must run after the bindings have been read or converted, since the check takes them together
// with the payload. A payload that fails is dropped with its bindings; the curve lists stay.
void AnimationClip::CheckPayloadAfterRead()
{
    if (m_MuscleClip != nullptr && !CheckLoadedPayload(*m_MuscleClip, m_ClipBindingConstant.genericBindings,
                                                       m_ClipAllocator, GetName(), GetInstanceID()))
        CleanupKinemarData();
}

void AnimationClip::RepairKeysAfterRead()
{
    using AnimationKeyRepair::RepairKeys;
    // Adds up the results of all lists, so a clip with many bad keys gives one warning and a clip
    // with none returns silently.
    AnimationKeyRepair::Result result;
    for (QuaternionCurve& c : m_RotationCurves)
        result.Add(RepairKeys(c.curve));
    for (Vector3Curve& c : m_PositionCurves)
        result.Add(RepairKeys(c.curve));
    for (Vector3Curve& c : m_ScaleCurves)
        result.Add(RepairKeys(c.curve));
    for (FloatCurve& c : m_FloatCurves)
        result.Add(RepairKeys(c.curve));
    for (PPtrCurve& c : m_PPtrCurves)
        result.Add(RepairKeys(c.curve));
    if (!result.Changed())
        return;
    // Dropped keys can shorten the clip, so a range computed earlier no longer holds.
    m_CachedRange = std::make_pair(kInfinity, -kInfinity);
    const std::string message = std::string("Animation Clip ") + GetName() + ": " +
                                std::to_string(result.droppedKeys) +
                                " keys without a usable time or value were dropped and " +
                                std::to_string(result.clampedKeys) +
                                " keys had their values or slopes brought within range.";
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

void AnimationClip::ConvertOldBindings()
{
    using namespace TovixEngine::Animation;
    // Derives bindings from the value layout inside the payload. If any link on the way is null or
    // the layout is empty, there is nothing to convert and the bindings already read stay as they
    // are.
    if (m_MuscleClip == nullptr)
        return;
    const kinemar::animation::Clip* clip = m_MuscleClip->m_Clip.Get();
    if (clip == nullptr)
        return;
    const kinemar::ValueArrayConstant* layout = clip->m_Binding.Get();
    if (layout == nullptr || layout->m_Count == 0)
        return;
    const kinemar::ValueConstant* values = layout->m_ValueArray.Get();
    const std::uint32_t positionX = kinemar::CRCKey(kinemar::ePositionX);
    const std::uint32_t quaternionX = kinemar::CRCKey(kinemar::eQuaternionX);
    const std::uint32_t scaleX = kinemar::CRCKey(kinemar::eScaleX);
    // There is no fixed step: a channel takes several consecutive values but becomes one binding.
    // With a position, a rotation and one float, i goes 0, 3, 7 and ends at 8, which gives three
    // bindings.
    for (std::uint32_t i = 0; i < layout->m_Count;)
    {
        const kinemar::ValueConstant& value = values[i];
        GenericBinding binding;
        // Only the type of a channel's first component is tested, so each step must land on one. A
        // wrong step would turn a y or z value into an animator binding.
        if (value.m_TypeID == positionX || value.m_TypeID == quaternionX || value.m_TypeID == scaleX)
        {
            binding.path = value.m_ID;
            binding.classID = kTransformClassID;
            binding.attribute = value.m_TypeID == positionX ? kBindTransformPosition
                                : value.m_TypeID == quaternionX ? kBindTransformRotation : kBindTransformScale;
            i += value.m_TypeID == quaternionX ? 4 : 3;
        }
        else
        {
            // Here the value's ID becomes the attribute and the path keeps its default, whereas a
            // transform channel uses the ID as its path.
            binding.attribute = value.m_ID;
            binding.classID = kAnimatorClassID;
            i += 1;
        }
        m_ClipBindingConstant.genericBindings.push_back(binding);
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    enum { kClipVersion = 4, kListMeta = 1, kFlagMeta = 0x10 };
    // The order of the calls is the stored layout. Some of it also matters to the code:
    // m_Compressed comes before the rotation curves that depend on it, and the bindings come
    // before the payload check.
    Super::Transfer(transfer);
    transfer.SetVersion(kClipVersion);
    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed", kFlagMeta);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kFlagMeta);
    // Pads after the small flags, so that the fields that follow start at an aligned position.
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kListMeta);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kListMeta);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kListMeta);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kListMeta);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    TransferPayload(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    // Has to come before the payload check, which needs the converted bindings.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        ConvertOldBindings();
    if constexpr (TransferFunction::IsReading())
        CheckPayloadAfterRead();
    transfer.Transfer(m_Events, "m_Events", kListMeta);
    // Comes after all the curve lists, so keys unpacked from compressed rotation curves are
    // repaired as well.
    if constexpr (TransferFunction::IsReading())
        RepairKeysAfterRead();
}

// The template bodies are visible only in this file, so a transfer type that other code uses with
// these records has to be instantiated here, or linking fails.
template void AnimationClip::Transfer(StreamedBinaryWrite<true>&);
// Tooling writes older clip layouts from the records.
template void AnimationClip::QuaternionCurve::Transfer(StreamedBinaryWrite<false>&);
template void AnimationClip::QuaternionCurve::Transfer(ProxyTransfer&);
template void AnimationClip::Vector3Curve::Transfer(StreamedBinaryWrite<false>&);
template void AnimationClip::Vector3Curve::Transfer(ProxyTransfer&);

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)
IMPLEMENT_CLASS_HAS_INIT(AnimationClip)
