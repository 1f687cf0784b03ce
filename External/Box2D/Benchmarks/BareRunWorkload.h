#pragma once
// The --run form that both programs share: one workload of either kind on its
// scene file (or the one given), timed, its line printed for the caller.

#include "TreeWorkloads.h"
#include "WorldWorkloads.h"

namespace Box2DBench
{
template <class Api>
int RunBareWorkload(const BareRun& run, const std::string& sceneDir, const char* program)
{
    const StepWorkload* step = FindStepWorkload(run.workload);
    if (!step && !IsWorkload(run.workload))
    {
        fprintf(stderr, "%s: no workload %s\n", program, run.workload.c_str());
        return 2;
    }
    std::string path = !run.scene.empty() ? run.scene : sceneDir + "/" + (step ? step->sceneFile : kTreeSceneFile);

    if (step)
    {
        Scene scene;
        std::string error;
        if (!ReadScene(path.c_str(), &scene, &error))
        {
            fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
        PrintBatchLine(run.workload.c_str(), TimeStepBatches<Api>(scene, *step, run.batches));
        return 0;
    }

    TreeScene<Api> scene;
    if (!scene.Load(path))
    {
        fprintf(stderr, "%s: %s\n", program, scene.error.c_str());
        return 1;
    }
    PrintBatchLine(run.workload.c_str(), TimeBatches(scene, run.workload, run.batches));
    return 0;
}
}
