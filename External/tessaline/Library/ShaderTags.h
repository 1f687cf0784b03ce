#pragma once
// Interned shader tags. Tag names (Queue, LightMode, ...) and their values
// (Transparent, true, ...) share one id space and compare without regard to
// case, so true, True and TRUE are one id.

#include <string>

namespace Tessaline
{
// The id of the text; a new text gets the next id (0, 1, 2, ...) and is stored
// as first spelled.
int GetShaderTagID(const std::string& name);
// The stored text of an id, or "<unknown tag>". A linear search: for messages only.
std::string GetShaderTagName(int id);
// Forgets every tag (library clean-up).
void ClearShaderTags();

// Render queues end up in 16-bit sort keys: a larger queue is kept at this.
const int kMaxRenderQueue = 32767;

// Render-queue text: BACKGROUND, GEOMETRY, ALPHATEST, TRANSPARENT or OVERLAY
// (any case), optionally followed by a signed decimal offset ("Geometry+1" is
// 2001). False, with queue unchanged, when the text names no queue.
bool ParseQueueAndOffset(const char* text, int& queue);
}
