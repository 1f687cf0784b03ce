#pragma once
// Min-max curves: the settings of particle modules. A value is a constant,
// a keyed curve over normalised time 0..1, a random blend of two curves or of
// two constants, always times a scalar. The per-particle loops evaluate the
// polynomial form of the keyed curves (scalar multiplied in) when the keys
// allow it.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

enum MinMaxCurveState
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxRandomBetweenTwoCurves = 2,
    kMinMaxRandomBetweenTwoScalars = 3
};

// How a per-particle loop evaluates a curve (GetCurveEvalMode).
enum ParticleSystemCurveEvalMode
{
    kCurveEvalScalar = 0,
    kCurveEvalOptimized = 1,
    kCurveEvalOptimizedMinMax = 2,
    kCurveEvalKeyed = 3
};

// The keyed curves as authored: empty, clamped on both sides.
struct MinMaxAnimationCurves
{
    AnimationCurve max;
    AnimationCurve min;
};

// The max member's and the min member's fitted form, evaluated and
// integrated together.
template<class Curve>
struct MinMaxCurvePair
{
    Curve max;
    Curve min;

    float Evaluate(float t, float random) const { return min.Evaluate(t) * (1.0f - random) + max.Evaluate(t) * random; }
    float EvaluateIntegrated(float t, float random) const
    {
        return min.EvaluateIntegrated(t) * (1.0f - random) + max.EvaluateIntegrated(t) * random;
    }
    float EvaluateDoubleIntegrated(float t, float random) const
    {
        return min.EvaluateDoubleIntegrated(t) * (1.0f - random) + max.EvaluateDoubleIntegrated(t) * random;
    }
    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    // The smaller minimum and the larger maximum of the two members.
    Vector2f FindMinMaxIntegrated() const { return Combine(min.FindMinMaxIntegrated(), max.FindMinMaxIntegrated()); }
    Vector2f FindMinMaxDoubleIntegrated() const { return Combine(min.FindMinMaxDoubleIntegrated(), max.FindMinMaxDoubleIntegrated()); }

private:
    static Vector2f Combine(const Vector2f& a, const Vector2f& b)
    {
        return Vector2f(a.x < b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
    }
};

struct MinMaxOptimizedPolyCurves : MinMaxCurvePair<OptimizedPolynomialCurve> {};
struct MinMaxPolyCurves : MinMaxCurvePair<PolynomialCurve> {};

// Working sets of the procedural updates: whichever form the curves allow.
struct DualMinMaxPolyCurves
{
    MinMaxOptimizedPolyCurves optimized;
    MinMaxPolyCurves general;
};

struct DualMinMax3DPolyCurves
{
    MinMaxOptimizedPolyCurves optimizedX, optimizedY, optimizedZ;
    MinMaxPolyCurves generalX, generalY, generalZ;
};

// Builds the optimized pair with the scalar multiplied in: the max curve from
// the max keyed curve, the min curve from the min keyed curve in modes 2 and 3
// and from the max keyed curve otherwise. False when a curve cannot take the
// optimized form (the max failing leaves the min untouched).
bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& keyedCurves, float scalar, int16_t mode);
// The general pair, the same way; always succeeds.
void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& keyedCurves, float scalar, int16_t mode);
// The curves the mode uses fit the general form.
bool CurvesSupportProcedural(const MinMaxAnimationCurves& keyedCurves, int16_t mode);
// Widens range (x = min, y = max) by every value the keyed curve takes
// between its first and last key.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve);

class MinMaxCurve
{
public:
    // Scalar 1, mode 0, max curve 1 and min curve 0 (two flat keys each).
    MinMaxCurve();

    float GetScalar() const { return scalar; }
    // Rebuilds the optimized curves; whether they are used depends on the keys only.
    void SetScalar(float value);
    int16_t GetMinMaxState() const { return minMaxState; }
    void SetMinMaxState(int16_t state);
    bool UsesOptimizedCurves() const { return usesOptimizedCurves; }
    const MinMaxAnimationCurves& GetKeyedCurves() const { return keyedCurves; }
    // After editing the keyed curves call RebuildCurves.
    MinMaxAnimationCurves& GetKeyedCurvesForEditing() { return keyedCurves; }
    // Rebuilds the optimized curves from the keyed curves and sets the flag.
    void RebuildCurves();
    // Rebuilds the optimized curves, leaving the flag as it is.
    bool BuildCurves();
    const MinMaxOptimizedPolyCurves& GetOptimizedCurves() const { return optimizedCurves; }

    // (min, max) over the keyed curves the mode uses, times the scalar.
    Vector2f FindMinMax() const;
    // Ranges of the integral and double integral over normalised time; 0 is
    // always included.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    // Stored as "scalar", "maxCurve", "minCurve", "minMaxState", aligned to
    // 4 bytes. Every read repairs the stored values (RepairStoredValues), then
    // rebuilds the optimized curves and sets the flag.
    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // A NaN scalar becomes 0, a finite one is clamped to
    // +-kMaxParticleSetting; an infinite one is left to the owning module's
    // repair (LimitInfiniteScalar after it). Keys whose time is not finite
    // are dropped, key values and slopes are clamped the same way (NaN to 0)
    // except a +inf slope, which marks a step. The caller rebuilds the curves.
    void RepairStoredValues();
    // An infinite scalar becomes +-kMaxParticleSetting (curves rebuilt).
    void LimitInfiniteScalar();

    MinMaxOptimizedPolyCurves optimizedCurves;
    float scalar;
    int16_t minMaxState;
    bool usesOptimizedCurves;
    MinMaxAnimationCurves keyedCurves;
};

// The first key's value, 0 for a curve without keys.
inline float GetFirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() != 0 ? curve.GetKey(0).value : 0.0f;
}

// The value at normalised time t for random factor r (0..1).
float Evaluate(const MinMaxCurve& curve, float t, float random);

// The path a loop over one curve takes.
inline ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMinMaxScalar)
        return kCurveEvalScalar;
    if (!curve.usesOptimizedCurves)
        return kCurveEvalKeyed;
    return curve.minMaxState == kMinMaxCurve ? kCurveEvalOptimized : kCurveEvalOptimizedMinMax;
}

// The per-particle value along a path chosen by GetCurveEvalMode.
template<ParticleSystemCurveEvalMode kMode>
inline float EvaluateCurve(const MinMaxCurve& curve, float t, float random)
{
    if constexpr (kMode == kCurveEvalScalar)
        return curve.scalar;
    else if constexpr (kMode == kCurveEvalOptimized)
        return curve.optimizedCurves.max.Evaluate(t);
    else if constexpr (kMode == kCurveEvalOptimizedMinMax)
        return curve.optimizedCurves.Evaluate(t, random);
    else
    {
        const float v = curve.keyedCurves.max.Evaluate(t) * curve.scalar;
        if (curve.minMaxState == kMinMaxRandomBetweenTwoCurves)
            return v * random + curve.keyedCurves.min.Evaluate(t) * curve.scalar * (1.0f - random);
        return v;
    }
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    if constexpr (IsReferenceRemapTransfer<TransferFunction>())
        return; // no references inside
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(keyedCurves.max, "maxCurve");
    transfer.Transfer(keyedCurves.min, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if (transfer.IsReading())
    {
        RepairStoredValues();
        RebuildCurves();
    }
}
