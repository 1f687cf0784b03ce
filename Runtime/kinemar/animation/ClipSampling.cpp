/*
 * Evaluates a clip's curves at a given time from three stores, streamed cubics, dense frames and
 * constants, whose values lie one after another in the output. Streamed curves go through
 * SeekClip, which reads key frames up to the time and keeps the latest segment of each curve in
 * the caller's memory; the other two stores keep no state between calls. EvaluateClip fills the
 * whole array and EvaluateClipAtIndex one value, both with the same index split and the same seek
 * state, so calls to either can be mixed on one memory. Memories and outputs are created and
 * destroyed here with an allocator the caller passes each time.
 */
#include "Runtime/kinemar/animation/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <xmmintrin.h>

namespace kinemar
{
namespace animation
{
namespace
{
// Lower than any finite time, so the first seek can neither match it and return early nor count as
// a step backwards.
const float kFreshSeekTime = -std::numeric_limits<float>::infinity();
const std::uint32_t kFrameHeaderWords = 2;
const std::uint32_t kKeyWords = 5;

// Copies the bits, since reading the word through a float pointer would break the aliasing rules.
float WordAsFloat(std::uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

float EvaluateSegment(const StreamedClipSegment& segment, float time)
{
    // Time is local to the segment: with a start of 1 and coefficients {0, 0, 2, 1}, time 1.5
    // gives d = 0.5 and the value 2 * 0.5 + 1 = 2.
    const float d = time - segment.time;
    return ((segment.coeff[0] * d + segment.coeff[1]) * d + segment.coeff[2]) * d + segment.coeff[3];
}

// The same cubic for the four curves of a block as one vector operation each
// step (no fused multiply-add, so lanes equal the one-curve form).
void EvaluateBlock(const StreamedClipSegmentBlock& block, __m128 time, float* out)
{
    // The block loads need 16-byte alignment, which the block type declares; out may have any
    // float alignment, hence the unaligned store.
    const __m128 d = _mm_sub_ps(time, _mm_load_ps(block.time));
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(block.coeff[0]), d), _mm_load_ps(block.coeff[1]));
    v = _mm_add_ps(_mm_mul_ps(v, d), _mm_load_ps(block.coeff[2]));
    v = _mm_add_ps(_mm_mul_ps(v, d), _mm_load_ps(block.coeff[3]));
    _mm_storeu_ps(out, v);
}

// Picks the two frames to blend and the weight f of the second. At 30 samples a second from time
// 0, time 0.05 gives p = 1.5, so frames 1 and 2 with f = 0.5. Needs at least one frame, which
// callers check with DenseClipUsable.
void DenseFrames(const DenseClip& clip, float time, std::int32_t& i0, std::int32_t& i1, float& f)
{
    // At or past the last frame both indices name it, so no read goes beyond the array.
    const std::int32_t last = clip.m_FrameCount - 1;
    const float p = clip.m_SampleRate * (time - clip.m_BeginTime);
    if (p >= float(last))
    {
        i0 = i1 = last;
        f = 0.0f;
    }
    else if (p > -1.0f)
    {
        const std::int32_t i = std::int32_t(p); // towards zero: -1 < p < 0 gives 0 and a negative fraction
        f = p - float(i);
        i0 = i < 0 ? 0 : i;
        i1 = i + 1 > last ? last : i + 1;
    }
    else // at or before one frame ahead of the start, and NaN
    {
        i0 = i1 = 0;
        f = 0.0f;
    }
}

bool DenseClipUsable(const DenseClip& clip)
{
    // The product is taken in 64 bits so that large counts cannot wrap and pass the test.
    return clip.m_FrameCount > 0 &&
           std::uint64_t(clip.m_FrameCount) * clip.m_CurveCount <= clip.m_SampleArraySize;
}

// The smaller of what the memory asks for and what the clip holds; a negative request, which
// CreateClipMemory can store, counts as none.
std::uint32_t ConstantCopyCount(const Clip& clip, const ClipMemory& memory)
{
    if (memory.m_ConstantClipValueCount <= 0)
        return 0;
    const std::uint32_t count = std::uint32_t(memory.m_ConstantClipValueCount);
    return count < clip.m_ConstantClip.dataSize ? count : clip.m_ConstantClip.dataSize;
}
} // namespace

bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& alloc)
{
    memory.caches = nullptr;
    memory.cacheCount = 0;
    // The struct's default time of 0 would make a first seek to time 0 return early with the cache
    // still unfilled.
    memory.time = kFreshSeekTime;
    memory.readByteOffset = 0;
    if (clip.curveCount == 0)
        return true;
    // Rounded up to whole blocks: 6 curves take 2 blocks, and the last two lanes of the second are
    // padding. cacheCount still counts curves, not blocks.
    const size_t blocks = (size_t(clip.curveCount) + 3) / 4;
    memory.caches = alloc.ConstructArray<StreamedClipSegmentBlock>(blocks);
    if (memory.caches == nullptr)
        return false;
    memory.cacheCount = clip.curveCount;
    return true;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& alloc)
{
    alloc.Deallocate(memory.caches);
    memory.caches = nullptr;
    memory.cacheCount = 0;
}

