#pragma once
// Stand-ins for the memory-label, lock and thread services that the object
// model needs from the core runtime, until their own headers land. Everything
// here is named after the service it stands for, so that switching to the real
// one is a matter of replacing this header's contents with includes.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int16_t SInt16;
typedef uint16_t UInt16;

// The label number only; root references are the memory profiler's business.
struct MemLabelId
{
    int label;
};

inline constexpr MemLabelId kMemDefault{0};
inline constexpr MemLabelId kMemPermanent{1};
inline constexpr MemLabelId kMemManager{6};
inline constexpr MemLabelId kMemBaseObject{40};
inline constexpr MemLabelId kMemSTL{58};
inline constexpr MemLabelId kMemPoolAlloc{62};
inline constexpr MemLabelId kMemString{69};
inline constexpr MemLabelId kMemStaticString{70};
inline constexpr MemLabelId kMemDynamicArray{73};

// Aligned engine allocation under a label; failure returns null.
inline void* BaseObjectAllocate(size_t size, size_t align, MemLabelId)
{
    return ::operator new(size, std::align_val_t(align), std::nothrow);
}

inline void BaseObjectFree(void* p, size_t align, MemLabelId)
{
    ::operator delete(p, std::align_val_t(align));
}

// Recursive like the engine's Mutex: a holder may lock again.
class BaseObjectMutex
{
public:
    void Lock() { m_Mutex.lock(); }
    bool TryLock() { return m_Mutex.try_lock(); }
    void Unlock() { m_Mutex.unlock(); }
private:
    std::recursive_mutex m_Mutex;
};

// The main thread is the one that ran static initialisation of this library.
bool CurrentThreadIsMainThread();
