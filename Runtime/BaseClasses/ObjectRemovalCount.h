#pragma once
// How many times an instance ID has left the ID-to-object map. A pointer
// found through the map stays the object of its ID until the count moves, so
// a holder of such pointers need check them only when it has.

#include <cstdint>

std::uint64_t GetObjectRemovalCount();
