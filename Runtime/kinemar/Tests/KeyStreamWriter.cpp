/*
 * Builds random piecewise cubic curves, turns them into a stream of 32-bit words, and copies such
 * streams or dense samples into clips. The Make functions fill each curve with keys ascending in
 * time; WriteKeyStream regroups them by time, using FrameTimes for the list of frames, and closes
 * the stream with an end marker. Evaluate works on the curves themselves in double precision,
 * independent of the stream. Keys are gathered into a frame by exact float equality, so curves
 * that share a frame need bit-identical times.
 */
#include "Runtime/kinemar/Tests/KeyStreamWriter.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kinemar_test
{
namespace
{
// One value for every curve's constant first segment, so the first frame holds a key of each
// curve.
const float kFirstFrameTime = -3.4028235e38f;

std::uint32_t FloatWord(float value)
{
    std::uint32_t word;
    // Copies the bits unchanged; reading the float through an integer pointer would break the
    // aliasing rules.
    std::memcpy(&word, &value, sizeof(word));
    return word;
}

} // namespace

double PiecewiseCubics::Evaluate(std::uint32_t curve, float t) const
{
    const std::vector<CubicKey>& keys = curves[curve];
    // The curve must have at least one key. A t before the second key stays on this first segment.
    const CubicKey* segment = &keys.front();
    // Keys ascend in time, so the last match is the latest start; at exactly a key's time the new
    // segment already applies.
    for (const CubicKey& key : keys)
        if (key.time <= t)
            segment = &key;
    // Time counts from the segment's own start. On the first segment d is enormous but finite in
    // double, and its zero coefficients leave just c[3].
    const double d = double(t) - double(segment->time);
    return ((double(segment->c[0]) * d + segment->c[1]) * d + segment->c[2]) * d + segment->c[3];
}

std::vector<float> PiecewiseCubics::FrameTimes() const
{
    std::vector<float> times;
    for (const std::vector<CubicKey>& keys : curves)
        for (const CubicKey& key : keys)
            times.push_back(key.time);
    // Sorting comes first because std::unique drops only neighbouring repeats.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

PiecewiseCubics MakeRandomCubics(std::uint32_t curveCount, float duration, std::mt19937& random)
{
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    std::uniform_real_distribution<float> level(1.0f, 2.0f);
    std::uniform_int_distribution<int> keyCount(1, 6);
    const int gridSteps = 24;
    std::uniform_int_distribution<int> gridStep(0, gridSteps);
    PiecewiseCubics cubics;
    cubics.curves.resize(curveCount);
    for (std::uint32_t i = 0; i < curveCount; ++i)
    {
        std::vector<CubicKey>& keys = cubics.curves[i];
        keys.push_back({kFirstFrameTime, i, {0.0f, 0.0f, 0.0f, level(random)}});
        std::vector<int> steps;
        // One to six draws, which may coincide; removing repeats leaves a curve at most one key
        // per frame, possibly fewer than were drawn.
        for (int k = keyCount(random); k > 0; --k)
            steps.push_back(gridStep(random));
        std::sort(steps.begin(), steps.end());
        steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
        for (int step : steps)
            keys.push_back({duration * float(step) / float(gridSteps),
                            i,
                            {coefficient(random), coefficient(random), coefficient(random), level(random)}});
    }
    return cubics;
}

PiecewiseCubics MakeSparseRandomCubics(std::uint32_t curveCount, float duration, float step, float probability,
                                       std::mt19937& random)
{
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    std::uniform_real_distribution<float> level(1.0f, 2.0f);
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);
    PiecewiseCubics cubics;
    cubics.curves.resize(curveCount);
    // Truncated, and the loop includes both ends: duration 1 with step 0.25 gives steps = 4 and
    // five grid points. The step must not be 0.
    const int steps = int(duration / step);
    for (std::uint32_t i = 0; i < curveCount; ++i)
    {
        std::vector<CubicKey>& keys = cubics.curves[i];
        keys.push_back({kFirstFrameTime, i, {0.0f, 0.0f, 0.0f, level(random)}});
        for (int k = 0; k <= steps; ++k)
            if (k == 0 || chance(random) < probability)
                keys.push_back({step * float(k),
                                i,
                                {coefficient(random), coefficient(random), coefficient(random), level(random)}});
    }
    return cubics;
}

std::vector<std::uint32_t> WriteKeyStream(const PiecewiseCubics& cubics)
{
    std::vector<std::uint32_t> words;
    for (float time : cubics.FrameTimes())
    {
        // Curves are scanned in index order, which puts the frame's keys in ascending curve order.
        std::vector<const CubicKey*> keys;
        for (const std::vector<CubicKey>& curve : cubics.curves)
            for (const CubicKey& key : curve)
                if (key.time == time)
                    keys.push_back(&key);
        // A frame is its time, its key count, then five words per key (curve and four
        // coefficients), so two keys take 12 words.
        words.push_back(FloatWord(time));
        words.push_back(std::uint32_t(keys.size()));
        for (const CubicKey* key : keys)
        {
            words.push_back(key->curve);
            for (float c : key->c)
                words.push_back(FloatWord(c));
        }
    }
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    return words;
}

std::uint32_t EndMarkerOffset(const std::vector<std::uint32_t>& words)
{
    // The marker is the last two words, four bytes each: 9 words give offset 28. The stream needs
    // at least those two words, or the subtraction wraps.
    return std::uint32_t(words.size() - 2) * 4;
}

bool SetStreamedClip(kinemar::animation::StreamedClip& clip, const std::vector<std::uint32_t>& words,
                     std::uint32_t curveCount, kinemar::memory::Allocator& alloc)
{
    clip.curveCount = curveCount;
    // The size passed is in words, not bytes. The curve count is already set when the copy reports
    // failure.
    return kinemar::memory::CopyLinkedArray(clip.data, clip.dataSize, words.data(), std::uint32_t(words.size()), alloc);
}

bool SetDenseClip(kinemar::animation::DenseClip& clip, const std::vector<float>& samples, std::int32_t frameCount,
                  std::uint32_t curveCount, float sampleRate, float beginTime, kinemar::memory::Allocator& alloc)
{
    clip.m_FrameCount = frameCount;
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = beginTime;
    // The counts and times are stored as given; the result tells only whether the samples were
    // copied.
    return kinemar::memory::CopyLinkedArray(clip.m_SampleArray, clip.m_SampleArraySize, samples.data(),
                                            std::uint32_t(samples.size()), alloc);
}
} // namespace kinemar_test
