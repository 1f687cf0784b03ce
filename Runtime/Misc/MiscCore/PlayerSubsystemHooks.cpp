/*
 * Holds the single hook table, built on first use with null entries.
 */
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"

PlayerSubsystemHooks& GetPlayerSubsystemHooks()
{
    static PlayerSubsystemHooks hooks;
    return hooks;
}
