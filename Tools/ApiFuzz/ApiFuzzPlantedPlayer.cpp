// Test tooling: the player with the native side of the API fuzzer's planted
// conversion (ApiFuzzPlantedCast in ApiFuzzPlanted.cs), so that a sanitizer
// build whose checks miss a float converted to an int that cannot hold it is
// caught (api_fuzz_planted_player). Its setter converts whatever it is given.
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
int s_Level = 0;

float GetLevel()
{
    return float(s_Level);
}

// The fault: no check of the range before the conversion.
void SetLevel(float value)
{
    s_Level = int(value);
}

void RegisterPlantedCalls()
{
    RegisterInternalCall("ApiFuzzPlantedCast::get_level", &GetLevel);
    RegisterInternalCall("ApiFuzzPlantedCast::set_level", &SetLevel);
}
} // namespace

int main(int argc, char** argv)
{
    // The player's own modules first (it adds them only to an empty list),
    // then the planted calls, registered with theirs.
    RegisterAvailableModules();
    RegisterModuleFunctions(nullptr, &RegisterPlantedCalls);
    return PlayerMain(argc, const_cast<const char**>(argv));
}
