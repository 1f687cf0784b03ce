#pragma once
// Refusals at the script boundary: a binding checks what a script hands it and
// raises ArgumentException (or ArgumentOutOfRangeException) naming the member,
// before the value reaches the component, so the old value stays.

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Scripting/ICallString_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"

#include <initializer_list>

template<class T>
inline void RequireFinite(const char* member, const T& value)
{
    if (!IsFinite(value))
        Scripting::RaiseArgumentException("%s: the value must be finite (not NaN or infinite)", member);
}

inline void RequireRotation(const char* member, const Quaternionf& q)
{
    if (!IsUsableRotation(q))
        Scripting::RaiseArgumentException("%s: the quaternion must be finite and of non-zero length", member);
}

// Finite, and no component larger in magnitude than limit: what a solver can
// still square and sum without overflowing.
template<class T>
inline void RequireFiniteWithin(const char* member, const T& value, float limit)
{
    RequireFinite(member, value);
    if (MaxAbsComponent(value) > limit)
        Scripting::RaiseArgumentOutOfRangeException("%s: every component must lie within -%g..%g", member, double(limit),
                                                    double(limit));
}

inline void RequireFiniteInRange(const char* member, float value, float minimum, float maximum)
{
    RequireFinite(member, value);
    if (value < minimum || value > maximum)
        Scripting::RaiseArgumentOutOfRangeException("%s: %g is outside %g..%g", member, double(value), double(minimum),
                                                    double(maximum));
}

// Counts, sizes and indices: checked before anything is allocated or indexed.
inline void RequireInRange(const char* member, long long value, long long minimum, long long maximum)
{
    if (value < minimum || value > maximum)
        Scripting::RaiseArgumentOutOfRangeException("%s: %lld is outside %lld..%lld", member, value, minimum, maximum);
}

// Counts whose low end the component handles itself (as before), refused
// only above what it can hold.
inline void RequireAtMost(const char* member, long long value, long long maximum)
{
    if (value > maximum)
        Scripting::RaiseArgumentOutOfRangeException("%s: %lld is more than %lld", member, value, maximum);
}

// Enumerations a script hands over as ints, whose named values have gaps:
// anything else is refused before it is stored as the enum.
inline void RequireOneOf(const char* member, int value, std::initializer_list<int> named)
{
    for (int v : named)
        if (v == value)
            return;
    Scripting::RaiseArgumentOutOfRangeException("%s: %d is not one of the enumeration's values", member, value);
}

// A path or URL ends at a NUL for the system: one inside would name another
// file or address than the script wrote.
inline void RequireNoNul(const char* member, const ICallString& text)
{
    if (text.ContainsNul())
        Scripting::RaiseArgumentException("%s: the text must not hold a NUL character", member);
}
