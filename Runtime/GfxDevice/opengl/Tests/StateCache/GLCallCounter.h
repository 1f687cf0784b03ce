#pragma once
#include <string>
#include <utility>
#include <vector>

void ResetGLCallCounts();
int GLCallCount(const char* name);
int GLCallTotal();
std::string GLCallSummary();
// Routes the extension pointers the state cache calls through counters; call
// after the entry points are loaded.
void CountExtensionCalls();
// Offset and length of each glMapBufferRange / glFlushMappedBufferRange call
// since the last reset.
typedef std::pair<long, long> GLBufferRangeCall;
const std::vector<GLBufferRangeCall>& GLMappedRanges();
const std::vector<GLBufferRangeCall>& GLFlushedRanges();
// Index counts of the glDrawElements calls since the last reset.
const std::vector<int>& GLDrawElementsCounts();
