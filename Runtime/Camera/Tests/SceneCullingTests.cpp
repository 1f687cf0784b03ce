// The per-node test, and the plain frustum cull against a brute-force loop
// and a bounding-volume tree's plane query.

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneNode.h"

// The tree's plane query (Debian's Bullet header) sets its two box corners in
// a switch over all eight sign cases, which GCC does not see is exhaustive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Checks the culling code against answers worked out independently. A table of single nodes goes
// through IsNodeVisible, then 20000 random boxes go through CullSceneWithoutUmbra, whose index
// lists must equal those of a direct loop over the planes and of Bullet's tree query. Both tests
// start from OpenParameters and narrow it down. The renderer pointer is a made-up address that
// only has to be non-null, so code under test must not dereference it.
BaseRenderer* const kSomeRenderer = reinterpret_cast<BaseRenderer*>(0x10);

// Zeroing leaves lists, distances and planeCount empty, so a test sets only what it is about. With
// planeCount 0 the plane loops have nothing to test until RandomPlanes fills it in.
SceneCullingParameters OpenParameters()
{
    SceneCullingParameters p;
    // The cast to void* tells GCC that clearing a class type byte by byte is intended.
    std::memset(static_cast<void*>(&p), 0, sizeof(p));
    p.cullingMask = ~0u;
    // A point is inside when Dot(normal, point) + distance is not negative: z = 40 gives -40 + 100
    // = 60, z = 130 gives -30.
    p.planes[5] = Plane(Vector3f(0, 0, -1), 100.0f); // far plane at z = 100
    return p;
}

// One row: the node's own fields, the cull mode and distance for its layer, and the expected
// answer. A lodIndexMask of 0 means the LOD group is not looked at.
struct NodeCase
{
    const char* name;
    int layer;
    bool nullRenderer;
    bool disabled;
    int lodGroup;
    uint32_t lodIndexMask;
    int layerCullMode;
    float layerDistance;
    Vector3f center;
    bool visible;
};
} // namespace

TEST(SceneCulling, IsNodeVisibleAppliesEveryTestInTurn)
{
    // Group 1 draws level 0, group 2 level 2; the last entry lies past the
    // cull's group count and must never be read.
    const uint8_t lodMasks[] = {0, 1, 4, 0xFF};
    // A LOD node passes when its mask shares a bit with its group's: 6 & 4 is 4 for group 2, but 2
    // & 1 is 0 for group 1. Group 3 would pass by its mask (1 & 0xFF), so the expected false
    // proves the count check. The planar rows turn on the near side of the box: centre 24 less
    // extent 5 is 19, within 20, while 26 gives 21. The spherical rows measure to the centre, and
    // the limit itself still counts as visible.
    const NodeCase cases[] = {
        {"inside everything", 3, false, false, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), true},
        {"layer not in mask", 7, false, false, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"null renderer", 3, true, false, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"disabled node", 3, false, true, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"level 0 of a group drawing level 0", 3, false, false, 1, 1, kLayerCullNone, 0, Vector3f(0, 0, 0), true},
        {"level 1 of a group drawing level 0", 3, false, false, 1, 2, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"levels 1 and 2 of a group drawing 2", 3, false, false, 2, 6, kLayerCullNone, 0, Vector3f(0, 0, 0), true},
        {"group index past the masks", 3, false, false, 3, 1, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"negative group index", 3, false, false, -1, 1, kLayerCullNone, 0, Vector3f(0, 0, 0), false},
        {"no LOD mask ignores the group", 3, false, false, 99, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), true},
        {"spherical 0 is unlimited", 3, false, false, 0, 0, kLayerCullSpherical, 0, Vector3f(0, 0, 1e6f), true},
        {"spherical exactly at 10", 3, false, false, 0, 0, kLayerCullSpherical, 10, Vector3f(0, 0, 10), true},
        {"spherical at 10.001", 3, false, false, 0, 0, kLayerCullSpherical, 10, Vector3f(0, 0, 10.001f), false},
        {"planar box reaching in", 3, false, false, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 24), true},
        {"planar box beyond", 3, false, false, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 26), false},
        {"unknown mode", 3, false, false, 0, 0, 7, 1, Vector3f(0, 0, 1e6f), true},
    };
    for (const NodeCase& c : cases)
    {
        // Built anew for each row, so that a layer distance or mode from an earlier row cannot
        // carry over.
        SceneCullingParameters p = OpenParameters();
        p.cullingMask = 1u << 3;
        p.lodMasks = lodMasks;
        p.lodGroupCount = 3;
        p.layerCullMode = c.layerCullMode;
        p.layerCullDistances[c.layer] = c.layerDistance;
        SceneNode node;
        node.renderer = c.nullRenderer ? nullptr : kSomeRenderer;
        node.layer = c.layer;
        node.disabled = c.disabled;
        node.lodGroup = c.lodGroup;
        node.lodIndexMask = c.lodIndexMask;
        // A box that reaches 5 towards the camera: the spherical test must ignore it.
        const AABB box(c.center, Vector3f(5, 5, 5));
        EXPECT_EQ(c.visible, IsNodeVisible(node, box, p)) << c.name;
    }
}

