// Caches used from job workers, built with ThreadSanitizer: each worker fills
// a cache of its own while all of them look up planes in one shared cache
// that nobody changes. Any race in the cache or its table is reported.

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/SpatialHash/PlaneColliderCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
const int kWorkers = 4;
const int kSide = 30;

// The fractions keep the point off the cell borders: it lies in cell (x, 0, z), as 1.0 / 4 floors
// to 0.
Vector3f CellPoint(int x, int z)
{
    return Vector3f(float(x) + 0.25f, 1.0f, float(z) + 0.75f);
}

// Each job writes only to its own task, and the test reads the counters after the group has
// finished, so they need no lock or atomic.
struct WorkerTask
{
    const PlaneColliderCache_dense_hashmap* shared = nullptr;
    std::unique_ptr<PlaneColliderCache_dense_hashmap> own;
    int seed = 0;
    int sharedHits = 0;
    int ownHits = 0;
};

void* Work(void* userData)
{
    WorkerTask& task = *static_cast<WorkerTask*>(userData);
    // Made on the worker: its storage comes from the allocator there.
    task.own = std::make_unique<PlaneColliderCache_dense_hashmap>();
    // The first round inserts and makes the table grow, the later two overwrite the same keys. The
    // last one leaves distance 2, which the check below expects.
    for (int round = 0; round < 3; ++round)
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
            {
                Plane plane;
                int collider = 0, body = 0;
                // The identifier is unique per cell, so a plane returned from a wrong cell is not
                // counted.
                if (task.shared->Find(CellPoint(x, z), Vector3f(0, -1, 0), plane, collider, body, 1.0f) &&
                    collider == x * kSide + z)
                    ++task.sharedHits;
                task.own->Replace(CellPoint(x + task.seed * 100, z), Vector3f(1, 0, 0),
                                  Plane(Vector3f(1, 0, 0), float(round)), task.seed, x, 1.0f);
            }
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
        {
            Plane plane;
            int collider = 0, body = 0;
            if (task.own->Find(CellPoint(x + task.seed * 100, z), Vector3f(1, 0, 0), plane, collider, body, 1.0f) &&
                plane.distance == 2.0f && collider == task.seed && body == x)
                ++task.ownHits;
        }
    return nullptr;
}
} // namespace

TEST(PlaneColliderCacheThreads, WorkersFillTheirOwnAndShareAnUnchangedOne)
{
    // Filled completely before a job is submitted; from then on the workers reach it only through
    // a const pointer.
    PlaneColliderCache_dense_hashmap shared;
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            shared.Replace(CellPoint(x, z), Vector3f(0, -1, 0), Plane(Vector3f(0, 1, 0), 0.0f), x * kSide + z, 0, 1.0f);

    JobScheduler scheduler(kWorkers, 1, 0);
    // Sized once, because the jobs keep pointers to the elements and a reallocation would leave
    // them dangling.
    std::vector<WorkerTask> tasks(kWorkers * 2);
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(int(tasks.size()));
    ASSERT_GE(group, 0);
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        tasks[i].shared = &shared;
        // Seeds run from 1 to 8 and shift x by 100 each, more than the 30 cells of a side, so no
        // two tasks use the same cells.
        tasks[i].seed = int(i) + 1;
        ASSERT_TRUE(scheduler.SubmitJob(group, &Work, &tasks[i], nullptr));
    }
    scheduler.WaitForGroup(group);
    for (const WorkerTask& task : tasks)
    {
        // Three rounds over 30 * 30 cells make 2700 shared hits; the own cache is counted in one
        // pass, so 900.
        EXPECT_EQ(3 * kSide * kSide, task.sharedHits);
        EXPECT_EQ(kSide * kSide, task.ownHits);
        EXPECT_EQ(size_t(kSide * kSide), task.own->GetEntryCount());
    }
}
