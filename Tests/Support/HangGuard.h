#pragma once
// A limit for test loops that wait on another thread. It only turns a hang
// into a failure: generous on purpose, it says nothing about speed, which
// belongs to the benchmarks.
//
//   for (HangGuard guard; !done();)
//       if (guard.Expired()) return false; else RunOneFrame();

#include <chrono>

class HangGuard
{
public:
    explicit HangGuard(double seconds = 120.0)
        : m_GiveUp(std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)))
    {
    }
    bool Expired() const { return std::chrono::steady_clock::now() > m_GiveUp; }

private:
    std::chrono::steady_clock::time_point m_GiveUp;
};
