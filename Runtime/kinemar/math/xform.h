#pragma once
// The pose record of the kinemar runtime: translation t, rotation q and scale
// s, each a float4. Identity: t (0, 0, 0, 0), q (0, 0, 0, 1), s (1, 1, 1, 1).
#include "Runtime/kinemar/math/quaternion.h"

namespace math
{
struct xform
{
    float4 t;
    float4 q;
    float4 s;

    xform() : t(0.0f, 0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 1.0f), s(1.0f, 1.0f, 1.0f, 1.0f) {}
    xform(const float4& t_, const float4& q_, const float4& s_) : t(t_), q(q_), s(s_) {}

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
static_assert(sizeof(xform) == 48 && alignof(xform) == 16, "an xform is three vectors");

inline bool operator==(const xform& a, const xform& b) { return a.t == b.t && a.q == b.q && a.s == b.s; }

// a composed with b: t = a.t + rot(a.q, b.t * a.s), q = normalize(a.q b.q), s = a.s * b.s.
inline xform xformMul(const xform& a, const xform& b)
{
    return xform(a.t + quatMulVec(a.q, b.t * a.s), normalize(quatMul(a.q, b.q)), a.s * b.s);
}

// a's inverse composed with b (b given in a's space, the result in a's frame):
// t = rot(conj(a.q), b.t - a.t) / a.s, q = normalize(conj(a.q) b.q), s = b.s / a.s.
inline xform xformInvMul(const xform& a, const xform& b)
{
    const float4 q = quatConj(a.q);
    const float4 inverseScale = rcp(a.s);
    return xform(quatMulVec(q, b.t - a.t) * inverseScale, normalize(quatMul(q, b.q)), b.s * inverseScale);
}

// The inverse: q = conj(a.q), s = 1 / a.s, t = rot(conj(a.q), -a.t) * (1 / a.s).
inline xform xformInvert(const xform& a)
{
    const float4 q = quatConj(a.q);
    const float4 s = rcp(a.s);
    return xform(quatMulVec(q, -a.t) * s, q, s);
}

// b seen from a, scale ignored: t = rot(conj(a.q), b.t - a.t),
// q = normalize(conj(a.q) b.q), s = 1.
inline xform xformRelative(const xform& a, const xform& b)
{
    const float4 q = quatConj(a.q);
    return xform(quatMulVec(q, b.t - a.t), normalize(quatMul(q, b.q)), float4(1.0f));
}
} // namespace math

namespace kinemar
{
namespace lsb
{
// x scaled by w: t * w, the rotation's vector part times w renormalised, scale 1.
// A half turn (q.w = 0) weighted by 0 or a tiny weight leaves nothing to
// normalise: the identity.
inline math::xform xformWeight(const math::xform& x, float w)
{
    return math::xform(x.t * w,
                       math::normalizeOr(math::float4(x.q.x * w, x.q.y * w, x.q.z * w, x.q.w), math::quatIdentity()),
                       math::float4(1.0f));
}

// a toward b by w: t and s linear, q = normalize(a.q + (+-b.q - a.q) w) with
// b.q taken in a.q's hemisphere.
inline math::xform xformBlend(const math::xform& a, const math::xform& b, float w)
{
    const math::float4 bq = math::dot(a.q, b.q) < 0.0f ? -b.q : b.q;
    return math::xform(a.t + (b.t - a.t) * w, math::normalize(a.q + (bq - a.q) * w), a.s + (b.s - a.s) * w);
}
} // namespace lsb
} // namespace kinemar
