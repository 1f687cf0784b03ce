/*
 * Forwards each allocation call to the calling thread's own stack, found through t_ThreadTempStack
 * without a lock. ThreadInitialize must run on a thread first; without a stack, allocation returns
 * null and sizes read as zero. The slot table serves only the totals across threads, and
 * m_SlotsMutex keeps a listed stack from being deleted or resized through this class while they
 * are summed.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

// The calling thread's stack is t_ThreadTempStack (StackAllocator.h), which
// needs no thread-exit destructor: ThreadCleanup releases it.

template <class U>
int TLSAllocator<U>::s_NumberOfInstances = 0;

template <class U>
TLSAllocator<U>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    for (auto& slot : m_ThreadTempAllocators)
        slot = nullptr;
    // Every instance would use the same t_ThreadTempStack, so a second one would share the first
    // one's stacks.
    if (s_NumberOfInstances != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
    s_NumberOfInstances++;
}

template <class U>
TLSAllocator<U>::~TLSAllocator()
{
    s_NumberOfInstances--;
}

template <class U>
U* TLSAllocator<U>::GetCurrentAllocator() const
{
    return t_ThreadTempStack;
}

// Takes over the stack, which ThreadCleanup later deletes under kMemManager. With all slots taken
// it still serves its thread but is left out of the totals.
template <class U>
void TLSAllocator<U>::ThreadInitialize(BaseAllocator* allocator)
{
    U* stack = static_cast<U*>(allocator);
    t_ThreadTempStack = stack;
    Mutex::AutoLock lock(m_SlotsMutex);
    for (auto& slot : m_ThreadTempAllocators)
    {
        if (slot == nullptr)
        {
            slot = stack;
            return;
        }
    }
}

template <class U>
void TLSAllocator<U>::ThreadCleanup()
{
    U* stack = t_ThreadTempStack;
    if (stack == nullptr)
        return;
    t_ThreadTempStack = nullptr;
    {
        // Once out of its slot no statistics read can reach the stack.
        Mutex::AutoLock lock(m_SlotsMutex);
        for (auto& slot : m_ThreadTempAllocators)
        {
            if (slot == stack)
            {
                slot = nullptr;
                break;
            }
        }
    }
    TOVIX_DELETE(stack, kMemManager);
}

// The cheap address tests come before the overflow lookup. Overflow blocks are shared, so any
// thread with a stack owns them, while a block inside another thread's stack is refused.
template <class U>
bool TLSAllocator<U>::Owns(U* stack, const void* p) const
{
    return p == stack->GetTop() || (!stack->IsEmpty() && stack->InBlock(p)) || stack->IsOverflowAllocation(p);
}

template <class U>
void* TLSAllocator<U>::Allocate(size_t size, int align)
{
    U* stack = t_ThreadTempStack;
    return stack ? stack->Allocate(size, align) : nullptr;
}

template <class U>
void* TLSAllocator<U>::Reallocate(void* p, size_t size, int align)
{
    U* stack = t_ThreadTempStack;
    if (stack == nullptr || !Owns(stack, p))
        return nullptr;
    return stack->Reallocate(p, size, align);
}

// False leaves the block untouched for the caller to free another way. Deallocate makes no such
// check, and the stack treats an address outside its block as overflow.
template <class U>
bool TLSAllocator<U>::TryDeallocate(void* p)
{
    U* stack = t_ThreadTempStack;
    if (stack == nullptr || !Owns(stack, p))
        return false;
    stack->Deallocate(p);
    return true;
}

template <class U>
void TLSAllocator<U>::Deallocate(void* p)
{
    U* stack = t_ThreadTempStack;
    if (stack != nullptr)
        stack->Deallocate(p);
}

template <class U>
bool TLSAllocator<U>::Contains(const void* p) const
{
    U* stack = t_ThreadTempStack;
    return stack != nullptr && Owns(stack, p);
}

template <class U>
size_t TLSAllocator<U>::GetPtrSize(const void* p) const
{
    U* stack = t_ThreadTempStack;
    // Overflow blocks lack the stack's header, so their own allocator must give the size.
    if (stack != nullptr && !stack->InBlock(p) && stack->IsOverflowAllocation(p))
        return GetMemoryManager().GetAllocator(kMemTempOverflow)->GetPtrSize(p);
    return stack ? stack->GetPtrSize(p) : 0;
}

template <class U>
template <class Sum>
size_t TLSAllocator<U>::SumOverStacks(Sum sum) const
{
    size_t total = 0;
    Mutex::AutoLock lock(m_SlotsMutex);
    // The flag passed to sum marks the caller's own stack, the only one whose headers may be
    // walked here.
    for (U* stack : m_ThreadTempAllocators)
        if (stack != nullptr)
            total += sum(*stack, stack == t_ThreadTempStack);
    return total;
}

// The calling thread's own stack exactly; another thread's, which may be
// working meanwhile, by the span its free start marks.
template <class U>
size_t TLSAllocator<U>::GetAllocatedMemorySize() const
{
    // For one 100-byte block the owner reads 100, while another thread reads 128: the 16-byte
    // header plus 100, rounded up to 16.
    return SumOverStacks([](const U& stack, bool own) { return own ? stack.GetAllocatedMemorySize() : stack.GetBytesInUse(); });
}

template <class U>
size_t TLSAllocator<U>::GetAllocatorSizeTotalUsed() const
{
    return SumOverStacks([](const U& stack, bool own) { return own ? stack.GetAllocatorSizeTotalUsed() : stack.GetBytesInUse(); });
}

template <class U>
size_t TLSAllocator<U>::GetReservedSizeTotal() const
{
    return SumOverStacks([](const U& stack, bool) { return stack.GetReservedSizeTotal(); });
}

template <class U>
void TLSAllocator<U>::SetCurrentBlockSize(size_t size)
{
    U* stack = t_ThreadTempStack;
    if (stack == nullptr)
        return;
    // Resizing can free the old block while another thread's totals are reading its bounds, hence
    // the lock.
    Mutex::AutoLock lock(m_SlotsMutex);
    stack->SetBlockSize(size);
}

// The member bodies are visible only here, so use with another stack type needs its own
// instantiation in this place.
template class TLSAllocator<StackAllocator>;
