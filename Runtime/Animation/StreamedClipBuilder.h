#pragma once
// Building a streamed clip: curves become time-stamped cubic keys (one per
// segment, plus a hold of the first value from the lowest float on and a
// hold of the last value after the last key), then one time-ordered stream
// of runs (time, key count, key count x (curve index, four coefficients))
// ending with the run (+infinity, 0). The builder and its scratch live in
// temporary memory; the stream comes from the caller's kinemar allocator.
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinemar/animation/Clip.h"

struct PPtrKeyframe;

namespace kinemar
{
namespace animation
{
// One segment of one float curve: value(t) = ((c0 d + c1) d + c2) d + c3, d = t - time.
struct BuildCurveKey
{
    float time;
    std::int32_t curveIndex;
    float coeff[4];
};

struct StreamedClipBuilder
{
    dynamic_array<BuildCurveKey> keys{kMemTempAlloc};
    std::uint32_t curveCount = 0; // what the finished clip reports
};

StreamedClipBuilder* CreateStreamedClipBuilder(std::uint32_t curveCount, std::uint32_t keyCapacity);
void DestroyStreamedClipBuilder(StreamedClipBuilder* builder);

// The keys of one curve; its components take the curve indices first,
// first + 1, ... A curve without keys adds nothing.
template<class T>
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int firstCurveIndex, const AnimationCurveTpl<T>& curve);
// One key from a float curve's segment cache: its start time and coefficients.
template<class T>
void ConvertCacheToBuildKeys(const typename AnimationCurveTpl<T>::Cache& cache, int curveIndex,
                             StreamedClipBuilder& builder);
// A step curve: value i from times[i] on, the first from the lowest float on.
void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex, const float* times,
                                   const std::int32_t* values, size_t count);
// An object-reference curve as a step curve over indices into the binding
// constant's pptrCurveMapping: one new mapping entry per key.
void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex,
                                      TovixEngine::Animation::AnimationClipBindingConstant& bindings,
                                      const std::vector<PPtrKeyframe>& keys);
// Sorts the keys (time, then curve index) and writes the stream into `clip`.
// False when the allocator gives nothing (the clip then has no stream).
bool CreateStreamClipConstant(StreamedClipBuilder& builder, StreamedClip& clip, memory::Allocator& alloc);
} // namespace animation
} // namespace kinemar
