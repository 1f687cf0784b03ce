// Prints every internal call the player registers at start-up, one
// "<name> <parameter count>" a line, in registration order, without starting
// the managed runtime.
#include <cstdio>
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"

int main()
{
    // The built modules are found through the lookup that the class
    // registration's file installs: keep that file in the program.
    volatile auto keepClassRegistration = &RegisterAllClasses;
    (void)keepClassRegistration;
    SetInternalCallsRecordOnly(true);
    RegisterAllInternalCalls();
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        printf("%s %d\n", call.name, call.parameterCount);
    return 0;
}
