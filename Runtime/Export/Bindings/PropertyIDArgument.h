#pragma once
// Property name IDs handed in by scripts. Ordinary IDs are only keys, but a
// made-up built-in ID would index past the device's tables of built-in values.

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/Scripting/Scripting_Mono.h"

inline Tessaline::FastPropertyName RequirePropertyID(const char* member, int id)
{
    Tessaline::FastPropertyName name;
    name.index = id;
    if (!name.IsBuiltinInRange())
        Scripting::RaiseArgumentOutOfRangeException("%s: %d is not a property name ID", member, id);
    return name;
}
