// A level of 4 x 4 rooms with 20,000 boxes spread over them, the camera in a
// corner room looking along the level with three doors open: the cull through
// the occlusion kit against the plain frustum cull of the same boxes. The
// counter "drawn" is the boxes each keeps.
#include "External/Umbra/TomeWriter/TomeWriter.h"
#include "External/Umbra/UmbraQuery.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// With 20 units per room the level spans 0 to 80 in x and z.
const int kRooms = 4; // per side
const float kRoomSize = 20.0f;
const int kBoxes = 20000;

// The parameters and the query hold plain pointers into these members, so the vectors must not be
// resized once the constructor has finished.
struct RoomsFixture
{
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    SceneCullingParameters params;
    std::vector<uint8_t> tomeBytes;
    const Umbra::Tome* tome = nullptr;
    std::unique_ptr<Umbra::QueryExt> query;
    std::vector<uint8_t> gates;

    // Must match the order in which the constructor adds the cells, z outside and x inside: room
    // (1, 2) is 2 * 4 + 1 = 9.
    static int Room(int x, int z) { return z * kRooms + x; }

    RoomsFixture()
    {
        Umbra::TomeWriter writer;
        for (int z = 0; z < kRooms; ++z)
            for (int x = 0; x < kRooms; ++x)
            {
                const float min[3] = {kRoomSize * float(x), 0.0f, kRoomSize * float(z)};
                const float max[3] = {kRoomSize * float(x + 1), 4.0f, kRoomSize * float(z + 1)};
                writer.addCell(min, max);
            }
        // A door in the middle of every inner wall; only three stay open.
        std::vector<int> open;
        for (int z = 0; z < kRooms; ++z)
            for (int x = 0; x < kRooms; ++x)
            {
                const float cx = kRoomSize * (float(x) + 0.5f), cz = kRoomSize * (float(z) + 0.5f);
                // The last column has no room to its right, so outer walls get no door. Each
                // direction gives 12 doors, 24 in all.
                if (x + 1 < kRooms)
                {
                    const float wall = kRoomSize * float(x + 1);
                    // For the wall at x = 20 this is a slab from 19.95 to 20.05, two units wide
                    // and 2.5 high in a room of height 4.
                    const float min[3] = {wall - 0.05f, 0.0f, cz - 1.0f}, max[3] = {wall + 0.05f, 2.5f, cz + 1.0f};
                    const int g = writer.addGate(Room(x, z), Room(x + 1, z), min, max, 0);
                    // Opens the door from room (0, 0) to (1, 0), to the side of the camera.
                    if (z == 0 && x == 0)
                        open.push_back(g);
                }
                if (z + 1 < kRooms)
                {
                    const float wall = kRoomSize * float(z + 1);
                    const float min[3] = {cx - 1.0f, 0.0f, wall - 0.05f}, max[3] = {cx + 1.0f, 2.5f, wall + 0.05f};
                    const int g = writer.addGate(Room(x, z), Room(x, z + 1), min, max, 0);
                    // Opens the doors from (0, 0) to (0, 1) and on to (0, 2), one behind the other
                    // along the view. The door to (0, 3) stays shut.
                    if (x == 0 && z < 2)
                        open.push_back(g);
                }
            }
        tomeBytes = writer.write();
        tome = Umbra::TomeLoader::loadFromBuffer(tomeBytes.data(), tomeBytes.size());
        query = std::make_unique<Umbra::QueryExt>(tome);
        // All states start at zero, then the loop sets the three open ones.
        gates.assign(tome->getGateStateSize(), 0);
        Umbra::GateStateVector states(gates.data(), 0, false);
        for (int g : open)
            states.setState(g, true);
        query->setGateStates(&states);

        std::mt19937 rng(11);
        // Centres keep 0.5 units from the outer walls and half sizes end at 0.3, so each box lies
        // within the level. It may still straddle an inner wall.
        std::uniform_real_distribution<float> across(0.5f, kRoomSize * kRooms - 0.5f);
        std::uniform_real_distribution<float> height(0.3f, 3.0f);
        std::uniform_real_distribution<float> size(0.05f, 0.3f);
        nodes.resize(kBoxes);
        for (int i = 0; i < kBoxes; ++i)
        {
            boxes.emplace_back(Vector3f(across(rng), height(rng), across(rng)), Vector3f(size(rng), size(rng), size(rng)));
            // Not a real object, only a value that is not null: code run on these nodes must never
            // follow the pointer.
            nodes[size_t(i)].renderer = reinterpret_cast<BaseRenderer*>(0x10);
        }

        // Has to come before the assignments below, which it would otherwise wipe.
        std::memset(static_cast<void*>(&params), 0, sizeof(params));
        params.cullingMask = ~0u;
        // x = 10 is the middle of the corner room and of its door at z = 20, so the eye looks
        // straight through both doors ahead.
        SetCamera(Vector3f(10.0f, 2.0f, 1.0f));
        params.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), nodes.size()};
        params.umbraQuery = query.get();
    }
    ~RoomsFixture()
    {
        // The query was built on the tome, so it goes first. The bytes the tome was loaded from
        // are a member and outlive this body.
        query.reset();
        Umbra::TomeLoader::freeTome(tome);
    }

    // Looking along +z, 60 degrees, square, near 0.3, far 200.
    void SetCamera(const Vector3f& eye)
    {
        const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        const float n = 0.3f, far = 200.0f;
        float m[16] = {};
        m[0] = f;
        m[5] = f;
        // Column by column, with w equal to the distance along +z. Depth then runs from -1 at the
        // near plane to 1 at the far one: at z = 0.3, 1.003 * 0.3 - 0.601 is about -0.3, and
        // divided by w gives -1.
        m[10] = -(far + n) / (n - far);
        m[11] = 1.0f;
        m[14] = 2.0f * far * n / (n - far);
        // Folds the move by minus the eye into the last column. It reads only the first three
        // columns, so changing the last one in place is sound.
        for (int r = 0; r < 4; ++r)
            m[12 + r] -= m[r] * eye.x + m[4 + r] * eye.y + m[8 + r] * eye.z;
        std::memcpy(params.worldToClip.GetPtr(), m, sizeof(m));
        params.cameraPosition = eye;
        // Planes from the rows: left r3+r0, right r3-r0, bottom r3+r1, top r3-r1, near r3+r2, far r3-r2.
        const int rows[6] = {0, 0, 1, 1, 2, 2};
        for (int p = 0; p < 6; ++p)
        {
            // Even planes add the row and odd ones subtract it, which keeps the pairing in the
            // table above.
            const float sign = (p & 1) ? -1.0f : 1.0f;
            float c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = m[k * 4 + 3] + sign * m[k * 4 + rows[p]];
            // Only the normal's length counts; dividing all four numbers by it makes the last one
            // a true distance.
            const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            params.planes[p] = Plane(Vector3f(c[0] / length, c[1] / length, c[2] / length), c[3] / length);
        }
        params.planeCount = 6;
    }
};