ClipMemory* CreateClipMemory(const Clip* clip, std::int32_t curveCount, memory::Allocator& alloc)
{
    ClipMemory* memory = alloc.Construct<ClipMemory>();
    if (memory == nullptr)
        return nullptr;
    if (!CreateStreamedClipMemory(clip->m_StreamedClip, memory->m_StreamedClipCache, alloc))
    {
        // The streamed part has nothing to free at this point, as its only allocation is the one
        // that failed.
        alloc.Deallocate(memory);
        return nullptr;
    }
    // What the total leaves after the streamed and dense curves: 10 - 4 - 3 copies 3 constants.
    // The 64-bit subtraction lets a total that is too small go negative instead of wrapping to a
    // huge count.
    memory->m_ConstantClipValueCount = std::int32_t(std::int64_t(curveCount) - clip->m_StreamedClip.curveCount -
                                                    clip->m_DenseClip.m_CurveCount);
    return memory;
}

ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& alloc)
{
    // The 0 is only a placeholder; the count it leads to is replaced at once by the full number of
    // constants.
    ClipMemory* memory = CreateClipMemory(clip, 0, alloc);
    if (memory != nullptr)
        memory->m_ConstantClipValueCount = std::int32_t(clip->m_ConstantClip.dataSize);
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& alloc)
{
    if (memory == nullptr)
        return;
    // The caches go first, because the pointer to them lives inside the memory freed next.
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, alloc);
    alloc.Deallocate(memory);
}

ClipOutput* CreateClipOutput(std::uint32_t curveCount, memory::Allocator& alloc)
{
    ClipOutput* output = alloc.Construct<ClipOutput>();
    // With no curves the output is still valid but its m_Values stays null, so a null result
    // always means a failed allocation.
    if (output == nullptr || curveCount == 0)
        return output;
    output->m_Values = static_cast<float*>(alloc.Allocate(size_t(curveCount) * sizeof(float), alignof(float)));
    if (output->m_Values == nullptr)
    {
        alloc.Deallocate(output);
        return nullptr;
    }
    return output;
}

ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& alloc)
{
    return CreateClipOutput(GetClipCurveCount(*clip), alloc);
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    alloc.Deallocate(output->m_Values);
    alloc.Deallocate(output);
}

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    // Reading several curves one by one at the same time walks the stream only once.
    if (time == memory.time)
        return;
    // The cache holds only the latest segment of each curve, so an earlier time means replaying
    // the stream from its first frame.
    if (time < memory.time)
    {
        memory.time = kFreshSeekTime;
        memory.readByteOffset = 0;
    }
    const std::uint32_t* words = clip.data.Get();
    const std::uint32_t wordCount = clip.dataSize;
    std::uint32_t at = memory.readByteOffset / 4;
    // The size is tested first because wordCount - kFrameHeaderWords is unsigned and would wrap
    // for a stream shorter than one header.
    while (wordCount >= kFrameHeaderWords && at <= wordCount - kFrameHeaderWords)
    {
        const float frameTime = WordAsFloat(words[at]);
        const std::int32_t keyCount = std::int32_t(words[at + 1]);
        // The negated comparison also stops on a NaN frame time. The key count test stops at the
        // end marker even when the requested time is +infinity.
        if (!(frameTime <= time) || keyCount <= 0)
            break; // later than the time, the end marker, or not a frame
        const std::uint32_t keysAt = at + kFrameHeaderWords;
        if (std::uint64_t(keyCount) * kKeyWords > wordCount - keysAt)
            break; // cut short: the stream ends here
        const std::uint32_t* key = words + keysAt;
        for (std::int32_t k = 0; k < keyCount; ++k, key += kKeyWords)
        {
            const std::uint32_t curve = key[0];
            // A key for a curve outside the cache is stepped over, which keeps the walk aligned
            // without writing past the blocks.
            if (curve >= memory.cacheCount)
                continue;
            StreamedClipSegmentBlock& block = memory.caches[curve / 4];
            const std::uint32_t lane = curve % 4;
            // A later frame overwrites the curve's earlier segment, so after the loop each curve
            // holds its last key at or before the time.
            block.time[lane] = frameTime;
            for (int c = 0; c < 4; ++c)
                block.coeff[c][lane] = WordAsFloat(key[1 + c]);
        }
        // A frame with 2 keys takes 2 + 2 * 5 = 12 words, so the one after a frame at word 0
        // starts at word 12, stored below as byte offset 48.
        at = keysAt + std::uint32_t(keyCount) * kKeyWords;
    }
    memory.time = time;
    memory.readByteOffset = at * 4;
}

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* out)
{
    SeekClip(clip, memory, time);
    const std::uint32_t count = memory.cacheCount;
    const __m128 t = _mm_set1_ps(time);
    std::uint32_t i = 0;
    // Only full groups of four are stored as vectors. With 6 curves the last two are written
    // singly, since a whole block would write two floats past the end of out.
    for (; i + 4 <= count; i += 4)
        EvaluateBlock(memory.caches[i / 4], t, out + i);
    for (; i < count; ++i)
        out[i] = EvaluateSegment(GetStreamedClipSegment(memory, i), time);
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int index, float time)
{
    // The seek comes before the index check, so the memory moves to the new time even when the
    // index is out of range and 0 is returned.
    SeekClip(clip, memory, time);
    if (index < 0 || std::uint32_t(index) >= memory.cacheCount)
        return 0.0f;
    return EvaluateSegment(GetStreamedClipSegment(memory, std::uint32_t(index)), time);
}

