/*
 * Records internal calls in a process-wide list and, unless record-only mode is on, also hands
 * them to Mono; the mode affects only calls added after it is set.
 */
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"

#include <mono/metadata/loader.h>

namespace
{
std::vector<RegisteredInternalCall>& Registered()
{
    // Built on first use, so the list exists whichever caller comes first.
    static std::vector<RegisteredInternalCall> calls;
    return calls;
}
bool gRecordOnly = false;
} // namespace

void AddInternalCall(const char* name, const void* function, int parameterCount)
{
    Registered().push_back(RegisteredInternalCall{name, parameterCount});
    if (!gRecordOnly)
        mono_add_internal_call(name, function);
}

void RegisterInternalCallTable(const char* const* names, const void* const* functions, const int* parameterCounts)
{
    for (int i = 0; names[i] != nullptr; ++i)
        AddInternalCall(names[i], functions[i], parameterCounts[i]);
}

const std::vector<RegisteredInternalCall>& GetRegisteredInternalCalls()
{
    return Registered();
}

void SetInternalCallsRecordOnly(bool recordOnly)
{
    gRecordOnly = recordOnly;
}
