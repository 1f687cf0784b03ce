/*
 * Keeps the installed thread hooks in an atomic pointer that falls back to a built-in object.
 */
#include "Runtime/Interfaces/IScriptingThreads.h"

#include <atomic>

namespace
{
IScriptingThreads gNoRuntime;
// Read from the threads that attach: atomic.
std::atomic<IScriptingThreads*> gThreads{&gNoRuntime};
} // namespace

IScriptingThreads& GetScriptingThreads()
{
    return *gThreads.load(std::memory_order_acquire);
}

void SetScriptingThreads(IScriptingThreads* threads)
{
    // The release store pairs with the acquire load in GetScriptingThreads, so a thread that sees
    // the new pointer also sees the object as set up before it.
    gThreads.store(threads != nullptr ? threads : &gNoRuntime, std::memory_order_release);
}
