/*
 * Holds the switch that Fill tests; configuring overwrites it, so an unset variable or anything
 * but exactly "1" turns filling off.
 */
#include "Runtime/Allocator/FreedBlockPoison.h"

#include <cstdlib>

namespace FreedBlockPoison
{
bool g_Enabled = false;

void ConfigureFromEnvironment()
{
    const char* value = std::getenv("TOVIX_POISON_FREED_MEMORY");
    g_Enabled = value != nullptr && std::strcmp(value, "1") == 0;
}

void SetEnabledForTesting(bool enabled)
{
    g_Enabled = enabled;
}
} // namespace FreedBlockPoison
