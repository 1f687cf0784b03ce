#pragma once
// Frames of the preload manager for the background-loading tests: each one
// integrates what the loading thread read, then yields a millisecond.

#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Tests/Support/HangGuard.h"

#include <chrono>
#include <thread>

// Frames until the condition holds; false only when the loading thread hangs.
template<typename Condition>
bool PreloadFramesUntil(Condition condition)
{
    for (HangGuard guard; !condition();)
    {
        if (guard.Expired())
            return false;
        GetPreloadManager().UpdatePreloading();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
