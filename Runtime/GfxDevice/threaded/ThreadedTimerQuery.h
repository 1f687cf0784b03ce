#pragma once
// The client device's GPU timer query: measuring and deleting travel as
// commands; the render thread resolves measured queries in measure order and
// stores each answer in a record both threads share.

#include "Runtime/Profiler/ProfilerGfxDevice.h"

#include <atomic>
#include <cstdint>

class GfxDeviceClient;

struct ClientDeviceTimerQuery
{
    GfxTimerQuery* query = nullptr; // the real query, filled where the device is
    std::atomic<uint64_t> elapsed{0};
    // Measurements sent and not yet resolved. The main thread counts a
    // measurement when it sends it, so an answer asked for at once is "not
    // ready" rather than the previous one.
    std::atomic<int32_t> pending{0};

    bool IsPending() const { return pending.load(std::memory_order_acquire) > 0; }
    // Render thread: stores a resolved answer (value first, then the count).
    void Resolve(uint64_t value)
    {
        elapsed.store(value, std::memory_order_release);
        pending.fetch_sub(1, std::memory_order_acq_rel);
    }
};

class ThreadedTimerQuery : public GfxTimerQuery
{
public:
    explicit ThreadedTimerQuery(GfxDeviceClient& client);
    ~ThreadedTimerQuery() override;

    void Measure() override;
    uint64_t GetElapsed(uint32_t flags) override;
    uint64_t GetElapsedIfReady();

    ClientDeviceTimerQuery* GetRecord() const { return m_Record; }

private:
    GfxDeviceClient& m_Client;
    ClientDeviceTimerQuery* m_Record;
};
