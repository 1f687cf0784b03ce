// Blending, layering, reference subtraction and loop correction of value
// arrays. Every loop touches only masked values, and never bools.
#include "Runtime/kinemar/generic/ValueArray.h"

#include "Runtime/kinemar/generic/lsb.h"
#include "Runtime/kinemar/math/quaternion.h"

namespace kinemar
{
namespace
{
// q with only its rotation part scaled.
math::float4 QuatWeight(const math::float4& q, float w)
{
    // The result is not of unit length, so callers normalise it. Scaling the vector part scales
    // the tangent of the half angle: a 90 degree turn at weight 0.5 becomes about 53 degrees, not
    // 45.
    return math::float4(q.x * w, q.y * w, q.z * w, q.w);
}

// +1 when the sign bit is clear (so +0 gives +1), else -1.
float SignOf(float x)
{
    return std::signbit(x) ? -1.0f : 1.0f;
}

// A weighted quaternion sum may come out as zero (no weight at all): that
// gives identity rather than the NaN a bare normalisation would.
math::float4 NormalizeSum(const math::float4& h)
{
    return math::normalizeOr(h, math::quatIdentity());
}
} // namespace

// The loops run to the output's counts, so the sources, the mask and any defaults must be at least
// that long. Each element is summed in a local and stored last, so output may itself be one of the
// sources.
void ValueArrayBlend(const ValueArray* defaultValues, ValueArray* output, const ValueArray* const* sources,
                     const float* weights, std::uint32_t sourceCount, const ValueArrayMask* mask)
{
    float sum = 0.0f;
    std::uint32_t heaviest = 0;
    for (std::uint32_t k = 0; k < sourceCount; ++k)
    {
        sum += weights[k];
        // The strict comparison keeps the earlier source on a tie. This index matters only to the
        // ints at the end, which cannot be averaged.
        if (weights[k] > weights[heaviest])
            heaviest = k;
    }
    // Weights 0.5 and 0.25 leave a rest of 0.25 for the defaults. Sums above 1 are not scaled
    // down, so weights 1 and 1 add two positions in full.
    const bool useDefault = defaultValues != nullptr && sum < 1.0f;
    const float rest = 1.0f - sum;
    const math::float1 restLanes(rest);

    const bool* positionMask = mask->m_PositionValues.Get();
    for (std::uint32_t i = 0; i < output->m_PositionCount; ++i)
    {
        if (!positionMask[i])
            continue;
        math::float4 h(0.0f);
        for (std::uint32_t k = 0; k < sourceCount; ++k)
            h = h + sources[k]->m_PositionValues[i] * math::float1(weights[k]);
        if (useDefault)
            h = h + defaultValues->m_PositionValues[i] * restLanes;
        // Without sources this stores the default, or zero when no defaults were given.
        output->m_PositionValues[i] = h;
    }

    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    for (std::uint32_t i = 0; i < output->m_QuaternionCount; ++i)
    {
        if (!quaternionMask[i])
            continue;
        math::float4 h(0.0f);
        for (std::uint32_t k = 0; k < sourceCount; ++k)
        {
            const math::float4& q = sources[k]->m_QuaternionValues[i];
            // q and -q are the same rotation, so each source is flipped to the side of the running
            // sum. Otherwise (0,0,0,1) and (0,0,0,-1) at 0.5 each would cancel to zero; with the
            // flip they give (0,0,0,1). The first source meets a zero sum and keeps its sign.
            const float w = math::dot(h, q) < 0.0f ? -weights[k] : weights[k];
            h = h + q * math::float1(w);
        }
        if (useDefault)
        {
            const math::float4& d = defaultValues->m_QuaternionValues[i];
            // The default is aligned with the finished sum of the sources in the same way, so it
            // can't pull against them.
            const float w = math::dot(h, d) < 0.0f ? -rest : rest;
            h = h + d * math::float1(w);
        }
        output->m_QuaternionValues[i] = NormalizeSum(h);
    }

    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (std::uint32_t i = 0; i < output->m_ScaleCount; ++i)
    {
        if (!scaleMask[i])
            continue;
        // Scales are accumulated with the lsb helpers instead of a plain sum, so the start value
        // has to come from scaleInit.
        math::float4 acc = lsb::scaleInit();
        for (std::uint32_t k = 0; k < sourceCount; ++k)
            acc = lsb::scaleAdd(acc, sources[k]->m_ScaleValues[i], math::float1(weights[k]));
        if (useDefault)
            acc = lsb::scaleAdd(acc, defaultValues->m_ScaleValues[i], restLanes);
        output->m_ScaleValues[i] = acc;
    }

    const bool* floatMask = mask->m_FloatValues.Get();
    for (std::uint32_t i = 0; i < output->m_FloatCount; ++i)
    {
        if (!floatMask[i])
            continue;
        float h = 0.0f;
        for (std::uint32_t k = 0; k < sourceCount; ++k)
            h += weights[k] * sources[k]->m_FloatValues[i];
        if (useDefault)
            h += rest * defaultValues->m_FloatValues[i];
        output->m_FloatValues[i] = h;
    }

    // The heaviest source wins (the earlier on a tie); nothing without sources.
    if (sourceCount == 0)
        return;
    const bool* intMask = mask->m_IntValues.Get();
    // Defaults never compete here: a lone source at weight 0.1 still supplies the int, although
    // the rest is 0.9.
    for (std::uint32_t i = 0; i < output->m_IntCount; ++i)
        if (intMask[i])
            output->m_IntValues[i] = sources[heaviest]->m_IntValues[i];
}

// Call this once per layer, in layer order, because each call builds on the output left by the one
// before. The loops run to the layer's counts, and the other arrays and both masks must be at
// least that long.
void ValueArrayAdd(const ValueArray* defaultValues, const ValueArray* layerValues, const ValueArrayMask* layerMask,
                   float weight, bool additive, ValueArray* output, ValueArrayMask* stillDefault)
{
    const math::float1 w(weight);
    // Affects override only, where it takes the layer value exactly. Additive layers keep scaling
    // above 1: value 2 at weight 1.5 adds 3.
    const bool full = weight >= 1.0f;

    const bool* positionMask = layerMask->m_PositionValues.Get();
    bool* positionDefault = stillDefault->m_PositionValues.Get();
    for (std::uint32_t i = 0; i < layerValues->m_PositionCount; ++i)
    {
        if (!positionMask[i])
            continue;
        const math::float4 p = positionDefault[i] ? defaultValues->m_PositionValues[i] : output->m_PositionValues[i];
        const math::float4& v = layerValues->m_PositionValues[i];
        output->m_PositionValues[i] = additive ? p + v * w : (full ? v : p + (v - p) * w);
        // The output now holds a real value, which the next layer must start from. With default 1,
        // an override of 3 at 0.5 gives 2, and an additive 4 at 0.25 then gives 3; with the flag
        // still set, the second layer would start from 1 again.
        positionDefault[i] = false;
    }

    const bool* quaternionMask = layerMask->m_QuaternionValues.Get();
    bool* quaternionDefault = stillDefault->m_QuaternionValues.Get();
    for (std::uint32_t i = 0; i < layerValues->m_QuaternionCount; ++i)
    {
        if (!quaternionMask[i])
            continue;
        const math::float4 p =
            quaternionDefault[i] ? defaultValues->m_QuaternionValues[i] : output->m_QuaternionValues[i];
        const math::float4& v = layerValues->m_QuaternionValues[i];
        // Additive multiplies the weighted layer rotation on the right of p, matching the order in
        // which ValueArraySub forms its difference. Partial override first flips v to p's side, so
        // the blend takes the shorter way round; full override stores v with its own sign.
        math::float4 result;
        if (additive)
            result = math::quatMul(p, math::normalize(QuatWeight(v, weight)));
        else if (full)
            result = v;
        else
            result = math::normalize(p + (v * math::float1(SignOf(math::dot(p, v))) - p) * w);
        output->m_QuaternionValues[i] = result;
        quaternionDefault[i] = false;
    }

    const bool* scaleMask = layerMask->m_ScaleValues.Get();
    bool* scaleDefault = stillDefault->m_ScaleValues.Get();
    for (std::uint32_t i = 0; i < layerValues->m_ScaleCount; ++i)
    {
        if (!scaleMask[i])
            continue;
        const math::float4 p = scaleDefault[i] ? defaultValues->m_ScaleValues[i] : output->m_ScaleValues[i];
        const math::float4& v = layerValues->m_ScaleValues[i];
        output->m_ScaleValues[i] = additive ? lsb::scaleAdd(p, v, w) : (full ? v : lsb::scaleLerp(p, v, w));
        scaleDefault[i] = false;
    }

    const bool* floatMask = layerMask->m_FloatValues.Get();
    bool* floatDefault = stillDefault->m_FloatValues.Get();
    for (std::uint32_t i = 0; i < layerValues->m_FloatCount; ++i)
    {
        if (!floatMask[i])
            continue;
        const float p = floatDefault[i] ? defaultValues->m_FloatValues[i] : output->m_FloatValues[i];
        const float v = layerValues->m_FloatValues[i];
        // Base 2 and layer 6 at weight 0.25 give 1.5 + 1.5 = 3.
        output->m_FloatValues[i] = additive ? v * weight + p : (full ? v : p * (1.0f - weight) + v * weight);
        floatDefault[i] = false;
    }

    const bool* intMask = layerMask->m_IntValues.Get();
    bool* intDefault = stillDefault->m_IntValues.Get();
    for (std::uint32_t i = 0; i < layerValues->m_IntCount; ++i)
    {
        if (!intMask[i])
            continue;
        const std::int32_t p = intDefault[i] ? defaultValues->m_IntValues[i] : output->m_IntValues[i];
        // Ints switch instead of blending, for additive layers as well. A weight of exactly 0.5
        // keeps p; p is still written, since it may be the default that the output does not hold
        // yet.
        output->m_IntValues[i] = weight > 0.5f ? layerValues->m_IntValues[i] : p;
        intDefault[i] = false;
    }
}

// Produces the differences that an additive ValueArrayAdd puts back: subtracting a reference and
// adding the result to it at weight 1 restores the value. Ints are left unchanged.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    const bool* positionMask = mask->m_PositionValues.Get();
    for (std::uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (positionMask[i])
            values->m_PositionValues[i] = values->m_PositionValues[i] - reference->m_PositionValues[i];

    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    for (std::uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        if (quaternionMask[i])
            values->m_QuaternionValues[i] = math::normalize(
                math::quatMul(math::quatConj(reference->m_QuaternionValues[i]), values->m_QuaternionValues[i]));

    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (std::uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (scaleMask[i])
            values->m_ScaleValues[i] = lsb::scaleSub(values->m_ScaleValues[i], reference->m_ScaleValues[i]);

    const bool* floatMask = mask->m_FloatValues.Get();
    for (std::uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (floatMask[i])
            values->m_FloatValues[i] = values->m_FloatValues[i] - reference->m_FloatValues[i];
}

// Moves values by a share of the gap between stop and start, so at factor 1 a value equal to stop
// becomes start. For a ramp from 0 to 10, the value 5 at factor 0.5 becomes 5 + (0 - 10) * 0.5 =
// 0. Ints are left unchanged.
void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float factor,
                    const ValueArrayMask* mask)
{
    const math::float1 t(factor);

    const bool* positionMask = mask->m_PositionValues.Get();
    for (std::uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (positionMask[i])
            values->m_PositionValues[i] =
                values->m_PositionValues[i] + (start->m_PositionValues[i] - stop->m_PositionValues[i]) * t;

    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    for (std::uint32_t i = 0; i < values->m_QuaternionCount; ++i)
    {
        if (!quaternionMask[i])
            continue;
        // The turn from stop to start, cut down by the factor. It is applied on the right below,
        // so at factor 1 a value equal to stop gives stop * (stop inverse * start) = start.
        const math::float4 correction = math::normalize(QuatWeight(
            math::quatMul(math::quatConj(stop->m_QuaternionValues[i]), start->m_QuaternionValues[i]), factor));
        values->m_QuaternionValues[i] = math::normalize(math::quatMul(values->m_QuaternionValues[i], correction));
    }

    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (std::uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (scaleMask[i])
            values->m_ScaleValues[i] =
                lsb::scaleLoop(values->m_ScaleValues[i], start->m_ScaleValues[i], stop->m_ScaleValues[i], t);

    const bool* floatMask = mask->m_FloatValues.Get();
    for (std::uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (floatMask[i])
            values->m_FloatValues[i] =
                values->m_FloatValues[i] + (start->m_FloatValues[i] - stop->m_FloatValues[i]) * factor;
}
} // namespace kinemar