RoomsFixture& GetRoomsFixture()
{
    static RoomsFixture fixture;
    return fixture;
}

void BM_CullPlain_16Rooms20kBoxes(benchmark::State& state)
{
    RoomsFixture& f = GetRoomsFixture();
    // Made once outside the timing and filled again by each iteration.
    CullingOutput output;
    CreateCullingOutput(f.params.renderers, output);
    for (auto _ : state)
    {
        CullSceneWithoutUmbra(f.params, output);
        benchmark::DoNotOptimize(output.visible[kDynamicRenderers].size);
    }
    // Read before the output is destroyed on the next line.
    state.counters["drawn"] = double(output.visible[kDynamicRenderers].size);
    DestroyCullingOutput(output);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_CullWithOcclusion_16Rooms20kBoxes(benchmark::State& state)
{
    RoomsFixture& f = GetRoomsFixture();
    CullingOutput output;
    CreateCullingOutput(f.params.renderers, output);
    // The object list has no room at all, while the cluster list gets one slot for each cluster of
    // the tome.
    Umbra::IndexList objects(nullptr, 0);
    std::vector<int> clusterStorage(size_t(f.tome->getClusterCount()));
    Umbra::IndexList clusters(clusterStorage.data(), int(clusterStorage.size()));
    auto buffer = std::make_unique<Umbra::OcclusionBuffer>();
    // Takes the lists and the buffer by address, so they are declared first and outlive it.
    Umbra::Visibility visibility(&objects, buffer.get());
    visibility.setOutputClusters(&clusters);
    output.umbraVisibility = &visibility;
    // A copy, because the loop changes the occlusion flag and the plain benchmark shares the
    // fixture.
    SceneCullingParameters params = f.params;
    for (auto _ : state)
    {
        // Set again each time, since the cull may clear it when it cannot use the tome; the check
        // after the loop relies on that.
        params.useOcclusionCulling = true;
        CullSceneWithUmbra(params, output);
        benchmark::DoNotOptimize(output.visible[kDynamicRenderers].size);
    }
    // A cleared flag means the occlusion path was not measured, so the run reports an error in
    // place of a misleading time.
    if (!params.useOcclusionCulling)
        state.SkipWithError("the camera stands in no room");
    state.counters["drawn"] = double(output.visible[kDynamicRenderers].size);
    // The visibility object lives on this stack frame, so it is detached before the output is torn
    // down.
    output.umbraVisibility = nullptr;
    DestroyCullingOutput(output);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
} // namespace

BENCHMARK(BM_CullPlain_16Rooms20kBoxes);
BENCHMARK(BM_CullWithOcclusion_16Rooms20kBoxes);
