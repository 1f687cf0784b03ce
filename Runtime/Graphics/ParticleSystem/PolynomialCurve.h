#pragma once
// Keyed float curves over normalised time 0..1 fitted into piecewise cubics,
// for the per-particle loops (no key search, no cache) and for the closed-form
// first and second integrals of the procedural path. Both forms are plain
// fixed-size values: callers copy and integrate them on the stack.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// One cubic in local time x: ((c0 x + c1) x + c2) x + c3.
struct Polynomial
{
    float coeff[4];

    float Evaluate(float x) const { return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]; }
    // The once-integrated form's value: the cubic times x.
    float EvaluateIntegrated(float x) const { return Evaluate(x) * x; }
    // The twice-integrated form's value: the cubic times x squared.
    float EvaluateDoubleIntegrated(float x) const { return Evaluate(x) * x * x; }
};

// min = min(min, value), max = max(max, value) on (x = min, y = max).
inline void CalculateMinMax(Vector2f& range, float value)
{
    range.x = value < range.x ? value : range.x;
    range.y = value > range.y ? value : range.y;
}

// The real roots of a x^3 + b x^2 + c x + d: their count (0 to 3) and the
// roots in out[0..count).
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d);

// Two cubic segments split at splitTime: curves of at most three keys that
// start at 0 and end at 1.
struct OptimizedPolynomialCurve
{
    enum { kMaxKeyCount = 3, kSegmentCount = 2 };

    Polynomial segmentCoefficients[kSegmentCount];
    float splitTime;
    float splitIntegral; // after DoubleIntegrate: segment 0's first integral at the split

    OptimizedPolynomialCurve();

    // False (and this unchanged) when the curve does not fit this form.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const
    {
        if (t > splitTime)
            return segmentCoefficients[1].Evaluate(t - splitTime);
        return segmentCoefficients[0].Evaluate(t);
    }
    // After Integrate: the integral from 0 to t.
    float EvaluateIntegrated(float t) const;
    // After DoubleIntegrate: the double integral from 0 to t.
    float EvaluateDoubleIntegrated(float t) const;

    void Integrate();
    void DoubleIntegrate();
    // Range over [0, 1] of the integrated (double-integrated) form; 0 always
    // included.
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

// Up to eight cubic segments, each in its own local time, ending at
// segmentEndTimes (the first starts at 0, the last ends at 1.01).
struct PolynomialCurve
{
    enum { kMaxSegmentCount = 8 };

    Polynomial segmentCoefficients[kMaxSegmentCount];
    float integrationCache[kMaxSegmentCount];
    float doubleIntegrationCache[kMaxSegmentCount];
    float segmentEndTimes[kMaxSegmentCount];
    int segmentCount;

    PolynomialCurve();

    // True when the curve fits in eight segments.
    static bool IsValidCurve(const AnimationCurve& curve);
    // Always true. A curve that needs more than eight segments keeps its
    // first eight (callers test IsValidCurve first).
    bool BuildCurve(const AnimationCurve& curve, float scale);

    // 1.0 past the last segment (and for a time that is not a number).
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;

    void Integrate();
    void DoubleIntegrate();
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    float GetSegmentStartTime(int i) const { return i == 0 ? 0.0f : segmentEndTimes[i - 1]; }
    // The first segment ending at or after t; -1 when none does.
    int FindSegment(float t) const;
};

// The cache steps of Integrate and DoubleIntegrate on their own.
void GenerateIntegrationCache(PolynomialCurve& curve);
void GenerateDoubleIntegrationCache(PolynomialCurve& curve);

// True when the curve fits the optimized form (at most three keys, end keys
// within 1e-4 of 0 and 1).
bool IsValidPolynomialCurve(const AnimationCurve& curve);
// Keeps the first three keys and puts the end keys at 0 and 1.
void ConstrainToPolynomialCurve(AnimationCurve& curve);
// Two keys of value v at 0 and 1 (slopes 0), and the optimized form of them.
void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& optimized, float value);
// 0 at 0 rising to 1 at 1, and the optimized form of it.
void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& optimized);
