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
    alloc.Deallocate(clip->m_StreamedClip.data.Get());
    alloc.Deallocate(clip->m_DenseClip.m_SampleArray.Get());
    alloc.Deallocate(clip->m_ConstantClip.data.Get());
    DestroyValueArrayConstant(clip->m_Binding.Get(), alloc);
    alloc.Deallocate(clip);
}

bool CreateConstantClip(ConstantClip& clip, std::uint32_t count, memory::Allocator& alloc)
{
    clip.dataSize = 0;
    clip.data = nullptr;
    if (count == 0)
        return true;
    float* values = static_cast<float*>(alloc.Allocate(size_t(count) * sizeof(float), alignof(float)));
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
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
}
} // namespace animation
} // namespace kinemar
