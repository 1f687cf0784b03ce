// Prints every internal call the player registers at start-up, one
// "<name> <parameter count>" a line, in registration order, without starting
// the managed runtime.
#include <cstdio>
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// Referenced so that the table of built modules is linked: the modules
// register their own calls through it.
void (*const volatile gLinkBuiltModules)() = &RegisterAllClasses;

int main()
{
    SetInternalCallsRecordOnly(true);
    RegisterAllInternalCalls();
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
        printf("%s %d\n", call.name, call.parameterCount);
    return 0;
}
