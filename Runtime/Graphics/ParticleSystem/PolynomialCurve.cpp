/*
 * Turns animation curves into piecewise cubics whose first or second integral can be evaluated
 * directly, and finds the value range of those integrals. A curve is built first, then converted
 * in place by either Integrate or DoubleIntegrate; the matching evaluators and range finders rely
 * on that conversion, and a second one would scale the coefficients again.
 * OptimizedPolynomialCurve joins two cubics at a split time, while PolynomialCurve keeps a list of
 * segments with the integrals reached at their starts. The closing functions test, trim or
 * overwrite animation curves to fit the two-cubic form.
 */
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kEndTimeTolerance = 0.0001f;
// The last segment reaches a little past 1, so the value at 1 (and the last
// of the 20 double-integral samples) falls inside it.
const float kLastSegmentEnd = 1.01f;
const double kCubeRootExponent = 0.3333333333333333;

void ClearPolynomial(Polynomial& p)
{
    p.coeff[0] = p.coeff[1] = p.coeff[2] = p.coeff[3] = 0.0f;
}

void ScalePolynomial(Polynomial& p, float scale)
{
    for (float& c : p.coeff)
        c *= scale;
}

// The Hermite cubic of keys lhs to lhs + 1 in local time.
void SegmentFromKeys(Polynomial& p, const AnimationCurve& curve, int lhs)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    for (int i = 0; i < 4; ++i)
        p.coeff[i] = cache.coeff[i];
}

// The roots of b x^2 + c x + d in single precision, appended at out.
int QuadraticRoots(float* out, float b, float c, float d)
{
    // Below this size the squared term counts as zero, which keeps 0.5 / b from blowing up. A
    // linear equation gives one root; a constant gives none, even when it is zero everywhere.
    if (std::fabs(b) < 1e-5f)
    {
        if (std::fabs(c) > 1e-5f)
        {
            out[0] = -d / c;
            return 1;
        }
        return 0;
    }
    const float disc = c * c - 4.0f * b * d;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    out[0] = (root - c) * (0.5f / b);
    out[1] = (-root - c) * (0.5f / b);
    return 2;
}

// The roots of the integrand's derivative segment (the curve before
// integration) widen the range with the integrated value there.
template<class Curve>
void WidenBySegmentExtrema(Vector2f& range, const Curve& curve, const Polynomial& p, float start, float end)
{
    float roots[3];
    // The segment already holds integrated coefficients, so the factors 4, 3 and 2 undo Integrate
    // and recover the curve itself. Where the curve is 0, its integral can turn. The roots are in
    // local time and may lie outside the segment.
    const int count = CubicPolynomialRootsGeneric(roots, 4.0f * p.coeff[0], 3.0f * p.coeff[1], 2.0f * p.coeff[2], p.coeff[3]);
    for (int i = 0; i < count; ++i)
    {
        const float t = start + roots[i];
        if (start <= t && t < end)
            CalculateMinMax(range, curve.EvaluateIntegrated(t));
    }
    CalculateMinMax(range, curve.EvaluateIntegrated(end));
}

// 20 samples from 0.05 in steps of 0.05 (the last at 1.0000001).
template<class Curve>
Vector2f SampleDoubleIntegrated(const Curve& curve)
{
    Vector2f range(0.0f, 0.0f);
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        CalculateMinMax(range, curve.EvaluateDoubleIntegrated(t));
        t += 0.05f;
    }
    return range;
}

// The first integral of a segment over its length d, from its coefficients
// before integration.
float SegmentIntegral(const Polynomial& p, float d)
{
    return (((p.coeff[0] * 0.25f * d + p.coeff[1] / 3.0f) * d + p.coeff[2] * 0.5f) * d + p.coeff[3]) * d;
}
}

