#pragma once
// The source line a script frame of an exception's trace was executing. The
// runtime's own answer reads its line table backwards by source order, which
// holds only while the compiled code keeps that order; the code of a throw
// moved to the end of its method then reads as the method's last line, the
// closing brace. Here the instruction the frame stands at is found among all
// the table's entries, and its source offset gives the line.

#include <cstdint>

// The line of the frame of the method (a runtime method handle) at the native
// offset, as the runtime's stack frame reports it; -1 when the method has none
// (no debug symbols, not compiled). The managed stack traces' internal call.
int32_t StackTraceUtility_CUSTOM_Internal_LineAtNativeOffset(void* handle, int32_t nativeOffset);
