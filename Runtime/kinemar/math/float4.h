#pragma once
// The four-float vector of the kinemar runtime (16 bytes, 16-aligned) and the
// lane-wise arithmetic the pose code uses. Square roots and reciprocals are
// an exactly rounded estimate refined by one Newton step: the results are
// the same on every x86-64 CPU (no hardware approximation instructions).
#include <cmath>

namespace math
{
struct alignas(16) float4
{
    float x, y, z, w;

    float4() : x(0), y(0), z(0), w(0) {}
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit float4(float s) : x(s), y(s), z(s), w(s) {}

    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16, "a kinemar vector is one 16-byte lane group");

// One float held in all four lanes: the form weights and factors take.
struct float1 : float4
{
    float1() = default;
    explicit float1(float s) : float4(s) {}
    float tofloat() const { return x; }
};

inline float4 operator+(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float4 operator*(const float4& a, const float4& b) { return float4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float4 operator*(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline float4 operator-(const float4& a) { return float4(-a.x, -a.y, -a.z, -a.w); }
inline bool operator==(const float4& a, const float4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

inline float dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector part's cross product; w 0.
inline float4 cross(const float4& a, const float4& b)
{
    return float4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// 1/sqrt(v): the estimate r refined once, r * (3 - r*r*v) * 0.5.
inline float rsqrt(float v)
{
    const float r = 1.0f / std::sqrt(v);
    return r * (3.0f - r * r * v) * 0.5f;
}
// 1/v: the estimate r refined once, r * (2 - v*r).
inline float rcp(float v)
{
    const float r = 1.0f / v;
    return r * (2.0f - v * r);
}
inline float4 rcp(const float4& v) { return float4(rcp(v.x), rcp(v.y), rcp(v.z), rcp(v.w)); }

// The clamp limits of halfTan's half angle: -pi/2 and +pi/2, each moved by
// 1e-6 and rounded to single precision (so they are not symmetric).
constexpr float nM_PI_2 = -1.5707954f;
constexpr float pM_PI_2 = 1.5707973f;

// tan(a / 2) as the runtime computes it: the half angle quantised through
// pi/2, clamped to [-1.5707954, 1.5707973], then a rational tangent.
float halfTan(float a);
float4 halfTan(const float4& a);
// The rational tangent of halfTan, of an angle h already in [-pi/2, pi/2].
float rationalTan(float h);

// sin and cos of a, evaluated in double with plain arithmetic and rounded:
// the same bits on every CPU (the C library's sinf and cosf pick code by CPU).
void sinCos(float a, float& s, float& c);
} // namespace math
