/*
 * Creates and frees the clip record and its arrays, and counts curves across the three encodings.
 * DestroyClip hands each encoding to its own destroy function, then releases the binding and the
 * record.
 */
#include "Runtime/kinemar/animation/Clip.h"

namespace kinemar
{
namespace animation
{
Clip* CreateClipSimple(memory::Allocator& alloc)
{
    return alloc.Construct<Clip>();
}

void DestroyClip(Clip* clip, memory::Allocator& alloc)
{
    if (clip == nullptr)
        return;
    // The arrays go first because the pointers to them live inside the clip, which is freed last.
    DestroyStreamedClip(clip->m_StreamedClip, alloc);
    DestroyDenseClip(clip->m_DenseClip, alloc);
    DestroyConstantClip(clip->m_ConstantClip, alloc);
    DestroyValueArrayConstant(clip->m_Binding.Get(), alloc);
    alloc.Deallocate(clip);
}

void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& alloc)
{
    if (!clip.data.IsNull())
        alloc.Deallocate(clip.data.Get());
}

void DestroyDenseClip(DenseClip& clip, memory::Allocator& alloc)
{
    if (!clip.m_SampleArray.IsNull())
        alloc.Deallocate(clip.m_SampleArray.Get());
}

void DestroyConstantClip(ConstantClip& clip, memory::Allocator& alloc)
{
    if (!clip.data.IsNull())
        alloc.Deallocate(clip.data.Get());
}

bool CreateConstantClip(ConstantClip& clip, std::uint32_t count, memory::Allocator& alloc)
{
    clip.dataSize = 0;
    clip.data = nullptr;
    if (count == 0)
        return true;
    float* values = static_cast<float*>(alloc.Allocate(size_t(count) * sizeof(float), alignof(float)));
    // Set can fail even when the allocation succeeded, so the block is given back and dataSize
    // stays 0.
    if (values == nullptr || !clip.data.Set(values))
    {
        alloc.Deallocate(values);
        return false;
    }
    clip.dataSize = count;
    return true;
}

std::uint32_t GetClipCurveCount(const Clip& clip)
{
    // Also the exclusive bound for curve indices: 10 + 5 + 3 gives 18, so 0 to 17.
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
}
} // namespace animation
} // namespace kinemar