// Writes the real roots of a x^3 + b x^2 + c x + d unsorted and returns their number; roots needs
// room for three. One root comes in closed form, and dividing it out leaves a quadratic for the
// others. For x^3 - 1, p and q are 0 and r is -0.5, so u and the root are 1; the remaining x^2 + x
// + 1 has no real root, so the result is 1.
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d)
{
    if (std::fabs(a) < double(1e-4f))
        return QuadraticRoots(roots, float(b), float(c), float(d));

    // One real root by Cardano's method.
    const double p = b / (3.0 * a);
    // Substituting x = y - p turns the cubic into y^3 + 3 q y + 2 r = 0. A negative r^2 + q^3 then
    // means three distinct real roots.
    const double q = c / (3.0 * a) - p * p;
    const double r = p * p * p - (c / a) * p / 2.0 + (d / a) / 2.0;
    const double disc = r * r + q * q * q;
    double root;
    if (disc >= 0.0)
    {
        const double s = std::sqrt(disc) - r;
        // pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
        // first.
        const double u = s > 0.0 ? std::pow(s, kCubeRootExponent) : -std::pow(-s, kCubeRootExponent);
        // u is 0 only when q is 0 too (a triple root): q / u would be 0 / 0.
        root = u == 0.0 ? -p : u - q / u - p;
    }
    else
    {
        // Here q is negative, so m3 is positive, m is sqrt(-q), and m - q / m is 2 sqrt(-q), the
        // amplitude of the trigonometric solution.
        const double m3 = std::sqrt(-q * q * q);
        // Rounding may put the cosine a hair outside [-1, 1].
        const double cosine = std::clamp(-r / m3, -1.0, 1.0);
        const double theta = std::acos(cosine);
        const double m = std::pow(m3, kCubeRootExponent);
        root = (m - q / m) * std::cos(theta / 3.0) - p;
    }
    roots[0] = float(root);

    // Deflate: a x^3 + b x^2 + c x + d = (x - root)(A y^2 + B y + C).
    const double x = double(roots[0]);
    const float qa = float(a);
    const float qb = float(a * x + b);
    const float qc = float(a * x * x + b * x + c);
    if (std::fabs(qa) < 1e-5f)
    {
        if (std::fabs(qb) > 1e-5f)
        {
            roots[1] = -qc / qb;
            return 2;
        }
        return 1;
    }
    return 1 + QuadraticRoots(roots + 1, qa, qb, qc);
}

OptimizedPolynomialCurve::OptimizedPolynomialCurve() : splitTime(1.0f), splitIntegral(0.0f)
{
    ClearPolynomial(segmentCoefficients[0]);
    ClearPolynomial(segmentCoefficients[1]);
}

// A rejected curve returns false before anything is written, so the previous coefficients stay. No
// keys give 0 everywhere, and one key gives its scaled value as a constant. splitIntegral is left
// to DoubleIntegrate.
bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n > kMaxKeyCount)
        return false;
    // Written so that a time that is not a number fails the test.
    if (n >= 2 && !(std::fabs(curve.GetKey(0).time) < kEndTimeTolerance && std::fabs(curve.GetKey(n - 1).time - 1.0f) < kEndTimeTolerance))
        return false;

    splitTime = 1.0f;
    ClearPolynomial(segmentCoefficients[0]);
    ClearPolynomial(segmentCoefficients[1]);
    if (n == 0)
        return true;
    if (n == 1)
    {
        segmentCoefficients[0].coeff[3] = segmentCoefficients[1].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }
    if (n == 2)
    {
        SegmentFromKeys(segmentCoefficients[0], curve, 0);
        // With the split at 1, the second segment gets local time 0 for times up to 1 and adds
        // nothing to the integrals.
        segmentCoefficients[1] = segmentCoefficients[0];
    }
    else
    {
        SegmentFromKeys(segmentCoefficients[0], curve, 0);
        SegmentFromKeys(segmentCoefficients[1], curve, 1);
        splitTime = curve.GetKey(1).time;
    }
    ScalePolynomial(segmentCoefficients[0], scale);
    ScalePolynomial(segmentCoefficients[1], scale);
    return true;
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const float t0 = std::min(t, splitTime);
    const float t1 = std::max(t - splitTime, 0.0f);
    return segmentCoefficients[0].EvaluateIntegrated(t0) + segmentCoefficients[1].EvaluateIntegrated(t1);
}

// Needs DoubleIntegrate first. Past the split the first integral continues from splitIntegral,
// which contributes splitIntegral * t1. For a constant 1 split at 0.5, time 1 gives 0.25 + 0.125 +
// 0.125 = 0.5, which is t^2 / 2.
float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float t1 = std::max(t - splitTime, 0.0f);
    const float t0 = std::min(splitTime, t);
    return t1 * splitIntegral + segmentCoefficients[1].EvaluateDoubleIntegrated(t1) + segmentCoefficients[0].EvaluateDoubleIntegrated(t0);
}

