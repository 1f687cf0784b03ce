#pragma once
// Instrumented builds (AddressSanitizer, ThreadSanitizer) run code several
// times slower, and AddressSanitizer keeps freed blocks resident in its
// quarantine: tests with a wall-clock or resident-memory bound scale it by
// these, so that the bound still catches a hang or a leak there (and
// ThreadSanitizer's shadow memory grows with what the program touches).

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kInstrumentedBuild = true;
inline constexpr int kInstrumentedSlowdown = 4;
#else
inline constexpr bool kInstrumentedBuild = false;
inline constexpr int kInstrumentedSlowdown = 1;
#endif

#if defined(__SANITIZE_ADDRESS__)
// The quarantine's default size.
inline constexpr long kQuarantineBytes = 256L << 20;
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
