/*
 * Packs one rotation curve into three bit vectors and builds it up again. CompressQuatCurve leaves
 * the key times to CompressTimeKeys and stores values and slopes itself. DecompressQuatCurve
 * compares the three counts before it touches its destination, then has DecompressTimeKeys create
 * the keys and fills values and slopes into them. The number of slopes, four or eight per key, is
 * the one record of whether out slopes were stored.
 */
#pragma once
// A rotation curve of an animation clip in packed form: key times in
// hundredths of a second as differences, values as packed quaternions,
// slopes in 6 bits. The clip's curve type is a template argument: any record
// with a `path` string and a quaternion `curve` (the clip's QuaternionCurve).
//
// Stored curves are not trusted: decompression refuses times, values and
// slopes whose counts disagree or whose bits are not all stored.
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class CompressedAnimationCurve
{
public:
    DECLARE_SERIALIZE_TRAITS_IMPL("CompressedAnimationCurve", false, false)

    // The base time is not kept: a curve starting before 0 comes back
    // starting at 0.
    template<class T> void CompressTimeKeys(const AnimationCurveTpl<T>& curve);
    // False (the curve untouched) when the stored times are not all there.
    template<class T> bool DecompressTimeKeys(AnimationCurveTpl<T>& curve) const;

    template<class QuaternionCurve> void CompressQuatCurve(const QuaternionCurve& source);
    template<class QuaternionCurve> bool DecompressQuatCurve(QuaternionCurve& destination) const;

    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    // Four floats per key when one slope serves as both in and out slope; eight when all in slopes
    // are followed by all out slopes.
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
};

template<class TransferFunction>
void CompressedAnimationCurve::Transfer(TransferFunction& transfer)
{
    // A new field is stored only once it is listed here as well.
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
}

template<class T>
void CompressedAnimationCurve::CompressTimeKeys(const AnimationCurveTpl<T>& curve)
{
    const int count = curve.GetKeyCount();
    // Starting from 0 means only negative times shift the curve: one that begins at 2 seconds
    // keeps its offset as a first difference of 200.
    float base = 0;
    for (int i = 0; i < count; ++i)
        base = std::min(base, curve.GetKey(i).time);
    std::vector<uint32_t> differences(static_cast<size_t>(count));
    uint32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t d = uint32_t((curve.GetKey(i).time - base) * 100.0f);
        // Times 0, 0.5 and 1.25 become 0, 50 and 125, stored as 0, 50 and 75. Differences are
        // taken between truncated totals, so the error of one key does not add to the next. Keys
        // must be in ascending time: a step back would wrap to a huge number, and the 64-bit sum
        // in DecompressTimeKeys does not wrap back.
        differences[size_t(i)] = d - previous;
        previous = d;
    }
    m_Times = PackedIntVector();
    m_Times.PackInts(differences.data(), count);
}

template<class T>
bool CompressedAnimationCurve::DecompressTimeKeys(AnimationCurveTpl<T>& curve) const
{
    std::vector<uint32_t> differences(m_Times.m_NumItems);
    if (!m_Times.UnpackInts(differences.data()))
        return false;
    std::vector<KeyframeTpl<T>> keys(differences.size());
    uint64_t sum = 0;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        sum += differences[i];
        // Keys the curve already has keep their value and slopes and change only their time;
        // further ones start from a default key.
        keys[i] = curve.GetKeyCount() > int(i) ? curve.GetKey(int(i)) : KeyframeTpl<T>();
        keys[i].time = float(double(sum) * 0.01);
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
    return true;
}

template<class QuaternionCurve>
void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveTpl<Quaternionf>& curve = source.curve;
    const int count = curve.GetKeyCount();
    CompressTimeKeys(curve);

    std::vector<Quaternionf> values(static_cast<size_t>(count));
    bool inSlopesAreNumbers = true;
    for (int i = 0; i < count; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        values[size_t(i)] = key.value;
        const float in[4] = {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w};
        for (float c : in)
            inSlopesAreNumbers &= !std::isnan(c);
    }
    m_Values = PackedQuatVector();
    m_Values.PackQuats(values.data(), count);

    std::vector<float> slopes;
    slopes.reserve(size_t(count) * 8);
    auto append = [&slopes](const Quaternionf& q) { slopes.insert(slopes.end(), {q.x, q.y, q.z, q.w}); };
    for (int i = 0; i < count; ++i)
        append(curve.GetKey(i).inSlope);
    if (!inSlopesAreNumbers)
        for (int i = 0; i < count; ++i)
            append(curve.GetKey(i).outSlope);
    m_Slopes = PackedFloatVector();
    // All slopes share one range, so a single steep one coarsens the rest: between -1 and 1 the 6
    // bits give steps of 2 / 63, about 0.03.
    m_Slopes.PackFloats(slopes.data(), 1, 4, int(slopes.size()), 6, false);

    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = source.path;
}

template<class QuaternionCurve>
bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& destination) const
{
    const uint32_t count = m_Values.m_NumItems;
    // The products are 64-bit because 2^29 keys times 8 would wrap to 0 in 32 bits and match an
    // empty slope vector.
    const bool bothSlopes = m_Slopes.m_NumItems == uint64_t(count) * 8;
    if (m_Times.m_NumItems != count || (!bothSlopes && m_Slopes.m_NumItems != uint64_t(count) * 4) || !m_Times.IsConsistent() ||
        !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
    {
        const std::string message = "Compressed rotation curve '" + m_Path + "' refused: its times, values and slopes disagree.";
        ErrorString(message.c_str());
        return false;
    }
    AnimationCurveTpl<Quaternionf>& curve = destination.curve;
    std::vector<Quaternionf> values(count);
    std::vector<float> slopes(m_Slopes.m_NumItems);
    m_Values.UnpackQuats(values.data());
    m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    // Has to run before the loop: it gives the curve one key per stored time, and that number was
    // found equal to count, so GetKey stays in range.
    DecompressTimeKeys(curve);
    // With one set of slopes the base is 0, so the loop reads the same four floats for in and out.
    const size_t outBase = bothSlopes ? size_t(count) * 4 : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(int(i));
        key.value = values[i];
        const float* in = &slopes[size_t(i) * 4];
        const float* out = &slopes[outBase + size_t(i) * 4];
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.SetPreInfinity(FromInternalInfinity(m_PreInfinity));
    curve.SetPostInfinity(FromInternalInfinity(m_PostInfinity));
    // Values and slopes were written into the keys in place, after Assign, so anything cached from
    // the keys before that is out of date.
    curve.InvalidateCache();
    destination.path = m_Path;
    return true;
}
