#pragma once
// The kit's misuse report: an assertion on the log channel with the kit's
// source file and line, then a break into the debugger when one is attached
// (without one the operation carries on).

#include "Runtime/Utilities/LogAssert.h"

#include <csignal>

#define PRCORE_ASSERT(msg)              \
    do                                  \
    {                                   \
        AssertString(msg);              \
        if (IsDebuggerPresent())        \
            std::raise(SIGTRAP);        \
    } while (0)
