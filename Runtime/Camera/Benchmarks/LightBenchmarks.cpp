// Light culling of 16 point lights against 5000 renderers, against the bare
// sphere-box loop over the same pairs; and light probe sampling along a path
// with the cached cell as hint, against searching every cell.
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
// Both culling benchmarks report their items as this count times the iterations, so the rate they
// print is renderers per second, not light pairs per second.
const int kNodes = 5000;
const int kLights = 16;

// Built once and read by both culling benchmarks, so they face the same boxes and lights. The
// lights are bare pointers that the fixture never destroys; they must stay alive until the last
// benchmark has run.
struct CullFixture
{
    SceneCullingParameters params{};
    ShadowCullData cullData;
    std::vector<AABB> boxes;
    std::vector<Light*> lights;
    Matrix4x4f identity;

    CullFixture()
    {
        StartSceneForTests();
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 200.0f);
        cullData.actualWorldToClip = projection;
        cullData.cameraNear = 0.3f;
        cullData.cameraFar = 200.0f;
        cullData.projectionNear = 0.3f;
        cullData.viewDir = Vector3f(0, 0, -1);
        cullData.shadowDistance = 50.0f;
        // The planes come from the projection alone, with no view matrix. That puts the camera at
        // the origin looking down -z, which is why the boxes and lights below get negative z.
        ExtractProjectionPlanes(projection, params.planes);
        params.planeCount = 6;
        identity.SetIdentity();
        std::mt19937 random(11);
        // At 60 degrees the view reaches about 0.577 times the depth to each side: some 2.9 units
        // at z = -5 and 69 at z = -120. Boxes spread over 40 units to each side thus fall both
        // inside and outside it.
        std::uniform_real_distribution<float> xy(-40.0f, 40.0f), z(-120.0f, -5.0f);
        for (int i = 0; i < kNodes; ++i)
            boxes.push_back(AABB(Vector3f(xy(random), xy(random), z(random)), Vector3f(0.5f, 0.5f, 0.5f)));
        for (int i = 0; i < kLights; ++i)
        {
            Tovix::GameObject& go = NewGameObject("Light");
            // Halving the draws keeps the lights within 20 units to each side and between z = -60
            // and -2.5, a denser region than the boxes fill.
            go.GetTransform().SetPosition(Vector3f(xy(random) * 0.5f, xy(random) * 0.5f, z(random) * 0.5f));
            Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
            light->Reset();
            go.AddComponentInternal(light);
            light->SetRange(12.0f);
            light->AwakeFromLoad(kDefaultAwakeFromLoad);
            lights.push_back(light);
        }
    }
};

CullFixture& GetCullFixture()
{
    // Made on the first call, which both benchmarks do ahead of their timed loop, so building the
    // scene is not measured.
    static CullFixture fixture;
    return fixture;
}

