/*
 * Defines the constants of both vector types and the larger direction routines: building
 * orthonormal sets, stepping or turning one vector towards another, and normalising with extra
 * precision. The routines split a vector into a length, measured so that it cannot overflow, and a
 * unit direction, then work on each separately. Where a direction is too short or two directions
 * are nearly parallel, they switch to a perpendicular, an axis or straight-line motion, because a
 * cross product or division there would be meaningless.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <limits>

// Constant-initialised (constexpr constructors), so they hold before any
// static initialiser of another file runs.
constinit const float Vector3f::epsilon = 0.00001f;
constinit const float Vector3f::infinity = std::numeric_limits<float>::infinity();
constinit const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::infinity());
constinit const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
constinit const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
constinit const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
constinit const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);

// The two-component constants live here as well, since their header only declares them.
constinit const float Vector2f::epsilon = 0.00001f;
constinit const float Vector2f::infinity = std::numeric_limits<float>::infinity();
constinit const Vector2f Vector2f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
constinit const Vector2f Vector2f::zero(0.0f, 0.0f);
constinit const Vector2f Vector2f::one(1.0f, 1.0f);
constinit const Vector2f Vector2f::xAxis(1.0f, 0.0f);
constinit const Vector2f Vector2f::yAxis(0.0f, 1.0f);

namespace
{
const float kPi = 3.1415927f;
const float kInvSqrt2 = 0.70710677f;
const float kNearlyParallel = 0.99999f;

Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float radians)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, radians);
    return m.MultiplyVector3(v);
}
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    // For a unit n, whichever pair is chosen has squares summing to about 0.5 or more, so the root
    // is never near zero. (0, 0, 1) takes this branch and gives (0, -1, 0); (1, 0, 0) takes the
    // other and gives (0, 1, 0).
    if (std::fabs(n.z) > kInvSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// The order matters: each vector is cleaned against those already normalised before it. A zero
// input, or one whose remainder is exactly zero, becomes NaN, so pass independent vectors.
void OrthoNormalizeFast(Vector3f* inU, Vector3f* inV, Vector3f* inW)
{
    *inU = NormalizeNoOverflow(*inU);
    *inV = NormalizeNoOverflow(*inV - *inU * Dot(*inU, *inV));
    *inW = NormalizeNoOverflow(*inW - *inU * Dot(*inU, *inW) - *inV * Dot(*inV, *inW));
}

namespace
{
// What is left of r once its parts along the unit vectors a and b are taken
// away, worked out in double and scaled down to at most 1 per component:
// for vectors near the float range, whose float dot products overflow. Only
// the remainder's direction is used after this, and a remainder of such a
// vector is long by every measure the steps apply.
Vector3f RemainderWide(const Vector3f& r, const Vector3f& a, const Vector3f* b)
{
    double rest[3] = {r.x, r.y, r.z};
    for (const Vector3f* unit : {&a, b})
    {
        if (unit == nullptr)
            continue;
        // Measured against the original r, not the running remainder; that is right for both units
        // only because a and b are perpendicular.
        const double along = double(unit->x) * r.x + double(unit->y) * r.y + double(unit->z) * r.z;
        for (int i = 0; i < 3; ++i)
            rest[i] -= double((*unit)[i]) * along;
    }
    const double largest = std::max(std::fabs(rest[0]), std::max(std::fabs(rest[1]), std::fabs(rest[2])));
    const double scale = largest > 1.0 ? 1.0 / largest : 1.0;
    return Vector3f(float(rest[0] * scale), float(rest[1] * scale), float(rest[2] * scale));
}

// Unit length when longer than epsilon; the length is measured without
// overflow, so a long vector is never divided by infinity into zero.
bool NormalizeIfLong(Vector3f* v)
{
    const double len = MagnitudeNoOverflow(*v);
    // Negated so that a NaN length is refused too, leaving the caller to put in its fallback.
    if (!(len > Vector3f::epsilon))
        return false;
    *v = DivideNoOverflow(*v, len);
    return true;
}
} // namespace

// Steps 1 and 2 shared by both robust forms.
static void NormalizeFirstRemoveFromSecond(Vector3f* inU, Vector3f* inV)
{
    if (!NormalizeIfLong(inU))
        *inU = Vector3f(1.0f, 0.0f, 0.0f);
    // When the float dot product overflows, this remainder holds infinity or NaN, and the double
    // version replaces it.
    const Vector3f rest = *inV - *inU * Dot(*inU, *inV);
    *inV = IsFinite(rest) ? rest : RemainderWide(*inV, *inU, nullptr);
}

void OrthoNormalize(Vector3f* inU, Vector3f* inV)
{
    NormalizeFirstRemoveFromSecond(inU, inV);
    const double len = MagnitudeNoOverflow(*inV);
    // A tiny remainder means inV was short or almost parallel to inU, so its direction is mostly
    // rounding noise; a perpendicular of inU stands in.
    if (len < Vector3f::epsilon)
        *inV = OrthoNormalVectorFast(*inU);
    else
        *inV = DivideNoOverflow(*inV, len);
}

void OrthoNormalize(Vector3f* inU, Vector3f* inV, Vector3f* inW)
{
    NormalizeFirstRemoveFromSecond(inU, inV);
    if (!NormalizeIfLong(inV))
        *inV = OrthoNormalVectorFast(*inU);

    const float dotVW = Dot(*inV, *inW);
    const float dotUW = Dot(*inU, *inW);
    const Vector3f rest = *inW - (*inV * dotVW + *inU * dotUW);
    *inW = IsFinite(rest) ? rest : RemainderWide(*inW, *inU, inV);
    // When nothing usable is left of inW, the cross product completes a right-handed set: x and y
    // axes give the z axis. Otherwise inW keeps its own side, so the set may be left-handed.
    if (!NormalizeIfLong(inW))
        *inW = Cross(*inU, *inV);
}

// Lengths and the steps along them are taken in double: vectors near the
// float range would otherwise square to infinity and turn the result to NaN.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance)
{
    const double dx = double(target.x) - current.x, dy = double(target.y) - current.y, dz = double(target.z) - current.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // With a gap of 10 and maxDistance 4 the step is 0.4 of the way. A gap within reach returns
    // target itself, so repeated calls arrive exactly.
    if (len > std::fabs(double(maxDistance)))
    {
        if (len > Vector3f::epsilon)
        {
            const double step = double(maxDistance) / len;
            return Vector3f(float(current.x + dx * step), float(current.y + dy * step), float(current.z + dz * step));
        }
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitude)
{
    const double lc = MagnitudeWide(current);
    const double lt = MagnitudeWide(target);
    // Without two usable directions there is no angle to turn through, so the vector moves in a
    // straight line, limited by maxMagnitude alone.
    if (!(lc > Vector3f::epsilon && lt > Vector3f::epsilon))
        return MoveTowards(current, target, maxMagnitude);

    const Vector3f cn = DivideWide(current, lc);
    const Vector3f tn = DivideWide(target, lt);
    const float d = Dot(cn, tn);
    if (d > kNearlyParallel)
        return MoveTowards(current, target, maxMagnitude);

    Vector3f turned;
    // Opposite vectors have no unique turning plane, so some perpendicular serves as the axis. In
    // the other case d lies within the parallel bounds, which keeps acos in its domain, and the
    // minimum stops the turn at target.
    if (d < -kNearlyParallel)
        turned = RotateAbout(cn, OrthoNormalVectorFast(cn), maxAngle);
    else
        turned = RotateAbout(cn, Normalize(Cross(cn, tn)), std::min(maxAngle, std::acos(d)));

    // Length moves separately from direction and stops at the target's: from 2 towards 5 with
    // maxMagnitude 1 gives 3, from 5 towards 2 gives 4.
    const double diff = lt - lc;
    const double len = diff > 0.0 ? lc + std::min(double(maxMagnitude), diff) : lc - std::min(double(maxMagnitude), -diff);
    return Vector3f(float(turned.x * len), float(turned.y * len), float(turned.z * len));
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const double la = MagnitudeWide(a);
    const double lb = MagnitudeWide(b);
    // A vector this short has no dependable direction, so plain linear interpolation takes over.
    if (la < Vector3f::epsilon || lb < Vector3f::epsilon)
        return a * (1.0f - t) + b * t;

    const Vector3f an = DivideWide(a, la);
    const Vector3f bn = DivideWide(b, lb);
    const float d = Dot(an, bn);
    if (d > kNearlyParallel)
        return a * (1.0f - t) + b * t;

    // Halfway between lengths 2 and 4 at right angles, the result has length 3 and lies 45 degrees
    // from each.
    const double len = la * (1.0 - t) + lb * t;
    const Vector3f turned = d < -kNearlyParallel ? RotateAbout(an, OrthoNormalVectorFast(an), t * kPi)
                                                 : RotateAbout(an, Normalize(Cross(an, bn)), t * std::acos(d));
    return Vector3f(float(turned.x * len), float(turned.y * len), float(turned.z * len));
}

Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength)
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) < Vector3f::epsilon)
            c[i] = 0.0f;
    const float ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);

    // The largest magnitude picks the branch; ties go x, then y, then z.
    int axis = 0;
    if (ay > ax && ay >= az)
        axis = 1;
    else if ((az > ay && ay > ax) || (az > ax && ax >= ay))
        axis = 2;

    const float maxMag = std::fabs(c[axis]);
    // All components zero leaves axis at 0, so testing that one case guards the divisions below.
    if (axis == 0 && maxMag == 0.0f)
    {
        invOriginalLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int i1 = (axis + 1) % 3;
    const int i2 = (axis + 2) % 3;
    const float q1 = c[i1] / maxMag;
    const float q2 = c[i2] / maxMag;
    // Both quotients are at most 1 in magnitude, so the sum stays between 1 and 3 however large v
    // is. For (3, 0, 4) the quotients are 0.75 and 0, the sum 1.5625 and w 0.8, giving (0.6, 0,
    // 0.8) and an inverse length of 0.8 / 4 = 0.2.
    const float sum = q1 * q1 + q2 * q2 + 1.0f;
    const float w = float(1.0 / std::sqrt(double(sum)));

    Vector3f result;
    result[axis] = c[axis] < 0.0f ? -w : w;
    result[i1] = q1 * w;
    result[i2] = q2 * w;
    invOriginalLength = w / maxMag;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength;
    return NormalizeRobust(v, invLength);
}
