#pragma once
// Sampling a clip at a time: one float per curve in the clip's curve order
// (streamed, dense, constant). A clip is shared and never written; each
// instance that plays it owns a ClipMemory, whose streamed part remembers the
// last seek so that rising times read only the frames in between. One job at
// a time per memory. Sampling allocates nothing.
//
// The key stream, as 32-bit words: frames of (time, key count n, n keys of
// (curve index, c0, c1, c2, c3)) in ascending time, ending with the frame
// (+infinity, 0). A key is its curve's cubic from the frame's time on:
// ((c0 d + c1) d + c2) d + c3 with d the time since the frame.
#include "Runtime/kinemar/animation/Clip.h"

namespace kinemar
{
namespace animation
{
// One curve's current segment: its start time and coefficients.
struct StreamedClipSegment
{
    float time;
    float coeff[4];
};

// The segment cache holds the five fields of four curves as one block, each
// field a four-lane vector, so that four curves evaluate with five vector
// loads: curve i is lane i % 4 of block i / 4 (20 bytes a curve, the last
// block padded).
struct alignas(16) StreamedClipSegmentBlock
{
    float time[4];
    float coeff[4][4]; // coeff[k][lane]: c_k of the lane's curve
};
static_assert(sizeof(StreamedClipSegmentBlock) == 80, "a block is five fields of four curves");

struct StreamedClipMemory
{
    StreamedClipSegmentBlock* caches = nullptr; // undefined until the first seek
    std::uint32_t cacheCount = 0;               // curves
    float time = 0;                             // of the last seek; -infinity when fresh
    std::uint32_t readByteOffset = 0;           // the first frame not yet read
};

inline StreamedClipSegment GetStreamedClipSegment(const StreamedClipMemory& memory, std::uint32_t curve)
{
    const StreamedClipSegmentBlock& block = memory.caches[curve / 4];
    const std::uint32_t lane = curve % 4;
    return {block.time[lane], {block.coeff[0][lane], block.coeff[1][lane], block.coeff[2][lane], block.coeff[3][lane]}};
}

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    std::int32_t m_ConstantClipValueCount = 0; // constant values a whole-clip evaluation copies
};

struct ClipInput
{
    float m_Time = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
};

// C constant values copied per evaluation.
ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& alloc);
// N - S - D constant values copied (none when that is not positive).
ClipMemory* CreateClipMemory(const Clip* clip, std::int32_t curveCount, memory::Allocator& alloc);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc);
bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& alloc);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& alloc);
ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& alloc);
ClipOutput* CreateClipOutput(std::uint32_t curveCount, memory::Allocator& alloc);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc);

// Brings the segment cache to the time: forwards from the last seek, or from
// the stream's start for an earlier time. A stream cut short acts as ended.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* out);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int index, float time);
// Linear between the two frames around the time; the last frame holds after
// the end, the first before the start (with the first interval followed
// backwards for less than one frame).
void SampleClip(const DenseClip& clip, float time, float* out);
float SampleClipAtIndex(const DenseClip& clip, int index, float time);
void SampleClip(const ConstantClip& clip, std::uint32_t count, float* out);
float SampleClipAtIndex(const ConstantClip& clip, int index);

void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output);
float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, int index);
} // namespace animation
} // namespace kinemar
