#pragma once
#include <string>

void ResetGLCallCounts();
int GLCallCount(const char* name);
int GLCallTotal();
std::string GLCallSummary();
// Routes the extension pointers the state cache calls through counters; call
// after the entry points are loaded.
void CountExtensionCalls();
