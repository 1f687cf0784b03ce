#pragma once
// Feeds GL's vertex arrays from vertex channels: collect what the next draw
// reads (SetChannelDataGL after ClearActiveChannelsGL), then ActivateChannelsGL
// enables the arrays in use and disables the rest. GL thread only; the cache
// of enabled arrays is module-wide (one GL context in use at a time).
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

void ClearActiveChannelsGL();
// format: ChannelFormat; pointer: a byte offset when a GL array buffer is bound.
void SetChannelDataGL(VertexComponent target, int format, int dimension, int stride, const void* pointer);
void ActivateChannelsGL();
// Forgets which arrays GL has enabled (after a context switch).
void InvalidateChannelStateGL();
// Counts the activations that may have left GL's colour array on: a draw
// from a colour array leaves GL's current colour undefined.
uint32_t GetColorArrayActivationsGL();