namespace
{
// Inward-facing planes through points near the origin, random directions.
void RandomPlanes(std::mt19937& rng, SceneCullingParameters& p)
{
    // Components may all come out near zero, which is why the length is checked before dividing.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Gives 6 to 10 planes. At least six means that the far plane from OpenParameters is always
    // overwritten.
    p.planeCount = 6 + int(rng() % 5);
    for (int i = 0; i < p.planeCount; ++i)
    {
        Vector3f n(unit(rng), unit(rng), unit(rng));
        const float length = Magnitude(n);
        n = length < 1e-3f ? Vector3f(0, 0, 1) : n / length;
        // The distance lies between 20 and 60, so the origin is inside every plane and the planes
        // enclose or border a region that some of the boxes reach.
        p.planes[i] = Plane(n, 40.0f + 20.0f * unit(rng));
    }
}

// The boxes a bounding-volume tree finds inside the planes.
struct CollectLeaves : btDbvt::ICollide
{
    std::vector<int> found;
    // The leaf's data pointer is the box index itself, stored by TreeInside; it points at nothing.
    void Process(const btDbvtNode* leaf) override { found.push_back(int(reinterpret_cast<intptr_t>(leaf->data))); }
};

// Returns the indices of the boxes that are not wholly outside one of the planes, in ascending
// order.
std::vector<int> TreeInside(const AABB* boxes, size_t count, const Plane* planes, int planeCount)
{
    btDbvt tree;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f lo = boxes[i].GetMin();
        const Vector3f hi = boxes[i].GetMax();
        // The index travels as a pointer value, so box 0 is stored as a null pointer, which is a
        // valid entry here.
        tree.insert(btDbvtVolume::FromMM(btVector3(lo.x, lo.y, lo.z), btVector3(hi.x, hi.y, hi.z)),
                    reinterpret_cast<void*>(intptr_t(i)));
    }
    std::vector<btVector3> normals;
    std::vector<btScalar> offsets;
    for (int i = 0; i < planeCount; ++i)
    {
        // Bullet takes normals and offsets as two parallel arrays. Its sign convention is the same
        // as Plane's, so the values are copied unchanged.
        normals.emplace_back(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z);
        offsets.push_back(planes[i].distance);
    }
    CollectLeaves collect;
    btDbvt::collideKDOP(tree.m_root, normals.data(), offsets.data(), planeCount, collect);
    // The tree reports leaves in an order that depends on its shape, while the caller compares
    // whole vectors.
    std::sort(collect.found.begin(), collect.found.end());
    return collect.found;
}

// The reach is the box's extent projected onto the normal. For normal (0, 0, -1), distance 100 and
// extent 5, a centre at z = 103 gives -103 + 100 + 5 = 2, inside; z = 106 gives -1, outside.
// Touching a plane counts as inside. A box near a corner of the region may pass every plane
// without overlapping it, and the other two methods must agree on that too.
bool BruteForceInside(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach = std::fabs(n.x) * box.GetExtent().x + std::fabs(n.y) * box.GetExtent().y +
                            std::fabs(n.z) * box.GetExtent().z;
        if (Dot(n, box.GetCenter()) + planes[i].distance + reach < 0.0f)
            return false;
    }
    return true;
}
} // namespace

TEST(SceneCulling, ThePlainCullMatchesABruteForceLoopInAscendingOrder)
{
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.1f, 5.0f);
    const int kBoxes = 20000;
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes(kBoxes);
    for (int i = 0; i < kBoxes; ++i)
    {
        // The order in which the arguments draw from rng is left to the compiler, so other builds
        // may get other boxes. The comparisons hold for any set.
        boxes.emplace_back(Vector3f(pos(rng), pos(rng), pos(rng)), Vector3f(size(rng), size(rng), size(rng)));
        nodes[size_t(i)].renderer = kSomeRenderer;
        nodes[size_t(i)].layer = i % 4;
    }
    for (int trial = 0; trial < 8; ++trial)
    {
        SceneCullingParameters p = OpenParameters();
        p.cullingMask = 0x7; // layer 3 is hidden
        RandomPlanes(rng, p);
        // The boxes split over the dynamic and the terrain lists; the rest stay empty.
        p.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), size_t(kBoxes / 2)};
        // Indices count from the start of each list, so box 10000 is index 0 here.
        p.renderers[kTreeRenderers] = {boxes.data() + kBoxes / 2, nodes.data() + kBoxes / 2, size_t(kBoxes / 2)};
        CullingOutput output;
        // Must follow the filling of both lists, since the output is created from them.
        CreateCullingOutput(p.renderers, output);
        CullSceneWithoutUmbra(p, output);

        EXPECT_EQ(0, output.visible[kStaticRenderers].size);
        EXPECT_EQ(0, output.visible[kSceneIntermediateRenderers].size);
        for (int k : {int(kDynamicRenderers), int(kTreeRenderers)})
        {
            const RendererCullData& list = p.renderers[k];
            // Built in ascending order. Comparing the vectors therefore checks the order of the
            // result as well as its contents.
            std::vector<int> expected;
            for (size_t j = 0; j < list.count; ++j)
                if (list.nodes[j].layer != 3 && BruteForceInside(list.bounds[j], p.planes, p.planeCount))
                    expected.push_back(int(j));
            const IndexList& visible = output.visible[k];
            const std::vector<int> got(visible.indices, visible.indices + visible.size);
            EXPECT_EQ(expected, got) << "trial " << trial << " list " << k;

            std::vector<int> fromTree = TreeInside(list.bounds, list.count, p.planes, p.planeCount);
            // The tree knows only boxes, so the hidden layer is taken out afterwards.
            std::erase_if(fromTree, [&](int j) { return list.nodes[j].layer == 3; });
            EXPECT_EQ(fromTree, got) << "trial " << trial << " list " << k << " against the tree";
        }
        // Each trial creates its own output. The checks above are EXPECTs, so a failed one still
        // gets here.
        DestroyCullingOutput(output);
    }
}
