/*
 * Builds, repairs, measures and evaluates curves that vary between a min and a max. The keyed
 * curves, the scalar and the mode are the source data; the optimized polynomials are derived from
 * them with the scalar built in, so a change to the source needs a rebuild. When the optimized
 * form cannot be built, evaluation falls back to the keys and the integrated ranges to a general
 * polynomial form made on the spot.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemValueLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// In the other modes the min keys may hold anything, since they are not read for the result.
bool UsesMinCurve(int16_t mode)
{
    return mode == kMinMaxRandomBetweenTwoCurves || mode == kMinMaxRandomBetweenTwoScalars;
}

// Widens by the cubic's value at each root x of its derivative with
// 0 <= x < length (single precision, as the cubic is evaluated).
void WidenByDerivativeRoots(Vector2f& range, const float* coeff, float start, float end)
{
    // The derivative of ax^3 + bx^2 + cx + d is 3ax^2 + 2bx + c. Coefficients 0, -1, 1, 0 give the
    // root 0.5, where the cubic peaks at 0.25.
    const float a3 = 3.0f * coeff[0];
    const float b2 = 2.0f * coeff[1];
    const float c = coeff[2];
    float roots[2];
    int count = 0;
    // With almost no quadratic term the derivative is a line, and the quadratic formula would
    // divide by nearly 0. If the linear term is tiny too, the slope is taken as constant and there
    // is no turning point to add.
    if (std::fabs(a3) < 1e-5f)
    {
        if (std::fabs(b2) > 1e-5f)
            roots[count++] = -c / b2;
    }
    else
    {
        const float disc = b2 * b2 - 4.0f * a3 * c;
        // A negative discriminant means the cubic has no turning point, so the segment's ends
        // alone bound it.
        if (disc >= 0.0f)
        {
            const float root = std::sqrt(disc);
            roots[count++] = (root - b2) * (0.5f / a3);
            roots[count++] = (-root - b2) * (0.5f / a3);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        const float x = roots[i];
        // x counts from the segment's start, and roots outside the segment belong to no visible
        // part of the curve. The end value is left to the caller.
        if (x >= 0.0f && start + x < end)
            CalculateMinMax(range, ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]);
    }
}
}

bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& keyedCurves, float scalar, int16_t mode)
{
    // A failure here leaves the min polynomial as it was, so the result must be checked before the
    // pair is used.
    if (!polyCurves.max.BuildOptimizedCurve(keyedCurves.max, scalar))
        return false;
    // Single-curve modes build min from the max keys too, so blending the pair by a random factor
    // still gives that one curve.
    return polyCurves.min.BuildOptimizedCurve(UsesMinCurve(mode) ? keyedCurves.min : keyedCurves.max, scalar);
}

// The general form reports no failure, which makes it the fallback for keys that the optimized
// form rejects.
void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& keyedCurves, float scalar, int16_t mode)
{
    polyCurves.max.BuildCurve(keyedCurves.max, scalar);
    polyCurves.min.BuildCurve(UsesMinCurve(mode) ? keyedCurves.min : keyedCurves.max, scalar);
}

bool CurvesSupportProcedural(const MinMaxAnimationCurves& keyedCurves, int16_t mode)
{
    if (!PolynomialCurve::IsValidCurve(keyedCurves.max))
        return false;
    return !UsesMinCurve(mode) || PolynomialCurve::IsValidCurve(keyedCurves.min);
}

// Widens the range passed in and does not reset it, so calls for several curves can be chained. A
// curve without keys leaves it untouched.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < n; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        WidenByDerivativeRoots(range, cache.coeff, start, end);
        const float x = end - start;
        CalculateMinMax(range, ((cache.coeff[0] * x + cache.coeff[1]) * x + cache.coeff[2]) * x + cache.coeff[3]);
    }
}

// The defaults describe a constant 1. Scalar mode returns before Evaluate looks at
// usesOptimizedCurves, so the flag can start false.
MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), usesOptimizedCurves(false)
{
    SetPolynomialCurveToValue(keyedCurves.max, optimizedCurves.max, 1.0f);
    SetPolynomialCurveToValue(keyedCurves.min, optimizedCurves.min, 0.0f);
}

namespace
{
// Whether the key had to change.
bool RepairKey(AnimationCurve::Keyframe& key)
{
    const AnimationCurve::Keyframe before = key;
    key.time = FiniteSettingOr(key.time, 0.0f);
    key.value = FiniteSettingOr(key.value, 0.0f);
    // +inf is how a stepped tangent is stored.
    if (key.inSlope != std::numeric_limits<float>::infinity())
        key.inSlope = FiniteSettingOr(key.inSlope, 0.0f);
    if (key.outSlope != std::numeric_limits<float>::infinity())
        key.outSlope = FiniteSettingOr(key.outSlope, 0.0f);
    // The byte comparison covers all the fields at once.
    return std::memcmp(&before, &key, sizeof(key)) != 0;
}

void RepairKeys(AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    // The first pass only looks, stopping at the first bad key, so a curve that needs no repair
    // keeps its key storage.
    bool changed = false;
    for (int i = 0; i < n && !changed; ++i)
    {
        AnimationCurve::Keyframe key = curve.GetKey(i);
        changed = !std::isfinite(key.time) || RepairKey(key);
    }
    if (!changed)
        return;
    // The keys may borrow a resource image: the repaired ones are a copy.
    std::vector<AnimationCurve::Keyframe> keys;
    keys.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        AnimationCurve::Keyframe key = curve.GetKey(i);
        // A key at no time cannot be placed on the curve.
        if (!std::isfinite(key.time))
            continue;
        // Runs after the time test, because RepairKey would replace the bad time and the key could
        // no longer be recognised as one to drop.
        RepairKey(key);
        keys.push_back(key);
    }
    // Clamping keeps the keys in time order; dropped keys only shorten it.
    curve.Assign(keys.data(), keys.data() + keys.size());
}
}

void MinMaxCurve::RepairStoredValues()
{
    // Modules treat an infinite scalar in their own way (a lifetime takes
    // the longest one, a rate none).
    if (!std::isinf(scalar))
        scalar = FiniteSettingOr(scalar, 0.0f);
    // Both key sets are repaired whatever the mode, so a later mode change finds repaired min
    // keys. The polynomials are not rebuilt here.
    RepairKeys(keyedCurves.max);
    RepairKeys(keyedCurves.min);
}

void MinMaxCurve::LimitInfiniteScalar()
{
    // A finite scalar returns without the cost of a rebuild.
    if (!std::isinf(scalar))
        return;
    scalar = scalar > 0.0f ? kMaxParticleSetting : -kMaxParticleSetting;
    BuildCurves();
}

void MinMaxCurve::SetScalar(float value)
{
    // The polynomials contain the scalar, so they would keep giving the old values without the
    // rebuild.
    scalar = value;
    BuildCurves();
}

void MinMaxCurve::SetMinMaxState(int16_t state)
{
    // The mode decides which keys the min polynomial comes from, so whether the optimized form
    // fits has to be decided again.
    minMaxState = state;
    RebuildCurves();
}

bool MinMaxCurve::BuildCurves()
{
    // Returns whether the optimized form was built but does not store it; RebuildCurves is the one
    // that updates usesOptimizedCurves.
    return ::BuildCurves(optimizedCurves, keyedCurves, scalar, minMaxState);
}

void MinMaxCurve::RebuildCurves()
{
    usesOptimizedCurves = BuildCurves();
}

Vector2f MinMaxCurve::FindMinMax() const
{
    const float inf = std::numeric_limits<float>::infinity();
    // An inverted range, so the first value added becomes both minimum and maximum.
    Vector2f range(inf, -inf);
    CalculateCurveRangesValue(range, keyedCurves.max);
    if (UsesMinCurve(minMaxState))
        CalculateCurveRangesValue(range, keyedCurves.min);
    return Vector2f(range.x * scalar, range.y * scalar);
}

namespace
{
// The range of the integral (twice: of the double integral) through a copy of
// the optimized curves, else through the general form built from the keys.
template<bool kTwice>
Vector2f IntegratedRange(const MinMaxCurve& curve)
{
    // Taken by value because integration changes the coefficients in place, and Evaluate still
    // needs the curve's own ones.
    auto range = [](auto curves) {
        if constexpr (kTwice)
        {
            curves.DoubleIntegrate();
            return curves.FindMinMaxDoubleIntegrated();
        }
        else
        {
            curves.Integrate();
            return curves.FindMinMaxIntegrated();
        }
    };
    if (curve.usesOptimizedCurves)
        return range(curve.optimizedCurves);
    // The scalar goes into the general form as well, so neither branch scales its result
    // afterwards.
    MinMaxPolyCurves general;
    BuildCurves(general, curve.keyedCurves, curve.scalar, curve.minMaxState);
    return range(general);
}
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    return IntegratedRange<false>(*this);
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    // A double integral over normalised age grows with the square of the lifetime, a single one
    // with the lifetime itself.
    return IntegratedRange<true>(*this);
}

float Evaluate(const MinMaxCurve& curve, float t, float random)
{
    const int16_t mode = curve.minMaxState;
    if (mode == kMinMaxRandomBetweenTwoScalars)
    {
        // A curve without keys reads 0 for its missing first key.
        const float maxValue = GetFirstKeyValue(curve.keyedCurves.max);
        const float minValue = GetFirstKeyValue(curve.keyedCurves.min);
        // Random 1 gives the max and 0 the min: scalar 2, max 1, min 0.5 and random 0.25 give 0.5
        // + 0.75 = 1.25.
        return curve.scalar * maxValue * random + minValue * curve.scalar * (1.0f - random);
    }
    if (mode == kMinMaxScalar)
        return curve.scalar;
    // No scaling here, as the polynomials already include the scalar; the keyed path below has to
    // apply it itself.
    if (curve.usesOptimizedCurves)
        return curve.optimizedCurves.Evaluate(t, random);
    const float v = curve.keyedCurves.max.Evaluate(t) * curve.scalar;
    if (mode == kMinMaxRandomBetweenTwoCurves)
        return v * random + curve.keyedCurves.min.Evaluate(t) * curve.scalar * (1.0f - random);
    return v;
}
