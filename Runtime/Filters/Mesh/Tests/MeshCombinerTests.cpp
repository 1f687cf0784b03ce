/*
 * Checks that several meshes are combined into one: vertices are appended in the order of the
 * sources, and indices and bone indices are shifted to match. Each test builds small sources,
 * wraps them as combine instances, calls the combiner and reads the target back channel by
 * channel. Vertex counts are chosen so that a wrong offset shows up in the expected indices. A bad
 * source is skipped with a warning and the call still succeeds, while other problems stop the call
 * with an error and leave the target as it was. Static batching runs in two calls, vertices first
 * and indices second, with vertex offsets supplied by the caller in between.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <cstring>

namespace
{
// The scale is applied to a point first and the translation after it, so position is where the
// origin of the mesh ends up whatever the scale. A unit cube at x = 2 mirrored in x still spans
// 1.5 to 2.5.
Matrix4x4f Placed(const Vector3f& position, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTranslate(position);
    m.Scale(scale);
    return m;
}

// Stores the address of the mesh and no copy, so the mesh must outlive the instance. By default it
// takes sub-mesh 0 where it stands.
CombineInstance Source(Mesh& mesh, const Matrix4x4f& transform = Matrix4x4f::identity, int subMesh = 0)
{
    CombineInstance c;
    c.mesh = &mesh;
    c.subMeshIndex = subMesh;
    c.transform = transform;
    return c;
}

// Reads one channel through the extractor passed as a member pointer, which also fixes the element
// type. The buffer is sized from the vertex count because the extractor gets a bare pointer and no
// length.
template<class T> std::vector<T> Read(const Mesh& mesh, void (Mesh::*extract)(T*) const)
{
    std::vector<T> values(mesh.GetVertexCount());
    (mesh.*extract)(values.data());
    return values;
}

// Six times the signed volume of the triangles of indices [first, last):
// positive for a closed surface whose triangles are wound clockwise seen
// from outside in the engine's left-handed space.
float SignedVolume(const Mesh& mesh, size_t first, size_t last)
{
    const std::vector<Vector3f> p = Read(mesh, &Mesh::ExtractVertexArray);
    std::vector<uint32_t> t;
    mesh.GetTriangles(t, 0);
    float volume = 0;
    // first and last count indices, not triangles or vertices, and they refer to sub-mesh 0. This
    // lets a test measure one source inside a merged mesh, such as [36, 72) for the second cube.
    for (size_t i = first; i + 2 < last; i += 3)
    {
        const Vector3f a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
        // This is six times the signed volume of the tetrahedron between the origin and the
        // triangle. Over a closed surface the parts outside cancel, so the result does not depend
        // on where the mesh stands: after the division a unit cube gives 1 anywhere, and -1 if
        // wound inside out.
        volume += Dot(a, Cross(b, c));
    }
    return volume / 6.0f;
}

class MeshCombining : public MeshTest
{
protected:
    Mesh& Cube(const char* name = "cube")
    {
        Mesh& mesh = NewMesh(name);
        FillCubeMesh(mesh);
        return mesh;
    }
    // count vertices on a line, one triangle (0, 1, 2).
    Mesh& Small(uint32_t count, const char* name = "small")
    {
        Mesh& mesh = NewMesh(name);
        const std::vector<Vector3f> positions = LinePositions(count);
        mesh.SetVertices(positions.data(), count);
        // The triangle names vertices 0 to 2, so count must be at least 3. Vertices beyond those
        // belong to no triangle but still take up room in the target, which the offset tests rely
        // on.
        const uint16_t triangle[3] = {0, 1, 2};
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        return mesh;
    }
};

TEST_F(MeshCombining, TwoCubesOneMirroredGive48VerticesAndBothFaceOutwards)
{
    Mesh& cube = Cube();
    ASSERT_EQ(24u, cube.GetVertexCount());
    ASSERT_NEAR(1.0f, SignedVolume(cube, 0, 36), 1e-5f) << "the fixture faces outwards";
    Mesh& target = NewMesh("combined");
    // Both cubes come from the same mesh, the second with x scaled by -1. A mirror reverses the
    // winding of each triangle, so without a correction the second volume would be -1.
    const CombineInstances sources = {Source(cube, Placed(Vector3f(-2, 0, 0), Vector3f(1, 1, 1))),
                                      Source(cube, Placed(Vector3f(2, 0, 0), Vector3f(-1, 1, 1)))};
    ASSERT_TRUE(CombineMeshes(sources, target, true, true));
    EXPECT_EQ(48u, target.GetVertexCount());
    ASSERT_EQ(1u, target.GetSubMeshCount());
    EXPECT_EQ(72u, target.GetSubMesh(0).indexCount);
    EXPECT_NEAR(1.0f, SignedVolume(target, 0, 36), 1e-5f);
    EXPECT_NEAR(1.0f, SignedVolume(target, 36, 72), 1e-5f) << "the mirrored cube's triangles are turned round";
    EXPECT_EQ(Vector3f(2.5f, 0.5f, 0.5f), target.GetBounds().GetCenter() + target.GetBounds().GetExtent());
}

TEST_F(MeshCombining, NormalsAreRenormalisedOnlyUnderNonUniformScale)
{
    Mesh& cube = Cube();
    struct Case
    {
        // The cases are a non-uniform scale, a uniform one that would double the lengths, a
        // non-uniform one that also mirrors, and a scale of zero that would leave no direction.
        // Unit length is expected in all of them, for normals and tangents; the directions are not
        // tested here.
        Vector3f scale;
    } cases[] = {{Vector3f(1, 3, 1)}, {Vector3f(2, 2, 2)}, {Vector3f(0.5f, 4, -2)}, {Vector3f(0, 0, 0)}};
    for (const Case& c : cases)
    {
        Mesh& target = NewMesh("combined");
        ASSERT_TRUE(CombineMeshes({Source(cube, Placed(Vector3f(0, 0, 0), c.scale))}, target, true, true));
        const std::vector<Vector3f> normals = Read(target, &Mesh::ExtractNormalArray);
        for (const Vector3f& n : normals)
            EXPECT_NEAR(1.0f, Magnitude(n), 1e-5f) << c.scale.x << " " << c.scale.y;
        const std::vector<Vector4f> tangents = Read(target, &Mesh::ExtractTangentArray);
        for (const Vector4f& t : tangents)
            EXPECT_NEAR(1.0f, Magnitude(Vector3f(t.x, t.y, t.z)), 1e-5f);
    }
}

TEST_F(MeshCombining, MissingChannelsTakeTheirDefaults)
{
    Mesh& coloured = FilledMesh("coloured");
    Mesh& plain = Small(3, "plain");
    const Vector2f uv0[3] = {Vector2f(1, 1), Vector2f(0, 1), Vector2f(0.5f, 0)};
    plain.SetUv(0, uv0, 3);
    // The filled mesh comes first with 5 vertices, so the plain one, which lacks colours, normals,
    // tangents and a second coordinate set, takes vertices 5 to 7. The checks below depend on that
    // order.
    CombineInstances sources = {Source(coloured), Source(plain)};
    sources[1].lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    Mesh& target = NewMesh("combined");
    ASSERT_TRUE(CombineMeshes(sources, target, true, false));
    ASSERT_EQ(8u, target.GetVertexCount());

    const std::vector<ColorRGBA32> colors = Read(target, &Mesh::ExtractColorArray);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 128), colors[1]);
    for (int v = 5; v < 8; ++v)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), colors[v]) << v;
    std::vector<Vector2f> uv1(8);
    target.ExtractUvArray(1, uv1.data());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), uv1[1]) << "the source's own second set, untouched";
    // The plain mesh has no second set, so its first is used: (1, 1) times the tiling (0.5, 0.5)
    // plus the offset (0.25, 0) is (0.75, 0.5).
    EXPECT_EQ(Vector2f(0.75f, 0.5f), uv1[5]) << "the first set placed by the tiling and offset";
    const std::vector<Vector3f> normals = Read(target, &Mesh::ExtractNormalArray);
    EXPECT_EQ(Vector3f(0, 1, 0), normals[6]);
    const std::vector<Vector4f> tangents = Read(target, &Mesh::ExtractTangentArray);
    EXPECT_EQ(Vector4f(1, 0, 0, 1), tangents[7]);
}

TEST_F(MeshCombining, SkinnedSourcesMoveTheirBoneIndicesPastTheBindPosesBefore)
{
    auto skinned = [&](int bones, const char* name) -> Mesh& {
        Mesh& mesh = Small(3, name);
        // Vertex 1 is tied to bones 0 and 1 at half weight each, so it shows the shift of both
        // slots at once. It is the vertex the checks below look at.
        const BoneInfluence w[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
        mesh.SetBoneWeights(w, 3);
        std::vector<Matrix4x4f> poses(bones, Matrix4x4f::identity);
        mesh.SetBindposes(poses.data(), uint32_t(bones));
        return mesh;
    };
    struct Case
    {
        const char* first;
        int expectedFirstBone;
        // An unskinned source has 8 vertices and brings no bind poses, so the bones after it keep
        // their indices 0 and 1 and the target has 2 poses. A source with 3 bones has 3 vertices
        // and moves them to 3 and 4, for 5 poses in all.
        uint32_t skinnedStart;
    } cases[] = {{"unskinned", 0, 8}, {"skinned", 3, 3}};
    for (const Case& c : cases)
    {
        Mesh& before = std::string(c.first) == "unskinned" ? Small(8, "unskinned") : skinned(3, "three bones");
        Mesh& two = skinned(2, "two bones");
        Mesh& target = NewMesh("combined");
        ASSERT_TRUE(CombineMeshes({Source(before), Source(two)}, target, true, false)) << c.first;
        const std::vector<BoneInfluence>& weights = target.GetBoneWeights();
        ASSERT_EQ(target.GetVertexCount(), weights.size()) << c.first;
        if (c.skinnedStart == 8)
        {
            // The target needs one influence per vertex as soon as one source is skinned, so the
            // vertices of the unskinned source are filled in with weight zero.
            for (uint32_t v = 0; v < 8; ++v)
                EXPECT_EQ(0.0f, weights[v].weight[0]) << v;
        }
        EXPECT_EQ(c.expectedFirstBone, weights[c.skinnedStart + 1].boneIndex[0]) << c.first;
        EXPECT_EQ(c.expectedFirstBone + 1, weights[c.skinnedStart + 1].boneIndex[1]) << c.first;
        EXPECT_EQ(0.5f, weights[c.skinnedStart + 1].weight[1]);
        EXPECT_EQ(size_t(c.skinnedStart == 8 ? 2 : 5), target.GetBindposes().size()) << c.first;
    }
}

TEST_F(MeshCombining, MergingRebasesEachSourceAndNotMergingKeepsOneSubMeshPerSource)
{
    Mesh& a = Small(3, "a");
    Mesh& b = Small(4, "b");
    Mesh& c = Small(5, "c");
    const CombineInstances sources = {Source(a), Source(b), Source(c)};
    Mesh& merged = NewMesh("merged");
    ASSERT_TRUE(CombineMeshes(sources, merged, true, false));
    std::vector<uint32_t> indices;
    merged.GetIndices(indices, 0);
    // The sources have 3, 4 and 5 vertices, so they start at 0, 3 and 7. Vertex 6 is in no
    // triangle, which shows that the offset grows by the vertex count and not by the highest index
    // used.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9}), indices);

    Mesh& apart = NewMesh("apart");
    ASSERT_TRUE(CombineMeshes(sources, apart, false, false));
    ASSERT_EQ(3u, apart.GetSubMeshCount());
    apart.GetIndices(indices, 2);
    // Kept apart, the third source has its own sub-mesh, but its indices still count from the
    // start of the shared vertices, so they are the same 7, 8, 9.
    EXPECT_EQ((std::vector<uint32_t>{7, 8, 9}), indices);
}

TEST_F(MeshCombining, BadSourcesAreWarnedOfAndSkipped)
{
    Mesh& a = Small(3, "a");
    Mesh& b = Small(4, "b");
    // The second entry has no mesh, and the third asks for sub-mesh 1 of a mesh that has just one.
    // The good sources on either side show that the rest is still combined.
    CombineInstances sources = {Source(a), CombineInstance(), Source(b, Matrix4x4f::identity, 1), Source(a)};
    Mesh& target = NewMesh("combined");
    LogMessageCapture log;
    ASSERT_TRUE(CombineMeshes(sources, target, false, false));
    EXPECT_TRUE(log.Contains("Combine mesh instance 1 is null.", kLogTypeWarning));
    EXPECT_TRUE(log.Contains("Submesh index 1 is invalid for mesh b.", kLogTypeWarning));
    EXPECT_EQ(6u, target.GetVertexCount()) << "the skipped source gives no vertices";
    // Skipped sources keep an empty sub-mesh, so sub-mesh i still belongs to source i. The last
    // source is sub-mesh 3, but its vertices follow directly on the first's and start at 3.
    ASSERT_EQ(4u, target.GetSubMeshCount());
    EXPECT_EQ(0u, target.GetSubMesh(1).indexCount);
    EXPECT_EQ(0u, target.GetSubMesh(2).indexCount);
    std::vector<uint32_t> indices;
    target.GetIndices(indices, 3);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), indices);
}

TEST_F(MeshCombining, AStopLeavesTheTargetUntouched)
{
    Mesh& a = Small(3, "a");
    Mesh& locked = Small(3, "locked");
    locked.SetIsReadable(false);
    struct Case
    {
        const char* what;
        const char* message;
    } cases[] = {
        {"target among the sources", "Cannot combine into a mesh that is also in the CombineInstances input: target"},
        {"inaccessible source", "Cannot combine mesh that does not allow access: locked"},
        {"inaccessible target", "Cannot combine into mesh that does not allow access: target"},
        {"too many vertices", "Cannot combine into mesh target: the result would have 80000 vertices, more than 65535."},
    };
    for (const Case& c : cases)
    {
        // A new target with 5 vertices and 3 indices is made for each case, so the counts at the
        // end show whether a refused call has touched it.
        Mesh& target = Small(5, "target");
        CombineInstances sources = {Source(a)};
        const std::string what = c.what;
        if (what == "target among the sources")
            sources.push_back(Source(target));
        if (what == "inaccessible source")
            sources.push_back(Source(locked));
        if (what == "inaccessible target")
            target.SetIsReadable(false);
        if (what == "too many vertices")
            sources = {Source(Small(40000, "big")), Source(Small(40000, "big"))};
        // The capture starts after the meshes are built, so it holds what the combine call logs
        // and not messages from the setup.
        LogMessageCapture log;
        EXPECT_FALSE(CombineMeshes(sources, target, true, true)) << c.what;
        EXPECT_TRUE(log.Contains(c.message, kLogTypeError)) << c.what << ": " << log.Last();
        EXPECT_EQ(5u, target.GetVertexCount()) << c.what;
        EXPECT_EQ(3u, target.GetSubMesh(0).indexCount) << c.what;
    }
}

TEST_F(MeshCombining, StaticBatchingRefusesVertexOffsetsPastSixteenBits)
{
    Mesh& a = Small(3, "a");
    Mesh& target = NewMesh("batch");
    CombineInstances sources = {Source(a), Source(a)};
    ASSERT_TRUE(CombineMeshVerticesForStaticBatching(sources, "batch", target, true));
    EXPECT_STREQ("batch", target.GetName());
    // The second source starts after the 3 vertices of the first. The vertex call does not need
    // this; the index call adds it to the source's indices, turning 0, 1, 2 into 3, 4, 5.
    sources[1].vertexOffset = 3;
    ASSERT_TRUE(CombineMeshIndicesForStaticBatching(sources, target, false, true));
    std::vector<uint32_t> indices;
    target.GetIndices(indices, 1);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), indices);

    sources[1].vertexOffset = 65534; // 65534 + 2 does not fit
    LogMessageCapture log;
    // The sum is 65536, one more than a 16-bit index can hold. The call has to find this before it
    // writes, since the target is expected to keep the indices of the earlier success.
    EXPECT_FALSE(CombineMeshIndicesForStaticBatching(sources, target, false, true));
    EXPECT_TRUE(log.Contains("Cannot combine into mesh batch", kLogTypeError));
    target.GetIndices(indices, 1);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), indices) << "the indices are left as they were";
}

TEST_F(MeshCombining, CompressedAndStripSourcesAreReadAsFloatTriangles)
{
    // The device must claim support for half floats before the format is updated; the assertion
    // below stops the test if the mesh still holds floats, as the conversion would then not be
    // exercised.
    gGraphicsCaps.hasHalfFloatVertex = true;
    Mesh& packed = Cube("packed");
    packed.SetStreamCompression(1);
    packed.UpdateVertexFormat();
    ASSERT_TRUE(packed.GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsCompressed)) << "the fixture stores halves";

    Mesh& strip = Small(4, "strip");
    // A strip of four vertices is two triangles. Every second one has its first two corners
    // swapped to keep the winding, which gives (0, 1, 2) and (2, 1, 3), and 24 is added for the
    // cube in front.
    const uint16_t strips[4] = {0, 1, 2, 3};
    strip.SetIndices(strips, 4, 0, kPrimitiveTriangleStrip);

    Mesh& target = NewMesh("combined");
    ASSERT_TRUE(CombineMeshes({Source(packed), Source(strip)}, target, true, false));
    ASSERT_TRUE(target.GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsDefault));
    const std::vector<Vector3f> normals = Read(target, &Mesh::ExtractNormalArray);
    Mesh& reference = Cube("reference");
    const std::vector<Vector3f> expected = Read(reference, &Mesh::ExtractNormalArray);
    // The packed cube is the first source, so its 24 normals come first in the target. The loop
    // runs over the reference's count and leaves out the strip's vertices behind them.
    for (size_t v = 0; v < expected.size(); ++v)
        EXPECT_EQ(expected[v], normals[v]) << v; // axis normals are exact in halves
    std::vector<Vector2f> uv(target.GetVertexCount());
    target.ExtractUvArray(0, uv.data());
    EXPECT_EQ(Vector2f(1, 1), uv[3]);
    std::vector<uint32_t> indices;
    target.GetIndices(indices, 0);
    ASSERT_EQ(36u + 6u, indices.size()) << "the strip's two triangles";
    EXPECT_EQ((std::vector<uint32_t>{24, 25, 26, 26, 25, 27}), std::vector<uint32_t>(indices.begin() + 36, indices.end()));
}

TEST_F(MeshCombining, ATargetStoringHalvesIsFilledThroughFloats)
{
    gGraphicsCaps.hasHalfFloatVertex = true;
    Mesh& cube = Cube();
    Mesh& target = NewMesh("packed target");
    // Compression is set on the target before the call, so the result has to end up in halves even
    // though the source holds floats.
    target.SetStreamCompression(1);
    ASSERT_TRUE(CombineMeshes({Source(cube, Placed(Vector3f(1, 0, 0), Vector3f(1, 1, 1)))}, target, true, true));
    ASSERT_TRUE(target.GetVertexData().ConformsToChannelsLayout(VertexDataInfo::kVertexChannelsCompressed));
    // This copy converts the stored halves back to the default float layout. Without it the memcpy
    // calls below would read 12 bytes of packed halves as three floats.
    VertexData floats(target.GetVertexData(), target.GetAvailableChannels(), VertexDataInfo::kVertexStreamsDefault,
                      VertexDataInfo::kVertexChannelsDefault);
    const std::vector<Vector3f> expected = Read(cube, &Mesh::ExtractNormalArray);
    const std::vector<Vector3f> positions = Read(cube, &Mesh::ExtractVertexArray);
    for (uint32_t v = 0; v < 24; ++v)
    {
        Vector3f n, p;
        // Channels may be interleaved in a stream, so vertex v is reached by the channel's stride
        // and not by the size of a vector.
        std::memcpy(&n, floats.GetChannelPointer(kShaderChannelNormal) + v * floats.GetChannelStride(kShaderChannelNormal), sizeof(n));
        std::memcpy(&p, floats.GetChannelPointer(kShaderChannelVertex) + v * floats.GetChannelStride(kShaderChannelVertex), sizeof(p));
        EXPECT_EQ(expected[v], n) << v;
        // Exact comparison works because the moved cube corners are multiples of 0.5, such as 0.5
        // and 1.5, which halves store without rounding.
        EXPECT_EQ(positions[v] + Vector3f(1, 0, 0), p) << v;
    }
}
} // namespace
