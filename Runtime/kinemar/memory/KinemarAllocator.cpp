/*
 * Forwards allocation and release to the shared kinemar heap under one stored label, whose
 * allocation root is settled at construction so that both calls pass the same one.
 */
#include "Runtime/kinemar/memory/KinemarAllocator.h"

#include "Runtime/kinemar/memory/KinemarHeap.h"

namespace kinemar
{
namespace memory
{
KinemarAllocator::KinemarAllocator(const MemLabelId& label) : m_Label(label)
{
    if (m_Label.rootReference == nullptr)
        m_Label.SetRootHeader(get_current_allocation_root_header_internal());
}

void* KinemarAllocator::Allocate(size_t size, size_t align)
{
    return KinemarHeapAllocate(size, align, m_Label, __FILE__, __LINE__);
}

void KinemarAllocator::Deallocate(void* p)
{
    KinemarHeapDeallocate(p, m_Label);
}
} // namespace memory
} // namespace kinemar
