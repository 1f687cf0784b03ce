// No device: a timer thread mixes at wall-clock rate and drops the frames,
// so the clock, voices and DSP callbacks run as with a device.

#include "External/FMOD/SystemImpl.h"

#include <chrono>

namespace FMOD
{
namespace
{
// Stands in for a sound device by calling SystemImpl::Mix from its own thread at the pace of a
// steady clock. Start launches Run; Stop raises m_Quit, wakes the thread and joins it, and the
// destructor stops too, since destroying a joinable std::thread ends the process. Pause and Resume
// only flip a flag that Run reads on its next pass.
class NoSoundOutput : public Output
{
public:
    explicit NoSoundOutput(SystemImpl* system) : m_System(system) {}
    ~NoSoundOutput() override { Stop(); }

    FMOD_RESULT Start() override
    {
        // Cleared before the thread exists; otherwise a restart after Stop would leave Run at
        // once.
        m_Quit.store(false);
        m_Thread = std::thread([this] { Run(); });
        return FMOD_OK;
    }
    void Stop() override
    {
        if (!m_Thread.joinable())
            return;
        {
            // With the lock held, the flag cannot change between a check Run makes under that lock
            // and the wait that follows it.
            std::lock_guard<std::mutex> guard(m_WakeLock);
            m_Quit.store(true);
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    FMOD_RESULT Pause() override
    {
        m_Paused.store(true);
        return FMOD_OK;
    }
    FMOD_RESULT Resume() override
    {
        m_Paused.store(false);
        return FMOD_OK;
    }

private:
    void Run()
    {
        typedef std::chrono::steady_clock Clock;
        const unsigned block = m_System->BlockFrames();
        KitVector<float, FMOD_MEMORY_DSP_OUTPUTBUFFER> scratch(size_t(block) * size_t(m_System->OutputChannels()));
        const double rate = m_System->SampleRate();
        Clock::time_point base = Clock::now();
        unsigned long long mixed = 0;
        std::unique_lock<std::mutex> wake(m_WakeLock);
        while (!m_Quit.load())
        {
            if (m_Paused.load())
            {
                // The clock stands still; it goes on from here, not with a jump.
                base = Clock::now();
                mixed = 0;
            }
            else
            {
                double elapsed = std::chrono::duration<double>(Clock::now() - base).count();
                // At 48000 Hz with 1024-frame blocks, 0.05 s gives 2400 due frames: two blocks are
                // mixed, and the other 352 frames wait for a later pass.
                unsigned long long due = (unsigned long long)(elapsed * rate);
                while (mixed + block <= due && !m_Quit.load())
                {
                    // Unlocked while mixing, so Stop can set the flag without waiting for Mix to
                    // return.
                    wake.unlock();
                    m_System->Mix(scratch.data(), block);
                    wake.lock();
                    mixed += block;
                }
            }
            // The timeout paces the loop and also bounds a notify that came during Mix, when
            // nothing was waiting.
            m_Wake.wait_for(wake, std::chrono::milliseconds(5));
        }
    }

    // Not owned; it must outlive the thread, which calls Mix on it.
    SystemImpl* m_System;
    std::thread m_Thread;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_Paused{false};
};
} // namespace

Output* CreateNoSoundOutput(SystemImpl* system)
{
    return new NoSoundOutput(system);
}
} // namespace FMOD
