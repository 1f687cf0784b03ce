// Prints every internal call the player registers at start-up, one
// "<name> <parameter count>" a line, in registration order, without starting
// the managed runtime.
#include <cstdio>
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// The player's class registration installs the lookup through which the
// built modules register their calls; referring to it links that in.
void (*volatile gLinkBuiltModuleLookup)() = &RegisterAllClasses;

int main()
{
    SetInternalCallsRecordOnly(true);
    RegisterAllInternalCalls();
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        printf("%s %d\n", call.name, call.parameterCount);
    return 0;
}
