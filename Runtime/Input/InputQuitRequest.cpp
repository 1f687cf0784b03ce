/*
 * Keeps one process-wide quit flag, initially false, that is loaded and stored atomically; lock
 * freedom is checked at compile time.
 */
#include "Runtime/Input/InputQuitRequest.h"

#include <atomic>

namespace
{
std::atomic<bool> s_QuitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from signal handlers");
} // namespace

bool GetInputQuitRequested()
{
    return s_QuitRequested.load();
}

void SetInputQuitRequested(bool quit)
{
    s_QuitRequested.store(quit);
}
