#pragma once
// The navigation module's internal-call registration functions, each in its
// binding file, and what those files share.
#include "External/Recast/Detour/DetourQueryFilter.h"

void ExportNavMeshAgentBindings();
void ExportNavMeshBindings();
void ExportNavMeshPathBindings();
void ExportNavMeshObstacleBindings();

// The filter of the static script queries: every area cost 1, the caller's mask.
inline dtQueryFilter ScriptQueryFilter(int mask)
{
    dtQueryFilter filter;
    filter.includeMask = unsigned(mask);
    return filter;
}
