/*
 * Defines the shared table; compilation fails unless its size equals kSlotCount pointers.
 */
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

static_assert(sizeof(PlayerLoopCallbacks) == PlayerLoopCallbacks::kSlotCount * sizeof(void*),
              "the player-loop table has exactly its 21 slots");

PlayerLoopCallbacks gPlayerLoopCallbacks;
