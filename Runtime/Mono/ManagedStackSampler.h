#pragma once
// The managed frames the main thread is running, taken from another thread
// while the main thread cannot answer (a script stuck in a loop): a signal of
// its own interrupts the main thread for a moment, the runtime's signal-safe
// walk notes its managed frames there, and the sampling thread names them.

#include <pthread.h>
#include <string>

// Picks a real-time signal that nothing handles yet and installs its handler;
// `thread` is the thread to sample (the main thread, attached to the runtime).
// False when the runtime does not run or no signal is free.
bool InstallManagedStackSampler(pthread_t thread);

// One line per managed frame, innermost first: "Class:Method(ParameterTypes)"
// with " (at file:line)" where the symbols give a line. Empty when the thread
// runs no managed code or did not answer within `timeoutSeconds`. Any thread
// but the sampled one; one sample at a time.
std::string SampleManagedStack(double timeoutSeconds);
