#pragma once
// Which methods a search by name or a listing accepts.

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter
{
    kAnyMethod = 0,
    kInstanceOnly = 1,
    kStaticOnly = 2,
    kWithoutArguments = 4,
    kDontSearchBaseTypes = 8
};

inline bool FilterOnSignature(int filter)
{
    return (filter & (kInstanceOnly | kStaticOnly | kWithoutArguments)) != 0;
}

inline bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount)
{
    if ((filter & kStaticOnly) != 0 && isInstance)
        return false;
    if ((filter & kInstanceOnly) != 0 && !isInstance)
        return false;
    return (filter & kWithoutArguments) == 0 || parameterCount <= 0;
}
} // namespace ScriptingMethodFiltering
