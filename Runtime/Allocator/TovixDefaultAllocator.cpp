#include "Runtime/Allocator/TovixDefaultAllocator.h"

// The definitions are in the header, so that a test can put the heap over a
// low-level allocator of its own.
template class TovixDefaultAllocator<LowLevelAllocator>;
