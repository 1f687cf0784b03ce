#pragma once
// Building a dense clip: curves sampled at a fixed rate into one frame-major
// array (curve k of frame f at f x curve count + k).
#include <cstdint>
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinemar/animation/Clip.h"

namespace kinemar
{
namespace animation
{
// ceil((end - begin) x rate) + 1 frames (a span within 1e-4 of a whole
// number of periods taken as that number), the last at or past the end, at
// least 1, of `curveCount` floats from
// the allocator (not initialised; null for none). False, with an error and
// no frames, when the allocator gives nothing or the size is past a count.
bool CreateDenseClip(DenseClip& clip, std::uint32_t curveCount, float beginTime, float endTime, float sampleRate,
                     memory::Allocator& alloc);
// The curve's clamped value at begin + i / rate for every frame i, into the
// columns first, first + 1, ... A curve without keys adds nothing.
template<class T>
void AddCurveToDenseClip(DenseClip& clip, int firstCurveIndex, const AnimationCurveTpl<T>& curve);
} // namespace animation
} // namespace kinemar