void OptimizedPolynomialCurve::Integrate()
{
    for (Polynomial& p : segmentCoefficients)
    {
        p.coeff[0] *= 0.25f;
        p.coeff[1] /= 3.0f;
        p.coeff[2] *= 0.5f;
    }
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    const Polynomial& first = segmentCoefficients[0];
    const float s = splitTime;
    // Must be computed before the loop below rescales the coefficients: it is the first cubic's
    // plain integral from 0 to the split.
    splitIntegral = (((first.coeff[1] / 3.0f + 0.25f * first.coeff[0] * s) * s + first.coeff[2] * 0.5f) * s + first.coeff[3]) * s;
    for (Polynomial& p : segmentCoefficients)
    {
        p.coeff[0] /= 20.0f;
        p.coeff[1] /= 12.0f;
        p.coeff[2] /= 6.0f;
        p.coeff[3] *= 0.5f;
    }
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    WidenBySegmentExtrema(range, *this, segmentCoefficients[0], 0.0f, splitTime);
    WidenBySegmentExtrema(range, *this, segmentCoefficients[1], splitTime, 1.0f);
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

PolynomialCurve::PolynomialCurve() : segmentCount(1)
{
    for (int i = 0; i < kMaxSegmentCount; ++i)
    {
        ClearPolynomial(segmentCoefficients[i]);
        integrationCache[i] = 0.0f;
        doubleIntegrationCache[i] = 0.0f;
        segmentEndTimes[i] = 0.0f;
    }
    segmentEndTimes[0] = kLastSegmentEnd;
}

// With two or more keys, counts what BuildCurve needs: one segment per key pair, plus a constant
// one before a first key not at 0 and after a last key not at 1. Keys at 0.2, 0.5 and 0.8 need 2 +
// 1 + 1 = 4.
bool PolynomialCurve::IsValidCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true; // builds as one segment that is 0 everywhere
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++segments;
    if (curve.GetKey(n - 1).time != 1.0f)
        ++segments;
    return segments <= kMaxSegmentCount;
}

// Starts from a fresh object, so nothing of an earlier build or conversion survives. Given room,
// keys at 0.2, 0.5 and 0.8 produce segments ending at 0.2, 0.5, 0.8 and 1.01. The result is true
// for any curve; IsValidCurve tells whether all segments fit.
bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    *this = PolynomialCurve();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segmentCoefficients[0].coeff[3] = curve.GetKey(0).value * scale;
        return true;
    }

    int count = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        segmentCoefficients[0].coeff[3] = curve.GetKey(0).value;
        segmentEndTimes[0] = curve.GetKey(0).time;
        count = 1;
    }
    for (int i = 0; i + 1 < n && count < kMaxSegmentCount; ++i, ++count)
    {
        SegmentFromKeys(segmentCoefficients[count], curve, i);
        segmentEndTimes[count] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f && count < kMaxSegmentCount)
    {
        segmentCoefficients[count].coeff[3] = curve.GetKey(n - 1).value;
        ++count;
    }
    segmentCount = count;
    segmentEndTimes[count - 1] = kLastSegmentEnd;
    for (int i = 0; i < count; ++i)
        ScalePolynomial(segmentCoefficients[i], scale);
    return true;
}

// A time equal to a segment's end belongs to that segment, not the next. Past 1.01, or for NaN, no
// comparison holds and the result is -1, for which the evaluators return 1.
int PolynomialCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (segmentEndTimes[i] >= t)
            return i;
    return -1;
}

float PolynomialCurve::Evaluate(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return segmentCoefficients[i].Evaluate(t - GetSegmentStartTime(i));
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return segmentCoefficients[i].EvaluateIntegrated(t - GetSegmentStartTime(i)) + integrationCache[i];
}

// Needs DoubleIntegrate first. integrationCache carries the slope reached at the segment's start
// and doubleIntegrationCache the value there, so the segments join without a jump.
float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - GetSegmentStartTime(i);
    return segmentCoefficients[i].EvaluateDoubleIntegrated(x) + integrationCache[i] * x + doubleIntegrationCache[i];
}