void SampleClip(const DenseClip& clip, float time, float* out)
{
    // An unusable clip leaves out as it was, whereas the single-curve form returns 0.
    if (!DenseClipUsable(clip))
        return;
    std::int32_t i0, i1;
    float f;
    DenseFrames(clip, time, i0, i1, f);
    const std::uint32_t curves = clip.m_CurveCount;
    const float* s0 = clip.m_SampleArray.Get() + size_t(i0) * curves;
    const float* s1 = clip.m_SampleArray.Get() + size_t(i1) * curves;
    // Frames are stored whole, one after another, so s0 and s1 point at curve 0 of each. A
    // negative f from DenseFrames extends the first interval backwards: with values 2 and 4, f =
    // -0.5 gives 1.
    for (std::uint32_t k = 0; k < curves; ++k)
        out[k] = s0[k] + (s1[k] - s0[k]) * f;
}

float SampleClipAtIndex(const DenseClip& clip, int index, float time)
{
    if (!DenseClipUsable(clip) || index < 0 || std::uint32_t(index) >= clip.m_CurveCount)
        return 0.0f;
    std::int32_t i0, i1;
    float f;
    DenseFrames(clip, time, i0, i1, f);
    const float a = clip.m_SampleArray[size_t(i0) * clip.m_CurveCount + index];
    const float b = clip.m_SampleArray[size_t(i1) * clip.m_CurveCount + index];
    return a + (b - a) * f;
}

void SampleClip(const ConstantClip& clip, std::uint32_t count, float* out)
{
    // Limits the read to the clip's data; out must have room for the resulting count.
    if (count > clip.dataSize)
        count = clip.dataSize;
    if (count != 0)
        std::memcpy(out, clip.data.Get(), size_t(count) * sizeof(float));
}

float SampleClipAtIndex(const ConstantClip& clip, int index)
{
    if (index < 0 || std::uint32_t(index) >= clip.dataSize)
        return 0.0f;
    return clip.data[index];
}

void EvaluateClip(const Clip& clip, const ClipInput& input, ClipMemory& memory, ClipOutput& output)
{
    const std::uint32_t streamed = clip.m_StreamedClip.curveCount;
    const std::uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (streamed > 0)
        SampleClip(clip.m_StreamedClip, memory.m_StreamedClipCache, input.m_Time, output.m_Values);
    // The offset is the clip's streamed curve count, so dense values keep their place whatever the
    // streamed sampling wrote.
    if (dense > 0)
        SampleClip(clip.m_DenseClip, input.m_Time, output.m_Values + streamed);
    const std::uint32_t constants = ConstantCopyCount(clip, memory);
    if (constants > 0)
        SampleClip(clip.m_ConstantClip, constants, output.m_Values + streamed + dense);
}

float EvaluateClipAtIndex(const Clip& clip, const ClipInput& input, ClipMemory& memory, int index)
{
    if (index < 0)
        return 0.0f;
    const std::uint32_t streamed = clip.m_StreamedClip.curveCount;
    const std::uint32_t dense = clip.m_DenseClip.m_CurveCount;
    const std::uint32_t j = std::uint32_t(index);
    if (j < streamed)
        return SampleClipAtIndex(clip.m_StreamedClip, memory.m_StreamedClipCache, index, input.m_Time);
    // The unsigned subtraction cannot wrap, as j >= streamed here. With 4 streamed and 3 dense
    // curves, index 5 is dense curve 1 and index 8 is constant 1; an index past the constants
    // gives 0.
    if (j - streamed < dense)
        return SampleClipAtIndex(clip.m_DenseClip, int(j - streamed), input.m_Time);
    return SampleClipAtIndex(clip.m_ConstantClip, int(j - streamed - dense));
}
} // namespace animation
} // namespace kinemar
