#pragma once
// Three-component float vector and the small vector routines everything above
// the math library uses. Angles are radians; epsilon is 0.00001 throughout.

#include <cmath>

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static const float epsilon;   // 0.00001
    static const float infinity;  // +inf, a single float
    static const Vector3f infinityVec;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

template<class TransferFunction>
void Vector3f::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
}

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator*(float s, const Vector3f& a) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator/(const Vector3f& a, float s) { return Vector3f(a.x / s, a.y / s, a.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b); }
// Length taken in double, so components near the float range do not square
// to infinity; for routines that take vectors from scripts or files. Hot
// paths keep Magnitude.
inline double MagnitudeWide(const Vector3f& v)
{
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}
// The squared length in double: finite for every finite vector, for
// distance tests whose float squares would both overflow and compare equal.
inline double SqrMagnitudeWide(const Vector3f& v)
{
    const double x = v.x, y = v.y, z = v.z;
    return x * x + y * y + z * z;
}
// v / length, each component divided in double.
inline Vector3f DivideWide(const Vector3f& v, double length)
{
    return Vector3f(float(v.x / length), float(v.y / length), float(v.z / length));
}
// Magnitude where its float sum of squares fits, else the length in double:
// a finite vector never gets an infinite length, and so never the zero
// direction that dividing by it would give. Results equal Magnitude's
// wherever that is finite.
inline double MagnitudeNoOverflow(const Vector3f& v)
{
    const float length = Magnitude(v);
    return std::isfinite(length) ? double(length) : MagnitudeWide(v);
}
// v / length: in float when the length is a float (as MagnitudeNoOverflow
// gives it for every vector Magnitude handles), in double otherwise.
inline Vector3f DivideNoOverflow(const Vector3f& v, double length)
{
    const float narrow = float(length);
    return double(narrow) == length ? v / narrow : DivideWide(v, length);
}
// Normalize for vectors a script or a file may give: the zero vector still
// gives NaN, so callers test the length first.
inline Vector3f NormalizeNoOverflow(const Vector3f& v) { return DivideNoOverflow(v, MagnitudeNoOverflow(v)); }
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }
inline Vector3f min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float maxDist = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= maxDist * maxDist;
}

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Gram-Schmidt without guards against short vectors.
void OrthoNormalizeFast(Vector3f* inU, Vector3f* inV, Vector3f* inW);
// Gram-Schmidt that falls back to axes and perpendiculars for short vectors.
void OrthoNormalize(Vector3f* inU, Vector3f* inV);
void OrthoNormalize(Vector3f* inU, Vector3f* inV, Vector3f* inW);

// A point at most maxDistance closer to target.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
// current turned by at most maxAngle (radians) towards target, its length
// changed by at most maxMagnitude.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitude);
// Spherical interpolation of directions with linear interpolation of lengths; t is not clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);

// Normalises by the largest component first, so tiny and huge vectors keep their
// precision. Components below epsilon count as 0; the zero vector gives (0, 1, 0).
Vector3f NormalizeRobust(const Vector3f& v);
// The same; invOriginalLength receives 1/|v| (0 for the zero case).
Vector3f NormalizeRobust(const Vector3f& v, float& invOriginalLength);
