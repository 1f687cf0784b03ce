// Prints every internal call the player registers at start-up, one
// "<name> <parameter count>" a line, in registration order, without starting
// the managed runtime.
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"

#include <cstdio>

int main()
{
    SetInternalCallsRecordOnly(true);
    RegisterAvailableModules();
    RegisterAllInternalCalls();
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        printf("%s %d\n", call.name, call.parameterCount);
    return 0;
}
