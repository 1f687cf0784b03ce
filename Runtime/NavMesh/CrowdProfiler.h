#pragma once
// The crowd's timer calls turned into profiler samples, and the manager's
// own sample sites. Navigation samples are in the AI group.
#include "External/Recast/DetourCrowd/DetourContext.h"
#include "Runtime/Profiler/Profiler.h"

class CrowdProfiler : public dtContext
{
public:
    // The site of a crowd timer label (1 to 9), null for any other label.
    static const ProfilerInformation* SiteOfLabel(int label);

protected:
    void doStartTimer(dtTimerLabel label) override;
    void doStopTimer(dtTimerLabel label) override;
};

namespace navigation_profiler
{
extern const ProfilerInformation gCrowdUpdate;
extern const ProfilerInformation gAgentStates;
extern const ProfilerInformation gAgentTransforms;
extern const ProfilerInformation gDynamicOffMeshLinks;
} // namespace navigation_profiler
