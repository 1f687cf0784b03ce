#include "Runtime/Misc/PlayerSubsystemHooks.h"

PlayerSubsystemHooks& GetPlayerSubsystemHooks()
{
    static PlayerSubsystemHooks hooks;
    return hooks;
}
