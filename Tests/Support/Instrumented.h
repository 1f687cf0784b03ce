#pragma once
// Instrumented builds (AddressSanitizer, ThreadSanitizer) run code several
// times slower, and AddressSanitizer keeps freed blocks resident in its
// quarantine: tests with a wall-clock or resident-memory bound scale it by
// these, so that the bound still catches a hang or a leak there (and
// ThreadSanitizer's shadow memory grows with what the program touches).
// A bound on what the program keeps is better taken of HeldBytes(), which
// leaves out what the sanitizer keeps.
#include <cstddef>
#include <cstdio>
#include <unistd.h>

// The same factors as TOVIX_SANITIZER_TIME_FACTOR (cmake/Options.cmake).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kInstrumentedBuild = true;
inline constexpr int kInstrumentedSlowdown = 4;
#elif defined(__SANITIZE_THREAD__)
inline constexpr bool kInstrumentedBuild = true;
inline constexpr int kInstrumentedSlowdown = 8;
#else
inline constexpr bool kInstrumentedBuild = false;
inline constexpr int kInstrumentedSlowdown = 1;
#endif

#if defined(__SANITIZE_ADDRESS__)
// What the quarantine keeps resident at most beside the program's own
// memory: its default size, the shadow of it (a byte in eight) and the
// per-thread quarantine caches.
inline constexpr long kQuarantineBytes = (256L << 20) + (32L << 20) + (16L << 20);
#else
inline constexpr long kQuarantineBytes = 0;
#endif

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps four bytes of shadow for each byte the program
// touches, resident beside it: a resident bound covers both.
inline constexpr long kResidentFactor = 5;
// ThreadSanitizer hands a signal to a thread only when the thread next calls
// into the C library: a thread spinning in compiled script code never takes
// the managed runtime's suspend signal, so its stack cannot be walked.
inline constexpr bool kSignalsWaitForLibraryCalls = true;
#else
inline constexpr long kResidentFactor = 1;
inline constexpr bool kSignalsWaitForLibraryCalls = false;
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory the program holds. Under a sanitizer: its live heap blocks,
// which the engine's heaps take their pools from (the sanitizer's
// quarantine, redzones and shadow memory are not the program's). Else the
// resident size, which a plain build's heap follows.
inline long long HeldBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return (long long)resident * sysconf(_SC_PAGESIZE);
#endif
}
