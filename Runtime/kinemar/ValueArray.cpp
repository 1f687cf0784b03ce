/*
 * Frees a value layout, list before constant, since the list's pointer lives in the constant.
 */
#include "Runtime/kinemar/ValueArray.h"

namespace kinemar
{
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& alloc)
{
    if (constant == nullptr)
        return;
    alloc.Deallocate(constant->m_ValueArray.Get());
    alloc.Deallocate(constant);
}
} // namespace kinemar
