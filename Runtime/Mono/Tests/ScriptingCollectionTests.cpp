// A full managed collection while an attached engine thread is parked in a
// native wait: the runtime stops the world cooperatively, so the wait must
// be marked safe or the collection never ends.

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingGCSafeRegion.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"
#include "Runtime/Threads/PlatformSemaphore.h"

TEST(ManagedCollection, FinishesWhileAnAttachedThreadWaitsInASafeRegion)
{
    MonoDomain* domain = scripting_domain_get();
    PlatformSemaphore wake;
    wake.Create();
    std::atomic<bool> parked{false};
    std::thread waiter([&] {
        ScriptingScopedThreadAttach attach(domain);
        ScriptingGCSafeRegion safe;
        parked = true;
        wake.WaitForSignal();
    });
    while (!parked)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // well inside the wait

    std::packaged_task<void()> collect([domain] {
        ScriptingScopedThreadAttach attach(domain);
        scripting_gc_collect(scripting_gc_maxgeneration());
    });
    std::future<void> done = collect.get_future();
    std::thread collector(std::move(collect));
    const bool finished = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    wake.Signal(); // also lets a stuck collection go on, so the test process can end
    collector.join();
    waiter.join();
    wake.Destroy();
    EXPECT_TRUE(finished) << "the collection waited for the parked thread";
}
