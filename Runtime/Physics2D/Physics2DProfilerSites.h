/*
 * Gives each profiled 2D physics operation an index into one shared table of sample records. Code
 * that wants a sample passes gProfilerSites[site] to a ProfilerScope, so the order of the
 * enumerators and the order of the table's entries must agree.
 */
#pragma once
// The module's profiler sample sites, static records in group 3 (the group
// of the 3D physics samples as well).

#include "Runtime/Profiler/Profiler.h"

namespace physics2d
{
enum ProfilerSite
{
    kProfileDynamicUpdate,
    kProfileFixedUpdate,
    kProfileMovementState,
    kProfileSimulate,
    kProfileUpdateTransforms,
    kProfileCallbacks,
    kProfileLinecast,
    kProfileLinecastAll,
    kProfileRaycast,
    kProfileRaycastAll,
    kProfileCircleCast,
    kProfileCircleCastAll,
    kProfileBoxCast,
    kProfileBoxCastAll,
    kProfileOverlapPoint,
    kProfileOverlapPointAll,
    kProfileOverlapCircle,
    kProfileOverlapCircleAll,
    kProfileOverlapArea,
    kProfileOverlapAreaAll,
    kProfileGetRayIntersection,
    kProfileGetRayIntersectionAll,
    kProfileContactPreSolveAcquire,
    kProfileContactBeginAcquire,
    kProfileContactEndAcquire,
    kProfileContactReporting,
    kProfileContactReportTriggers,
    kProfileContactReportCollisions,
    // Not a site: it sizes gProfilerSites, so it must stay last and new sites go before it.
    kProfileSiteCount
};

constexpr uint16_t kProfilerGroup = 3;
extern const ProfilerInformation gProfilerSites[kProfileSiteCount];
} // namespace physics2d
