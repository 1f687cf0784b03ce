#pragma once
// The core runtime services the object model uses, gathered in one place: the
// memory API, the engine's lock, fixed-width integer names and the main-thread
// query.

#include "Runtime/Allocator/ObjectAllocation.h"
#include "Runtime/Threads/Mutex.h"

typedef Mutex BaseObjectMutex;

// Forwards to the thread layer: the thread that ran static initialisation.
bool CurrentThreadIsMainThread();
