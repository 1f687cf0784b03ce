#include "Runtime/Animation/DenseClipBuilder.h"

#include <cmath>
#include "Runtime/Utilities/LogAssert.h"

namespace kinemar
{
namespace animation
{
namespace
{
inline void Store(float* row, float value) { row[0] = value; }
inline void Store(float* row, const Vector3f& value)
{
    for (int c = 0; c < 3; ++c)
        row[c] = value[c];
}
inline void Store(float* row, const Quaternionf& value)
{
    for (int c = 0; c < 4; ++c)
        row[c] = value[c];
}
template<class T> std::uint32_t ComponentCount() { return sizeof(T) / sizeof(float); }
} // namespace

namespace
{
// A span this close to a whole number of sample periods is that number: a
// range of float times from keys on the frame grid lands within it.
const double kWholePeriodsTolerance = 1e-4;
} // namespace

bool CreateDenseClip(DenseClip& clip, std::uint32_t curveCount, float beginTime, float endTime, float sampleRate,
                     memory::Allocator& alloc)
{
    // One frame more than the periods the range spans, so that the last
    // frame lies at or past the end: sampling at the end (a loop's wrap, the
    // stop values) reads the curves' end values, not those one period before.
    double periods = (double(endTime) - double(beginTime)) * double(sampleRate);
    if (std::fabs(periods - std::round(periods)) < kWholePeriodsTolerance)
        periods = std::round(periods);
    double frames = std::ceil(periods) + 1.0;
    if (!(frames >= 1.0)) // also a range or rate that is NaN
        frames = 1.0;
    clip.m_FrameCount = 1;
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    clip.m_SampleArraySize = 0;
    clip.m_SampleArray = nullptr;
    if (frames > double(INT32_MAX) || frames * double(curveCount) > double(UINT32_MAX))
    {
        ErrorString("A dense clip of more samples than a count holds is not built");
        clip.m_CurveCount = 0;
        return false;
    }
    clip.m_FrameCount = std::int32_t(frames);
    const std::uint32_t count = std::uint32_t(clip.m_FrameCount) * curveCount;
    if (count == 0)
        return true;
    float* values = static_cast<float*>(alloc.Allocate(size_t(count) * sizeof(float), alignof(float)));
    if (values == nullptr || !clip.m_SampleArray.Set(values))
    {
        alloc.Deallocate(values);
        clip.m_CurveCount = 0;
        return false;
    }
    clip.m_SampleArraySize = count;
    return true;
}

template<class T>
void AddCurveToDenseClip(DenseClip& clip, int firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    float* samples = clip.m_SampleArray.Get();
    if (curve.GetKeyCount() == 0 || samples == nullptr || firstCurveIndex < 0 ||
        std::uint32_t(firstCurveIndex) + ComponentCount<T>() > clip.m_CurveCount)
        return;
    for (std::int32_t i = 0; i < clip.m_FrameCount; ++i)
    {
        const float time = clip.m_BeginTime + float(i) / clip.m_SampleRate;
        Store(samples + size_t(i) * clip.m_CurveCount + size_t(firstCurveIndex), curve.EvaluateClamp(time));
    }
}

template void AddCurveToDenseClip<float>(DenseClip&, int, const AnimationCurveTpl<float>&);
template void AddCurveToDenseClip<Vector3f>(DenseClip&, int, const AnimationCurveTpl<Vector3f>&);
template void AddCurveToDenseClip<Quaternionf>(DenseClip&, int, const AnimationCurveTpl<Quaternionf>&);
} // namespace animation
} // namespace kinemar