// Entry i is the integral from 0 to the start of segment i, summed over the whole segments before
// it. It reads the coefficients as built, so both conversions call it before changing them.
void GenerateIntegrationCache(PolynomialCurve& curve)
{
    curve.integrationCache[0] = 0.0f;
    for (int i = 1; i < curve.segmentCount; ++i)
    {
        const float d = curve.segmentEndTimes[i - 1] - curve.GetSegmentStartTime(i - 1);
        curve.integrationCache[i] = curve.integrationCache[i - 1] + SegmentIntegral(curve.segmentCoefficients[i - 1], d);
    }
}

// Runs after the conversion, unlike the first cache, because it evaluates converted coefficients
// and reads integrationCache. For a constant 2 whose first segment ends at 0.5, entry 1 is 1 *
// 0.25 + 0 = 0.25, the value of t^2 there.
void GenerateDoubleIntegrationCache(PolynomialCurve& curve)
{
    curve.doubleIntegrationCache[0] = 0.0f;
    for (int k = 0; k + 1 < curve.segmentCount; ++k)
    {
        const float d = std::max(curve.segmentEndTimes[k] - curve.GetSegmentStartTime(k), 0.0f);
        curve.doubleIntegrationCache[k + 1] = curve.doubleIntegrationCache[k] + curve.segmentCoefficients[k].EvaluateDoubleIntegrated(d) + curve.integrationCache[k] * d;
    }
}

void PolynomialCurve::Integrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
    {
        Polynomial& p = segmentCoefficients[i];
        p.coeff[0] *= 0.25f;
        p.coeff[1] /= 3.0f;
        p.coeff[2] *= 0.5f;
    }
}

void PolynomialCurve::DoubleIntegrate()
{
    GenerateIntegrationCache(*this);
    for (int i = 0; i < segmentCount; ++i)
    {
        Polynomial& p = segmentCoefficients[i];
        p.coeff[0] /= 20.0f;
        p.coeff[1] /= 12.0f;
        p.coeff[2] /= 6.0f;
        p.coeff[3] *= 0.5f;
    }
    GenerateDoubleIntegrationCache(*this);
}

Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    for (int i = 0; i < segmentCount; ++i)
        WidenBySegmentExtrema(range, *this, segmentCoefficients[i], GetSegmentStartTime(i), segmentEndTimes[i]);
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated(*this);
}

// The same key-count and end-time tests as BuildOptimizedCurve, without building; a NaN end time
// fails because its comparison is false.
bool IsValidPolynomialCurve(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > OptimizedPolynomialCurve::kMaxKeyCount)
        return false;
    if (n < 2)
        return true;
    return std::fabs(curve.GetKey(0).time) < kEndTimeTolerance && std::fabs(curve.GetKey(n - 1).time - 1.0f) < kEndTimeTolerance;
}

// Drops keys past the limit, then moves the outermost remaining ones to exactly 0 and 1 with their
// values and slopes unchanged. A single key keeps its time.
void ConstrainToPolynomialCurve(AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n > OptimizedPolynomialCurve::kMaxKeyCount)
        curve.RemoveKeys(OptimizedPolynomialCurve::kMaxKeyCount, n);
    const int kept = curve.GetKeyCount();
    if (kept >= 2)
    {
        curve.GetKey(0).time = 0.0f;
        curve.GetKey(kept - 1).time = 1.0f;
        // The times were written straight into the keys, so cached segment data could still
        // describe the old ones.
        curve.InvalidateCache();
    }
}

namespace
{
void SetTwoKeys(AnimationCurve& curve, OptimizedPolynomialCurve& optimized, const AnimationCurve::Keyframe& first,
                const AnimationCurve::Keyframe& last)
{
    const AnimationCurve::Keyframe keys[2] = {first, last};
    curve.Assign(keys, keys + 2);
    optimized.BuildOptimizedCurve(curve, 1.0f);
}

AnimationCurve::Keyframe Key(float time, float value, float inSlope, float outSlope)
{
    AnimationCurve::Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}
}

void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& optimized, float value)
{
    // Equal values with zero slopes reduce the Hermite cubic to a constant.
    SetTwoKeys(curve, optimized, Key(0.0f, value, 0.0f, 0.0f), Key(1.0f, value, 0.0f, 0.0f));
}

void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& optimized)
{
    // Slope 1 leaving (0, 0) and arriving at (1, 1) reduces the cubic to t itself; the two slopes
    // of 0 face away from the segment.
    SetTwoKeys(curve, optimized, Key(0.0f, 0.0f, 0.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 0.0f));
}
