/* A module library with a registration entry and two plain symbols. */
int gTestModuleRegistrations = 0;

void RegisterModule_TestModule(void)
{
    ++gTestModuleRegistrations;
}

int TestModuleFirst(void) { return 1; }
int TestModuleThird(void) { return 3; }
