#pragma once
#include <string>
#include <vector>

void ResetGLCallCounts();
int GLCallCount(const char* name);
int GLCallTotal();
std::string GLCallSummary();
// Routes the extension pointers the state cache calls through counters; call
// after the entry points are loaded.
void CountExtensionCalls();
// Index counts of the glDrawElements calls since the last reset.
const std::vector<int>& GLDrawElementsCounts();
