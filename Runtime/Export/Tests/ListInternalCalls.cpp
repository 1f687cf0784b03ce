// Prints every internal call the player registers at start-up, one
// "<name> <parameter count>" a line, in registration order, without starting
// the managed runtime.
#include <cstdio>
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"

int main()
{
    // Linking the player's class list installs the lookup of the built
    // modules, whose registrations add the modules' own calls.
    volatile auto linkClassList = &RegisterAllClasses;
    (void)linkClassList;
    SetInternalCallsRecordOnly(true);
    RegisterAllInternalCalls();
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        printf("%s %d\n", call.name, call.parameterCount);
    return 0;
}