void BM_CullLights_5kNodes16Lights(benchmark::State& state)
{
    CullFixture& f = GetCullFixture();
    size_t pairs = 0;
    for (auto _ : state)
    {
        // The list of active lights is rebuilt in each iteration, so the time covers finding the
        // lights as well as matching them to boxes.
        ActiveLights active;
        FindAndCullActiveLights(f.params, f.cullData, active);
        LightIndexArray indices;
        // Room for 20,000 indices, four per box on average. The brute force loop reserves the same
        // amount inside its timing, so the allocation weighs equally on both.
        indices.reserve(size_t(kNodes) * 4);
        // The matrix is the identity, so one box can serve for both box arguments.
        for (const AABB& box : f.boxes)
            CullPerObjectLights(active, box, box, f.identity, 1.0f, kRendererMesh, 1, false, false, indices);
        // Overwritten each time round: the input never changes, so the last count stands for all
        // of them.
        pairs = indices.size();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["pairs"] = double(pairs);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_BruteForceSphereBox_5kNodes16Lights(benchmark::State& state)
{
    CullFixture& f = GetCullFixture();
    size_t pairs = 0;
    for (auto _ : state)
    {
        LightIndexArray indices;
        indices.reserve(size_t(kNodes) * 4);
        // Tests all 5000 * 16 = 80,000 pairs and never looks at the frustum planes, so a light
        // outside the view still adds its pairs here. Compare the two "pairs" counters with that
        // in mind.
        for (const AABB& box : f.boxes)
            for (uint32_t l = 0; l < uint32_t(f.lights.size()); ++l)
                if (IntersectAABBSphere(box, Sphere(f.lights[l]->GetWorldPosition(), f.lights[l]->GetRange())))
                    indices.push_back(l);
        pairs = indices.size();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["pairs"] = double(pairs);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

// A grid of cubes, each split into six cells along its main diagonal; the
// split is the same across cube faces, so neighbours match face to face.
LightProbeData ProbeGrid(int n)
{
    // For n cubes per side this makes (n + 1)^3 probes and 6 * n^3 cells; the grid of 8 used below
    // has 729 probes and 3072 cells.
    LightProbeData data;
    // x runs fastest, then y, then z, and the loops below must push positions in that order. With
    // n = 8, (1, 2, 3) gives (3 * 9 + 2) * 9 + 1 = 262.
    auto id = [n](int x, int y, int z) { return (z * (n + 1) + y) * (n + 1) + x; };
    for (int z = 0; z <= n; ++z)
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                data.positions.push_back(Vector3f(float(x), float(y), float(z)));
    data.coefficients.resize(data.positions.size());
    data.hullRays.assign(data.positions.size(), Vector3f(0, 0, 0));
    // The six orders in which one can step along the three axes. Each is a walk over cube edges
    // from the lowest corner to the opposite one, and its four stops are the corners of one cell.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (const auto& order : axes)
                {
                    // With n = 8, the order {1, 0, 2} in the first cube visits probes 0, 9, 10 and
                    // 91.
                    int c[3] = {x, y, z};
                    Tetrahedron t{};
                    t.indices[0] = id(c[0], c[1], c[2]);
                    for (int k = 0; k < 3; ++k)
                    {
                        c[order[k]] += 1;
                        t.indices[k + 1] = id(c[0], c[1], c[2]);
                    }
                    data.tetrahedra.push_back(t);
                }
    // Neighbours by shared faces; hull faces lead back to the cell itself.
    std::map<std::array<int, 3>, std::pair<int, int>> faces;
    // The map goes from a face's three probes to the first cell seen with it and that cell's face
    // number. A face belongs to at most two cells, so a second sighting completes the pair.
    for (int cell = 0; cell < int(data.tetrahedra.size()); ++cell)
    {
        Tetrahedron& t = data.tetrahedra[size_t(cell)];
        for (int k = 0; k < 4; ++k)
        {
            t.neighbors[k] = cell;
            // Face k is the one opposite corner k, made of the other three corners.
            std::array<int, 3> face;
            for (int j = 0, m = 0; j < 4; ++j)
                if (j != k)
                    face[size_t(m++)] = t.indices[j];
            // Two cells may list a shared face in different orders; sorting gives both the same
            // key.
            std::sort(face.begin(), face.end());
            auto it = faces.find(face);
            if (it == faces.end())
                faces[face] = {cell, k};
            else
            {
                // Links both ways, since the earlier cell still had itself as neighbour on this
                // face.
                t.neighbors[k] = it->second.first;
                data.tetrahedra[size_t(it->second.first)].neighbors[it->second.second] = cell;
            }
        }
        const Vector3f p[4] = {data.positions[size_t(t.indices[0])], data.positions[size_t(t.indices[1])],
                               data.positions[size_t(t.indices[2])], data.positions[size_t(t.indices[3])]};
        // The matrix turns a position relative to the last corner into the weights of the first
        // three; the fourth weight is one minus their sum. Its rows are the inverse of the matrix
        // with columns a, b and d.
        const Vector3f a = p[0] - p[3], b = p[1] - p[3], d = p[2] - p[3];
        // Plus or minus 1 for these cells, by the order of their axes, so the divisions below
        // never meet zero. Dividing by it also cancels the sign.
        const float det = Dot(a, Cross(b, d));
        const Vector3f rows[3] = {Cross(b, d) / det, Cross(d, a) / det, Cross(a, b) / det};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                t.matrix.m[r][k] = rows[r][k];
    }
    return data;
}

const LightProbeData& GetProbes()
{
    static const LightProbeData data = ProbeGrid(8);
    return data;
}

// A smooth path through the grid, as a moving object would take.
Vector3f PathPoint(int i)
{
    // Coordinates stay between 0.5 and 7.5, inside the 0 to 8 grid, so a cell always contains the
    // point. One step moves less than 0.05 units, so neighbouring samples mostly share a cell.
    const float t = float(i) * 0.01f;
    return Vector3f(4.0f + 3.5f * std::sin(t), 4.0f + 3.5f * std::cos(t * 0.7f), 4.0f + 3.5f * std::sin(t * 0.3f));
}

void BM_ProbeSampling_CachedCell(benchmark::State& state)
{
    const LightProbeData& data = GetProbes();
    // Kept outside the loop, so the cell one call leaves here is where the next call begins. At -1
    // there is no cell yet.
    int hint = -1, i = 0;
    long visits = 0, samples = 0;
    for (auto _ : state)
    {
        Vector4f w;
        float t;
        int visited;
        GetLightProbeInterpolationWeights(data, PathPoint(i++), hint, w, t, visited);
        // One is added so that a sample with no further visits still counts the cell it used.
        visits += visited + 1;
        ++samples;
        benchmark::DoNotOptimize(w);
    }
    state.counters["cellsPerSample"] = double(visits) / double(samples);
}

void BM_ProbeSampling_AllCells(benchmark::State& state)
{
    const LightProbeData& data = GetProbes();
    // Starts at 0 like the cached version, so both follow the same path.
    int i = 0;
    for (auto _ : state)
    {
        const Vector3f p = PathPoint(i++);
        Vector4f w;
        float t;
        for (const Tetrahedron& cell : data.tetrahedra)
        {
            GetBarycentricCoordinates(data.positions, data.hullRays, p, cell, w, t);
            // A point lies in a cell when none of its four weights is negative. On a shared face
            // the first cell in the list wins.
            if (w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0)
                break;
        }
        benchmark::DoNotOptimize(w);
    }
}
} // namespace

BENCHMARK(BM_CullLights_5kNodes16Lights);
BENCHMARK(BM_BruteForceSphereBox_5kNodes16Lights);
BENCHMARK(BM_ProbeSampling_CachedCell);
BENCHMARK(BM_ProbeSampling_AllCells);
BENCHMARK_MAIN();
