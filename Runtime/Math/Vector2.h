/*
 * Supplies a two-float value type whose arithmetic works componentwise, with free functions for
 * dot products, lengths and interpolation. Lengths come in two kinds: Magnitude stays in float and
 * suits ordinary sizes, while MagnitudeNoOverflow retries in double once the float sum of squares
 * is no longer finite. Its double result is what DivideNoOverflow expects, and NormalizeNoOverflow
 * chains the two.
 */
#pragma once
// Two-component float vector: 2D points, texture coordinates, screen positions.

#include <cmath>

struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f& operator+=(const Vector2f& v) { x += v.x; y += v.y; return *this; }
    Vector2f& operator-=(const Vector2f& v) { x -= v.x; y -= v.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    // Exact comparison with no tolerance: a vector holding NaN is unequal even to itself, while 0
    // equals -0.
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    static const float epsilon;   // 0.00001
    static const float infinity;  // +inf
    static const Vector2f infinityVec;
    static const Vector2f zero;
    static const Vector2f one;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};

template<class TransferFunction>
void Vector2f::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
inline Vector2f operator*(float s, const Vector2f& a) { return Vector2f(a.x * s, a.y * s); }
inline Vector2f operator/(const Vector2f& a, float s) { return Vector2f(a.x / s, a.y / s); }

inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return Dot(v, v); }
inline float Magnitude(const Vector2f& v) { return std::sqrt(SqrMagnitude(v)); }
// The overflow-safe lengths of Vector3.h for two components: in double, and
// in float only where the float sum of squares fits.
inline double MagnitudeWide(const Vector2f& v)
{
    const double x = v.x, y = v.y;
    return std::sqrt(x * x + y * y);
}
inline Vector2f DivideWide(const Vector2f& v, double length) { return Vector2f(float(v.x / length), float(v.y / length)); }
inline double MagnitudeNoOverflow(const Vector2f& v)
{
    // For (3e19, 4e19) the squares pass the float range and their sum is infinite, so the double
    // path returns 5e19 instead.
    const float length = Magnitude(v);
    return std::isfinite(length) ? double(length) : MagnitudeWide(v);
}
inline Vector2f DivideNoOverflow(const Vector2f& v, double length)
{
    // A length that survives the round trip through float divides in float, as v / Magnitude(v)
    // would. Any other length would lose digits or become infinite when narrowed, so that division
    // stays in double.
    const float narrow = float(length);
    return double(narrow) == length ? v / narrow : DivideWide(v, length);
}
// The zero vector divides 0 by 0 and gives NaN, so test the length before calling.
inline Vector2f NormalizeNoOverflow(const Vector2f& v) { return DivideNoOverflow(v, MagnitudeNoOverflow(v)); }
inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t) { return a + (b - a) * t; }
