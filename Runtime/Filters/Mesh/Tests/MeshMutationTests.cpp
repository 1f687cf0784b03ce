// Hostile mesh files: mutated and truncated stored forms (raw, quantised,
// byte-swapped, tolerant, old layouts) are read, uploaded and walked. Each is
// refused and left empty or is whole: nothing crashes or reads or writes out
// of place (the sanitizer build checks the memory side).
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"

#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Vector2.h"
#include "Tests/Support/ConsoleLineCapture.h"
#include "Tests/Support/LogMessageCapture.h"
#include "Tools/DataFolderWriter/LegacyMeshFixture.h"

namespace
{
class MeshMutation : public MeshTest
{
};

// What is kept agrees with itself: every index names a vertex, the skin has
// one record per vertex, and the mesh uploads and writes.
void UseMesh(Mesh& mesh)
{
    const uint32_t count = mesh.GetVertexCount();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        std::vector<uint32_t> indices;
        mesh.GetIndices(indices, s);
        for (uint32_t index : indices)
            ASSERT_LT(index, count);
    }
    ASSERT_TRUE(mesh.GetBoneWeights().empty() || mesh.GetBoneWeights().size() == count);
    if (mesh.GetVertexData().HasChannel(kShaderChannelVertex) && mesh.GetVertexData().m_Data != nullptr)
    {
        std::vector<Vector3f> positions(count);
        mesh.ExtractVertexArray(positions.data());
    }
    mesh.GetSharedVBO(kAllVertexChannelsMask);
    WriteStored(mesh);
}
} // namespace

TEST_F(MeshMutation, MutatedMeshFilesAreRefusedOrWhole)
{
    Mesh& raw = FilledMesh("raw");
    Mesh& packed = FilledMesh("packed");
    packed.SetMeshCompression(2);
    TypeTree tree;
    BuildTypeTree(raw, tree);
    LegacyMeshContent legacy;
    legacy.positions = LinePositions(4);
    legacy.uv = std::vector<Vector2f>(4, Vector2f(0.5f, 0.5f));
    legacy.indices = {0, 1, 2, 3};
    SubMesh strip;
    strip.indexCount = 4;
    strip.topology = kPrimitiveTriangleStrip;
    legacy.subMeshes = {strip};
    TypeTree legacyTree;
    Bytes legacyBytes;
    WriteLegacyMesh(legacy, 3, legacyTree, legacyBytes);

    enum Reader { kStreamed, kSwapped, kTolerant, kOldRelease };
    struct Seed
    {
        Bytes bytes;
        Reader reader;
        const TypeTree* tree;
    };
    const Seed seeds[] = {{WriteStored(raw), kStreamed, nullptr},
                          {WriteStored(packed), kStreamed, nullptr},
                          {WriteStored(raw), kSwapped, nullptr},
                          {WriteStored(raw), kTolerant, &tree},
                          {legacyBytes, kTolerant, &legacyTree},
                          {WriteCompatibilityMesh(legacy), kOldRelease, nullptr}};
    std::mt19937 random(20261216);
    LogMessageCapture logged;
    ConsoleLineCapture console;
    for (const Seed& seed : seeds)
        for (int iteration = 0; iteration < 300; ++iteration)
        {
            const Bytes input = iteration == 0 ? seed.bytes : MutateStoredBytes(seed.bytes, random);
            Mesh& mesh = NewMesh("target");
            switch (seed.reader)
            {
            case kStreamed: ReadStored<false>(mesh, input); break;
            case kSwapped: ReadStored<true>(mesh, input); break;
            case kTolerant: ReadSafe(mesh, *seed.tree, input); break;
            case kOldRelease: ReadStored<false>(mesh, input, kWorkaroundOlderEngineVersion); break;
            }
            UseMesh(mesh);
            DestroySingleObject(&mesh);
            meshes.pop_back();
        }
}
