#pragma once
// The repair of a read clip's legacy keys. Sampling builds a cubic from two
// neighbouring keys: a key without a time, or with a value or slope that is
// not finite, turns the whole segment (and the Transform or member it is
// written to) into NaN, and huge finite times, values or slopes overflow in
// the cubic's coefficients. A read curve therefore keeps only keys with a
// finite time within kMaxKeyTime and finite values; values and slopes are
// clamped to what the cubic can still combine. A +inf slope marks a stepped
// key and is kept; NaN and -inf slopes become flat (0).
#include "Runtime/Math/AnimationCurve.h"

#include <vector>

struct PPtrKeyframe;

namespace AnimationKeyRepair
{
// Seconds: past this a float no longer tells frames apart.
constexpr float kMaxKeyTime = 1e6f;
// Per component; squares and sums of a few stay far below the float range.
constexpr float kMaxKeyValue = 1e9f;
constexpr float kMaxKeySlope = 1e9f;

// What a repair did to one curve.
struct Result
{
    int droppedKeys = 0;
    int clampedKeys = 0;
    int sortedCurves = 0;
    bool Changed() const { return droppedKeys != 0 || clampedKeys != 0; }
    void Add(const Result& other)
    {
        droppedKeys += other.droppedKeys;
        clampedKeys += other.clampedKeys;
        sortedCurves += other.sortedCurves;
    }
};

// Keys read out of time order are put in order (stable).
template<class T> Result RepairKeys(AnimationCurveTpl<T>& curve);
// Object-reference keys carry no value to repair: only their times.
Result RepairKeys(std::vector<PPtrKeyframe>& keys);
} // namespace AnimationKeyRepair
