/*
 * Checks the serialized form of SkinnedMeshRenderer: the order and flags of its type tree fields,
 * and what a renderer holds after reading bytes written by another. The reading tests share one
 * path: a source from NewSkinned is configured and written to bytes, then a renderer from NewBare
 * reads them, and AwakeFromLoad runs before its mesh, weights or poses are checked. Since the bare
 * renderer is given no mesh or bones, those it ends up with come from the read.
 */
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Tests/Support/LogMessageCapture.h"

#include <string>
#include <vector>

namespace
{
// Searches direct children only; null for an absent name lets the caller report which field is
// missing.
const TypeTree* Child(const TypeTree& tree, const char* name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Takes the same creation steps as AddSkinnedRenderer up to attaching, but skips Setup and
// AwakeFromLoad. A caller that needs the loaded state wakes the renderer itself, after reading.
SkinnedMeshRenderer& NewBare(std::vector<Tovix::GameObject*>& owned)
{
    Tovix::GameObject& go = NewGameObject("read");
    owned.push_back(&go);
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(Object::Produce(ClassID(SkinnedMeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    go.AddComponentInternal(renderer);
    return *renderer;
}
} // namespace

TEST_F(SkinnedMeshTest, StoredFieldsFollowTheRendererFieldsInOrder)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    TypeTree tree;
    BuildTypeTree(r, tree);
    EXPECT_EQ(2, tree.m_Version);
    struct Field
    {
        const char* name;
        int metaFlags;
    } fields[] = {{"m_Quality", 0x800},         {"m_UpdateWhenOffscreen", 0x4800}, {"m_Mesh", 0},
                  {"m_Bones", 0x4001},          {"m_BlendShapeWeights", 0},       {"m_RootBone", 0},
                  {"m_AABB", 0},                {"m_DirtyAABB", 0x4001}};
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    const auto first = std::find(names.begin(), names.end(), "m_Quality");
    ASSERT_NE(names.end(), first);
    // Counting from m_Quality to the end makes an extra field anywhere in that tail fail here, and
    // keeps first + i in range in the loop below.
    ASSERT_EQ(size_t(std::end(fields) - std::begin(fields)), size_t(names.end() - first)) << "the last stored fields";
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        const TypeTree* node = Child(tree, fields[i].name);
        ASSERT_NE(nullptr, node) << fields[i].name;
        EXPECT_EQ(fields[i].name, *(first + long(i)));
        // Only the bits in 0x4801 are compared, so a field listed with 0 may carry other flags and
        // still pass.
        EXPECT_EQ(fields[i].metaFlags, int(node->m_MetaFlag) & 0x4801) << fields[i].name;
    }
}

TEST_F(SkinnedMeshTest, StoredFormRoundTripsAndReadsTheOlderMeshFieldName)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& source = NewSkinned(mesh);
    source.SetQuality(2);
    source.SetUpdateWhenOffscreen(true);
    source.SetBlendShapeWeight(0, 25.0f);
    source.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    const Bytes stored = WriteStored(source);

    SkinnedMeshRenderer& streamed = NewBare(gameObjects);
    ReadStored<false>(streamed, stored);
    EXPECT_EQ(stored, WriteStored(streamed));

    // An older file names the mesh field "m_LodMesh".
    TypeTree tree;
    // Only the name in the tree is changed and the bytes stay as written, so the read has to map
    // the old name to the mesh field.
    BuildTypeTree(source, tree);
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_Mesh")
            child.m_Name = "m_LodMesh";
    SkinnedMeshRenderer& renamed = NewBare(gameObjects);
    LogMessageCapture logged;
    ReadSafe(renamed, tree, stored);
    renamed.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(&mesh, renamed.GetMesh());
    EXPECT_EQ(2, renamed.GetQuality());
    EXPECT_EQ(25.0f, renamed.GetBlendShapeWeight(0));
    EXPECT_EQ(2u, renamed.GetBones().size());
    EXPECT_FALSE(renamed.IsStoredAABBDirty());
}

TEST_F(SkinnedMeshTest, SurplusStoredWeightsAndBonesAreIgnored)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& source = NewSkinned(mesh);
    // The bar has two bind poses, so the renderer's own transform becomes a surplus third bone.
    std::vector<PPtr<Transform>> bones = source.GetBones();
    bones.push_back(PPtr<Transform>(source.GetGameObject().QueryComponent<Transform>()));
    source.SetBones(bones);
    source.SetBlendShapeWeight(0, 60.0f);
    Bytes stored = WriteStored(source);

    SkinnedMeshRenderer& read = NewBare(gameObjects);
    ReadStored<false>(read, stored);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1u, read.GetBlendShapeWeights().size()) << "one weight per channel of the mesh";
    Matrix4x4f poses[2];
    EXPECT_TRUE(read.CalculateAnimatedPoses(poses, 2)) << "the third bone is beyond the bind poses";
    read.BecameVisible();
    EXPECT_TRUE(read.SkinMeshImmediate(mesh.GetAvailableChannels()));
}
