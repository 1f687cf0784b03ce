/*
 * Records one thread as the main one; the release store of the flag after the id lets an acquiring
 * reader see a complete id.
 */
#include "Runtime/Allocator/AllocatorThreads.h"

#include <pthread.h>

namespace
{
pthread_t g_MainThread;
bool g_MainThreadKnown = false;
}

void AllocatorThreads::RecordMainThread()
{
    __atomic_store_n(&g_MainThread, pthread_self(), __ATOMIC_RELAXED);
    __atomic_store_n(&g_MainThreadKnown, true, __ATOMIC_RELEASE);
}

bool AllocatorThreads::IsMainThread()
{
    return __atomic_load_n(&g_MainThreadKnown, __ATOMIC_ACQUIRE) && pthread_equal(__atomic_load_n(&g_MainThread, __ATOMIC_RELAXED), pthread_self());
}
