#pragma once
// A thread priority handed over by a script: one of the four named values, or
// ArgumentOutOfRangeException before the value is stored as the enum.

#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Threads/Thread.h"

inline void RequireThreadPriority(const char* member, int value)
{
    RequireOneOf(member, value, {kLowPriority, kBelowNormalPriority, kNormalPriority, kHighPriority});
}
