#pragma once
// The heap implementation of the kinemar allocator: labelled blocks of the
// kinemar heap, charged to the allocation root that was current when the
// allocator was made (unless the label names one itself).
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/kinemar/memory/Allocator.h"

namespace kinemar
{
namespace memory
{
class KinemarAllocator : public Allocator
{
public:
    explicit KinemarAllocator(const MemLabelId& label);

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* p) override;
    const MemLabelId& GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace memory
} // namespace kinemar
