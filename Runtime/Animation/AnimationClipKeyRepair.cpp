/*
 * Repairs keyframes in place: keys with unusable times or non-finite values are dropped, oversized
 * values and slopes are clamped, and curves are put in time order. The curve overload works on a
 * copy of each key, starts a second array at the first change and assigns it back; the order check
 * then runs on what is left. The object-reference overload filters by time alone. Both report
 * their counts in a Result.
 */
#include "Runtime/Animation/AnimationClipKeyRepair.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AnimationKeyRepair
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

int ComponentCount(float) { return 1; }
int ComponentCount(const Vector3f&) { return 3; }
int ComponentCount(const Quaternionf&) { return 4; }
float& Component(float& value, int) { return value; }
float& Component(Vector3f& value, int i) { return value[i]; }
float& Component(Quaternionf& value, int i) { return value[i]; }

bool IsUsableTime(float time) { return std::fabs(time) <= kMaxKeyTime; } // false for NaN

// Clamps in place; true when the component changed.
bool ClampComponent(float& f, float limit)
{
    // NaN fails this test and would come out as -limit, so callers deal with NaN first. With a
    // limit of 1e9, -3e9 becomes -1e9.
    if (std::fabs(f) <= limit)
        return false;
    f = f > 0.0f ? limit : -limit;
    return true;
}

// +inf (a step) stays; NaN and -inf have no meaning and become flat.
bool RepairSlopeComponent(float& f)
{
    // Tested before the clamp, which would turn a step into an ordinary steep slope.
    if (f == kInfinity)
        return false;
    if (std::isnan(f) || f == -kInfinity)
    {
        f = 0.0f;
        return true;
    }
    return ClampComponent(f, kMaxKeySlope);
}

template<class T>
bool HasFiniteValue(const KeyframeTpl<T>& key)
{
    T value = key.value;
    for (int i = 0; i < ComponentCount(value); ++i)
        if (!std::isfinite(Component(value, i)))
            return false;
    return true;
}

template<class T>
bool ClampKey(KeyframeTpl<T>& key)
{
    bool changed = false;
    for (int i = 0; i < ComponentCount(key.value); ++i)
    {
        // The |= evaluates its right side even after a first change, so the remaining components
        // are repaired too; || would skip them.
        changed |= ClampComponent(Component(key.value, i), kMaxKeyValue);
        changed |= RepairSlopeComponent(Component(key.inSlope, i));
        changed |= RepairSlopeComponent(Component(key.outSlope, i));
    }
    return changed;
}
} // namespace

template<class T>
Result RepairKeys(AnimationCurveTpl<T>& curve)
{
    Result result;
    const typename AnimationCurveTpl<T>::KeyframeContainer& keys = curve.GetKeys();
    // The keys may borrow a resource image: the repaired ones go to storage
    // of the curve's own, and only when there is something to repair.
    typename AnimationCurveTpl<T>::KeyframeContainer repaired;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        KeyframeTpl<T> key = keys[i];
        const bool dropped = !IsUsableTime(key.time) || !HasFiniteValue(key);
        const bool clamped = !dropped && ClampKey(key);
        // The untouched prefix is copied once, at the first bad key, so this test must come before
        // the counts are raised. If key 2 of four is dropped, keys 0 and 1 are copied here and key
        // 3 is pushed below.
        if (!result.Changed() && (dropped || clamped))
            repaired.assign(keys.begin(), keys.begin() + i);
        result.droppedKeys += dropped;
        result.clampedKeys += clamped;
        if (result.Changed() && !dropped)
            repaired.push_back(key);
    }
    if (result.Changed())
        curve.Assign(repaired.begin(), repaired.end());
    // Sampling searches the times; not every reader puts them in order.
    auto earlier = [](const KeyframeTpl<T>& a, const KeyframeTpl<T>& b) { return a.time < b.time; };
    // NaN times are gone by now; with them the comparison would not be a valid ordering. Equal
    // times count as sorted.
    if (!std::is_sorted(curve.GetKeys().begin(), curve.GetKeys().end(), earlier))
    {
        repaired.assign(curve.GetKeys().begin(), curve.GetKeys().end());
        std::stable_sort(repaired.begin(), repaired.end(), earlier);
        curve.Assign(repaired.begin(), repaired.end());
        ++result.sortedCurves;
    }
    return result;
}

Result RepairKeys(std::vector<PPtrKeyframe>& keys)
{
    Result result;
    const auto end = std::remove_if(keys.begin(), keys.end(), [](const PPtrKeyframe& key) { return !IsUsableTime(key.time); });
    // Counted before the erase, which invalidates `end`.
    result.droppedKeys = int(keys.end() - end);
    keys.erase(end, keys.end());
    return result;
}

template Result RepairKeys(AnimationCurveTpl<float>&);
template Result RepairKeys(AnimationCurveTpl<Vector3f>&);
template Result RepairKeys(AnimationCurveTpl<Quaternionf>&);
} // namespace AnimationKeyRepair
