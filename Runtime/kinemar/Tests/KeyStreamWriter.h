#pragma once
// Test tooling: streamed clips in the clip builder's form. A first frame at
// the lowest finite time holds a key for every curve, later frames ascend in
// time with keys in ascending curve order, and a frame (+infinity, 0) ends
// the stream.
#include "Runtime/kinemar/animation/Clip.h"

#include <cstdint>
#include <random>
#include <vector>

namespace kinemar_test
{
struct CubicKey
{
    float time;
    std::uint32_t curve;
    float c[4];
};

// Piecewise cubics: per curve its segments, the first starting at the lowest
// finite time as a constant.
struct PiecewiseCubics
{
    std::vector<std::vector<CubicKey>> curves;

    // The value of curve i at t, from the last segment starting at or before t.
    double Evaluate(std::uint32_t curve, float t) const;
    // Every segment start of every curve, sorted, without repeats.
    std::vector<float> FrameTimes() const;
};

// curveCount curves of random cubics over [0, duration], each with a few keys
// on a shared time grid so that frames hold several curves.
PiecewiseCubics MakeRandomCubics(std::uint32_t curveCount, float duration, std::mt19937& random);

// Irregular keys as a player meets them: on a grid of `step` seconds over
// [0, duration], each curve has a key at a grid point with the probability.
PiecewiseCubics MakeSparseRandomCubics(std::uint32_t curveCount, float duration, float step, float probability,
                                       std::mt19937& random);

std::vector<std::uint32_t> WriteKeyStream(const PiecewiseCubics& cubics);
// Byte offset of the end-marker frame in a written stream.
std::uint32_t EndMarkerOffset(const std::vector<std::uint32_t>& words);

// Copies the words into the clip's streamed part (allocated from alloc).
bool SetStreamedClip(kinemar::animation::StreamedClip& clip, const std::vector<std::uint32_t>& words,
                     std::uint32_t curveCount, kinemar::memory::Allocator& alloc);
bool SetDenseClip(kinemar::animation::DenseClip& clip, const std::vector<float>& samples, std::int32_t frameCount,
                  std::uint32_t curveCount, float sampleRate, float beginTime, kinemar::memory::Allocator& alloc);
} // namespace kinemar_test
