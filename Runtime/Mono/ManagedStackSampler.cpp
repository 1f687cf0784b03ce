/*
 * Interrupts one chosen thread with a signal, notes its managed frames in a fixed array and turns
 * them into text on the asking thread. InstallManagedStackSampler must succeed first; until then
 * SampleManagedStack returns an empty string. The two threads meet only in gState: the sampler
 * stores 1 and sends the signal, the handler fills gFrames and moves the state to 2, and the
 * sampler reads the frames and stores 0.
 */
#include "Runtime/Mono/ManagedStackSampler.h"

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-debug.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// Raw values only, since the handler may neither allocate nor look up names; DescribeFrame
// resolves them later.
struct SampledFrame
{
    MonoMethod* method;
    MonoDomain* domain;
    int nativeOffset;
};

// The array is fixed because a signal handler must not allocate. A deeper stack is cut at its
// outer end: of 100 managed frames the innermost 64 are kept.
const int kMaxFrames = 64;
SampledFrame gFrames[kMaxFrames];
std::atomic<int> gFrameCount{0};
// 0 idle, 1 asked, 2 answered; the handler moves 1 to 2.
std::atomic<int> gState{0};
int gSignal = 0;
pthread_t gThread;
std::mutex gSampleMutex;
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

// Called by the runtime's walk for each frame; returning 1 ends the walk, 0 asks for the next
// frame.
mono_bool NoteFrame(MonoMethod* method, MonoDomain* domain, void*, int offset, void*)
{
    const int count = gFrameCount.load(std::memory_order_relaxed);
    if (count >= kMaxFrames)
        return 1;
    gFrames[count] = {method, domain, offset};
    // Relaxed order is enough: the later exchange of gState to 2 publishes the count and the
    // frames to the sampler that reads this 2.
    gFrameCount.store(count + 1, std::memory_order_relaxed);
    return 0;
}

// Signal-safe: the runtime's signal-safe walk and lock-free atomics only.
void OnSampleSignal(int, siginfo_t*, void* context)
{
    int expected = 1;
    // A signal that arrives when nobody asks, such as one delivered after the sampler gave up,
    // must not overwrite the frames.
    if (gState.load() != expected)
        return;
    gFrameCount.store(0, std::memory_order_relaxed);
    mono_stack_walk_async_safe(&NoteFrame, context, nullptr);
    // An exchange and not a store: if the sampler timed out during the walk, the state is already
    // 0 and must stay idle.
    gState.compare_exchange_strong(expected, 2);
}

// The last part of a dotted type name, as the engine's own traces show it.
std::string ShortTypeName(MonoType* type)
{
    // The runtime allocates this name, so it is copied and then freed. "System.String" becomes
    // "String"; a name without a dot is kept whole.
    char* full = mono_type_get_name(type);
    if (full == nullptr)
        return std::string();
    std::string name(full);
    mono_free(full);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// Builds a line such as "Game.Player:Hit(Int32, String)", adding the file and line when debug
// symbols know the native offset.
std::string DescribeFrame(const SampledFrame& frame)
{
    MonoClass* klass = mono_method_get_class(frame.method);
    std::string text;
    if (klass != nullptr)
    {
        const char* space = mono_class_get_namespace(klass);
        if (space != nullptr && space[0] != '\0')
            text.append(space).append(".");
        text.append(mono_class_get_name(klass)).append(":");
    }
    text.append(mono_method_get_name(frame.method)).append("(");
    if (MonoMethodSignature* signature = mono_method_signature(frame.method))
    {
        // The runtime keeps its place in this iterator; it must start as null, and a null
        // parameter type ends the list.
        void* iterator = nullptr;
        bool first = true;
        while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
        {
            text.append(first ? "" : ", ").append(ShortTypeName(parameter));
            first = false;
        }
    }
    text.append(")");
    if (MonoDebugSourceLocation* location =
            mono_debug_lookup_source_location(frame.method, uint32_t(frame.nativeOffset), frame.domain))
    {
        if (location->source_file != nullptr)
            text.append(" (at ").append(location->source_file).append(":").append(std::to_string(location->row)).append(")");
        mono_debug_free_source_location(location);
    }
    return text;
}
} // namespace

bool InstallManagedStackSampler(pthread_t thread)
{
    // A second call changes nothing: it reports success and keeps the signal and the thread of the
    // first.
    if (!IsMonoInitialized() || gSignal != 0)
        return gSignal != 0;
    // From the top of the range down: the runtime takes the free ones from the bottom.
    for (int candidate = SIGRTMAX; candidate > SIGRTMIN; --candidate)
    {
        // Passing no new action only reads the current one, so a signal that is handled or ignored
        // elsewhere is left as it is.
        struct sigaction current = {};
        if (sigaction(candidate, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_sigaction = &OnSampleSignal;
        // SA_SIGINFO gives the handler the interrupted context that the walk starts from;
        // SA_RESTART lets restartable system calls of the sampled thread go on after the signal.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(candidate, &action, nullptr) != 0)
            continue;
        gSignal = candidate;
        gThread = thread;
        return true;
    }
    return false;
}

std::string SampleManagedStack(double timeoutSeconds)
{
    // The frames and the state are shared by all callers, so the lock is held until the text is
    // complete.
    std::lock_guard<std::mutex> lock(gSampleMutex);
    if (gSignal == 0)
        return std::string();
    // Must come before the signal: a handler that still finds 0 returns without sampling, and the
    // wait would run to its deadline.
    gState.store(1);
    if (pthread_kill(gThread, gSignal) != 0)
    {
        gState.store(0);
        return std::string();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Polled, because a signal handler may not notify a condition variable.
    while (gState.load() != 2)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            // A late answer finds the state idle and changes nothing.
            int expected = 1;
            // A failed exchange means that the handler answered between the last look at the state
            // and this line; the sample is complete and is used after all.
            if (gState.compare_exchange_strong(expected, 0))
                return std::string();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string lines;
    {
        // Naming the methods reads the runtime's metadata, which only an
        // attached thread may; attached after the sample, so that its wait
        // never holds up a collection.
        ScriptingScopedThreadAttach attach(mono_get_root_domain());
        const int count = gFrameCount.load(std::memory_order_relaxed);
        for (int i = 0; attach.IsAttached() && i < count; ++i)
            if (gFrames[i].method != nullptr)
                lines.append(DescribeFrame(gFrames[i])).append("\n");
    }
    gState.store(0);
    return lines;
}
