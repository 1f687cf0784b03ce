// The text mesh cache: matching requests, collection after six unused
// frames, flushes, cursor queries, and drawing through the dynamic buffer.

#include "Runtime/IMGUI/Tests/TextTestSupport.h"

namespace
{
} // namespace
