/*
 * Maps the crowd's timer labels to profiler sites, so starting a label begins a sample and
 * stopping it ends one. profiler_end names no site, so starts and stops have to be nested.
 */
#include "Runtime/NavMesh/CrowdProfiler.h"

namespace
{
// The order is the label order: label n uses entry n - 1, so label 1 is Avoidance and label 9 is
// Collision.
const ProfilerInformation gLabelSites[] = {
    ProfilerInformation("CrowdManager.Avoidance", kProfilerAI),
    ProfilerInformation("CrowdManager.Avoidance.Sampling", kProfilerAI),
    ProfilerInformation("CrowdManager.Proximity", kProfilerAI),
    ProfilerInformation("CrowdManager.Proximity.Insert", kProfilerAI),
    ProfilerInformation("CrowdManager.Proximity.Collect", kProfilerAI),
    ProfilerInformation("CrowdManager.PathFinding", kProfilerAI),
    ProfilerInformation("CrowdManager.PathFollowing", kProfilerAI),
    ProfilerInformation("CrowdManager.PathFollowing.Late", kProfilerAI),
    ProfilerInformation("CrowdManager.Collision", kProfilerAI),
};
const int kLabelSiteCount = int(sizeof(gLabelSites) / sizeof(gLabelSites[0]));
} // namespace

namespace navigation_profiler
{
// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to this source.
const ProfilerInformation gCrowdUpdate("CrowdManager.Update", kProfilerAI);
const ProfilerInformation gAgentStates("CrowdManager.NavMeshAgentStates", kProfilerAI);
const ProfilerInformation gAgentTransforms("CrowdManager.NavMeshAgentTransforms", kProfilerAI);
const ProfilerInformation gDynamicOffMeshLinks("CrowdManager.DynamicOffMeshLinks", kProfilerAI);
} // namespace navigation_profiler

const ProfilerInformation* CrowdProfiler::SiteOfLabel(int label)
{
    // Labels 0 and 10 both fall outside and give null.
    if (label < 1 || label > kLabelSiteCount)
        return nullptr;
    return &gLabelSites[label - 1];
}

void CrowdProfiler::doStartTimer(dtTimerLabel label)
{
    if (const ProfilerInformation* site = SiteOfLabel(int(label)))
        profiler_begin(site, nullptr);
}

void CrowdProfiler::doStopTimer(dtTimerLabel label)
{
    // A label that began nothing ends nothing, so the samples stay balanced.
    if (SiteOfLabel(int(label)) != nullptr)
        profiler_end();
}
