// The tree database: validation of instances, adding trees on the ground,
// removing them in a circle, the drawable records made from prefabs with
// their material copies and sizes; and the Tree component's wind.
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Wind/WindZone.h"

#include <cmath>
#include <limits>

using namespace TerrainTest;

namespace
{
// Tests of TreeDatabase, and of the wind a Tree component passes on, run against one terrain asset
// that the fixture builds afresh for each test. The asset starts with three prototypes without a
// prefab and one user, whose received flags land in a static list that TakeNotices empties, so a
// count covers what was sent since the last take. Tests fill the instance list directly to get
// past AddTree, or call the database and then check the list, the log and the flags. The fixture
// also swaps in its own script mapper, through which the bark shader's billboard dependency is
// found by name, and puts the old one back at the end.
const char* const kBarkText =
    R"(Shader "Test/Tree Bark" { Properties { _Color ("c", Color) = (0.5,0.5,0.5,1) _Cutoff ("a", Float) = 0.25 } SubShader { Pass { } } Dependency "BillboardShader" = "Test/Tree Billboard" })";
// The name has to equal the one in the bark shader's Dependency line, or the bark's imposter
// material would not get this shader.
const char* const kBillboardText =
    R"(Shader "Test/Tree Billboard" { Properties { _Color ("c", Color) = (1,1,1,1) _HalfOverCutoff ("h", Float) = 1 } SubShader { Pass { } } })";
// With no _Cutoff and no dependency, this covers the fallbacks: an inverse cutoff of 1 and an
// imposter that keeps the material's own shader.
const char* const kPlainText = R"(Shader "Test/Plain" { SubShader { Pass { } } })";

// Holds raw pointers and destroys what they point to in TearDown, so a test that makes another
// game object has to add it to prefabs.
class TreeTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        // Kept so that TearDown can restore it; the context is shared with tests outside this
        // fixture.
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        ScriptMapper* mapper = Make<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        billboard = MakeShader(kBillboardText);
        // Registered because it is looked up by name. The bark and plain shaders are handed
        // straight to materials and need no entry.
        mapper->AddShader(*billboard);
        data = NewTerrainData(0);
        data->SetName("Forest");
        data->GetHeightmap().SetSize(Vector3f(100, 50, 100));
        // Three default entries make 0, 1 and 2 the valid prototype indices; the tests use -1, 3
        // and 5 as invalid ones.
        std::vector<TreePrototype> prototypes(3);
        data->GetTreeDatabase().SetTreePrototypes(prototypes);
        user = &NewUser("User");
        data->AddUser(user);
        // Drops whatever the setup itself sent, so that each test counts from zero.
        TakeNotices();
    }
    void TearDown() override
    {
        // The asset goes first, while the user registered with it still exists.
        DestroySingleObject(data);
        DestroyHierarchy(*user);
        for (Tovix::GameObject* go : prefabs)
            DestroyHierarchy(*go);
        // The notice list is static and outlives the fixture, so notices sent during destruction
        // are dropped here.
        TakeNotices();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        ShaderAssetTest::TearDown();
    }
    TreeDatabase& Trees() { return data->GetTreeDatabase(); }
    // Positions are fractions of the terrain, with 1 at the far edge; scales and the rest keep the
    // defaults of TreeInstance. Inside the fixture this name hides the component class, which is
    // why the wind test writes ::Tree.
    TreeInstance Tree(float x, float z, int index, float y = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, y, z);
        tree.index = index;
        return tree;
    }
    // Empties the list as it counts, so a second call in a row gives 0 and notices with other
    // flags are lost. The flags must be equal as a whole: a notice that combines the wanted bit
    // with others is not counted.
    int NoticeCount(int flags)
    {
        int count = 0;
        for (const Notice& notice : TakeNotices())
            count += notice.flags == flags;
        return count;
    }
    // A prefab with a mesh of the given bounds and one material per shader (null: an empty slot).
    Tovix::GameObject& Prefab(const AABB& bounds, std::vector<Shader*> shaders)
    {
        Tovix::GameObject& go = NewGameObject("Pine");
        prefabs.push_back(&go);
        Mesh* mesh = Make<Mesh>();
        // The mesh has bounds but no vertices, which is enough because the tree's size is measured
        // from the bounds.
        mesh->SetBounds(bounds);
        MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(ClassID(MeshFilter), 0, kMemBaseObject, kCreateObjectDefault));
        filter->Reset();
        go.AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        renderer->Reset();
        go.AddComponentInternal(renderer);
        // The slots must exist before the loop below fills them by index.
        renderer->SetMaterialCount(int(shaders.size()));
        for (size_t i = 0; i < shaders.size(); ++i)
            renderer->SetMaterial(shaders[i] != nullptr ? MakeMaterial(shaders[i]) : nullptr, int(i));
        return go;
    }

    TerrainData* data = nullptr;
    Tovix::GameObject* user = nullptr;
    Shader* billboard = nullptr;
    // Everything in this list is destroyed in TearDown, the wind object of the last test included.
    std::vector<Tovix::GameObject*> prefabs;
    Object* m_SavedMapper = nullptr;
};
} // namespace

TEST_F(TreeTest, ValidationClampsPositionsAndDropsUnknownPrototypes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written straight into the list, past the checks of AddTree. Of the six, the two with index 5
    // and the one with -1 go; indices 0, 1 and 2 stay.
    Trees().GetInstances() = {Tree(1.2f, 0.5f, 0, -0.3f), Tree(0.1f, 0.1f, 5), Tree(nan, 0.2f, 1), Tree(0.3f, 0.3f, -1),
                              Tree(0.4f, 0.4f, 5), Tree(0.6f, 0.6f, 2)};
    LogMessageCapture log;
    Trees().ValidateTrees();
    const std::vector<TreeInstance>& trees = Trees().GetInstances();
    // An assertion that ends the test, since the lines below index three elements.
    ASSERT_EQ(3u, trees.size());
    EXPECT_EQ(Vector3f(1, 0, 0.5f), trees[0].position);
    EXPECT_EQ(Vector3f(0, 0, 0.2f), trees[1].position); // NaN would break the renderer's sort keys
    EXPECT_EQ(2, trees[2].index);                        // order kept
    // Three trees are removed but two messages appear: one for each distinct index, in ascending
    // order, although 5 comes first in the list.
    EXPECT_EQ((std::vector<std::string>{"Tree removed: invalid prototype index -1",
                                        "Tree removed: invalid prototype index 5"}),
              log.MessagesOfType(kLogTypeError));
    // Validation repairs the list without telling the users.
    EXPECT_EQ(0, NoticeCount(TerrainData::kTreeInstancesChanged));
}

TEST_F(TreeTest, AddedTreesStandOnTheGround)
{
    // Half of the full height at every sample, so the ground is level at 0.5 wherever the tree
    // stands.
    const std::vector<float> ramp(33 * 33, 0.5f);
    data->GetHeightmap().SetHeights(0, 0, 33, 33, ramp.data(), false);
    // Drops the notices of the height change, leaving those of AddTree to be counted.
    TakeNotices();
    EXPECT_TRUE(Trees().AddTree(Tree(0.5f, 0.5f, 1, 0.9f)));
    // The given y of 0.9 is replaced by the ground's. The value is a fraction of the terrain
    // height, so it is 0.5 and not the 25 units that half of 50 would be.
    EXPECT_NEAR(0.5f, Trees().GetInstances().back().position.y, 1e-4f);
    EXPECT_EQ(1, NoticeCount(TerrainData::kTreeInstancesChanged));
    LogMessageCapture log;
    // Index 3 is the first one past the three prototypes. A refused tree leaves both the list and
    // the users untouched.
    EXPECT_FALSE(Trees().AddTree(Tree(0.5f, 0.5f, 3)));
    EXPECT_TRUE(log.Contains("Cannot add tree instance: invalid prototype index 3", kLogTypeError));
    EXPECT_EQ(1u, Trees().GetInstances().size());
    EXPECT_EQ(0, NoticeCount(TerrainData::kTreeInstancesChanged));
}

// A scale that is NaN, infinite, not positive or beyond kMaxTreeScale would
// make the tree's bounds and matrix NaN: refused by AddTree, repaired to 1 by
// the validation, as the position is; sane scales are kept.
TEST_F(TreeTest, UnusableScalesAreRefusedOrRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* what;
        float width, height;
        bool usable;
    };
    // The bound itself counts as usable, as the height in the second row shows. 3e38 is still a
    // finite float, so it tests the limit and not the check for infinity.
    const Row rows[] = {
        {"control", 1.0f, 1.0f, true},        {"large but sane", 50.0f, kMaxTreeScale, true},
        {"width NaN", nan, 1.0f, false},      {"height +inf", 1.0f, inf, false},
        {"width 0", 0.0f, 1.0f, false},       {"height -2", 1.0f, -2.0f, false},
        {"width 3e38", 3e38f, 1.0f, false},
    };
    for (const Row& row : rows)
    {
        TreeInstance tree = Tree(0.5f, 0.5f, 0);
        tree.widthScale = row.width;
        tree.heightScale = row.height;
        // Emptied for each row, so that the size afterwards is 1 for an accepted tree and 0 for a
        // refused one.
        Trees().GetInstances().clear();
        LogMessageCapture log;
        EXPECT_EQ(row.usable, Trees().AddTree(tree)) << row.what;
        EXPECT_EQ(row.usable ? 1u : 0u, Trees().GetInstances().size()) << row.what;
        if (!row.usable)
        {
            EXPECT_TRUE(log.Contains("Cannot add tree instance: invalid scale", kLogTypeError)) << row.what;
        }

        // The same tree again, this time past AddTree, so that the validation meets the scale that
        // was refused.
        Trees().GetInstances() = {tree};
        Trees().ValidateTrees();
        ASSERT_EQ(1u, Trees().GetInstances().size()) << row.what;
        const TreeInstance& kept = Trees().GetInstances()[0];
        // Width and height are repaired separately, and the tree itself stays: a NaN width becomes
        // 1 while its height is left as it was.
        EXPECT_EQ(IsUsableTreeScale(row.width) ? row.width : 1.0f, kept.widthScale) << row.what;
        EXPECT_EQ(IsUsableTreeScale(row.height) ? row.height : 1.0f, kept.heightScale) << row.what;
    }
    TakeNotices();
}

TEST_F(TreeTest, RemovingInACircle)
{
    // Distances from (0.5, 0.5) are 0, 0.05, 0.25 and about 0.57, which the radii below pick
    // apart.
    Trees().GetInstances() = {Tree(0.5f, 0.5f, 0), Tree(0.55f, 0.5f, 2), Tree(0.75f, 0.5f, 1), Tree(0.9f, 0.9f, 2)};
    // No tree is within reach, so nothing is removed and no notice goes out.
    EXPECT_EQ(0, Trees().RemoveTrees(Vector2f(0.1f, 0.1f), 0.05f, -1));
    EXPECT_EQ(0, NoticeCount(TerrainData::kTreeInstancesChanged));
    // The tree at the centre is inside as well, but it has prototype 0 and survives this call.
    EXPECT_EQ(1, Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.2f, 2)); // only prototype 2 inside
    EXPECT_EQ(1, NoticeCount(TerrainData::kTreeInstancesChanged));
    // An index of -1 matches any prototype. The circle's edge is included, and 0.75 - 0.5 is
    // exactly 0.25 in float, so rounding does not decide the result.
    EXPECT_EQ(2, Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.25f, -1)); // 0.75 lies on the circle
    ASSERT_EQ(1u, Trees().GetInstances().size());
    EXPECT_EQ(Vector3f(0.9f, 0, 0.9f), Trees().GetInstances()[0].position);
    LogMessageCapture log;
    Trees().RemoveTreePrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor", kLogTypeError));
}

TEST_F(TreeTest, PrototypesCopyMaterialsAndMeasureTheMesh)
{
    Shader* bark = MakeShader(kBarkText);
    Shader* plain = MakeShader(kPlainText);
    // Centre and half sizes: y runs from -1 to 5, which gives the height 6 and the top 5 checked
    // below. The aspect ratio is width over height, 5.7 / 6 = 0.95.
    Tovix::GameObject& pine = Prefab(AABB(Vector3f(1, 2, 0), Vector3f(2, 3, 2)), {bark, plain});
    std::vector<TreePrototype> prototypes(1);
    prototypes[0].prefab = &pine;
    prototypes[0].bendFactor = 0.7f;
    LogMessageCapture log;
    Trees().SetTreePrototypes(prototypes);
    EXPECT_EQ(1, NoticeCount(TerrainData::kFlushAll));
    ASSERT_EQ(1u, Trees().GetPrototypes().size());
    const TreeDatabase::Prototype& record = Trees().GetPrototypes()[0];
    EXPECT_FLOAT_EQ(5.7f, record.treeWidth); // 1.9 x 3: bounds x -1..3, z -2..2
    EXPECT_FLOAT_EQ(6.0f, record.treeHeight);
    EXPECT_FLOAT_EQ(5.0f, record.treeTop);
    EXPECT_FLOAT_EQ(0.95f, record.treeAspectRatio);
    EXPECT_FLOAT_EQ(0.7f, record.bendFactor);
    ASSERT_EQ(2u, record.materials.size());
    // Half over the cutoff: 0.5 / 0.25 = 2 for the bark. The plain shader has no cutoff and gets
    // 1.
    EXPECT_FLOAT_EQ(2.0f, record.inverseAlphaCutoff[0]);
    EXPECT_FLOAT_EQ(1.0f, record.inverseAlphaCutoff[1]);
    EXPECT_FLOAT_EQ(0.5f, record.materialColors[0].r);
    EXPECT_EQ(13, record.materials[0]->GetHideFlags());
    // The bark's imposter takes the shader its dependency names; the plain one has no dependency
    // and keeps its own.
    EXPECT_EQ(billboard, record.imposterMaterials[0]->GetShader());
    EXPECT_EQ(plain, record.imposterMaterials[1]->GetShader());
    EXPECT_EQ(1, log.CountContaining("must use the Nature/Soft Occlusion shader")); // the plain slot only

    // An empty slot: the mesh is kept, no materials, one warning of its own.
    Tovix::GameObject& broken = Prefab(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), {nullptr, bark});
    prototypes[0].prefab = &broken;
    log.Clear();
    Trees().SetTreePrototypes(prototypes);
    // Compares the whole log, so the bark material in the second slot must not add a message
    // either.
    EXPECT_EQ((std::vector<std::string>{"The tree Pine couldn't be instanced because one of the materials is missing"}),
              log.Messages());
    // One empty slot drops the whole material list, the good bark included.
    EXPECT_TRUE(Trees().GetPrototypes()[0].materials.empty());
    EXPECT_FALSE(Trees().GetPrototypes()[0].mesh.IsNull());

    // A missing prefab names the asset.
    prototypes[0].prefab = PPtr<Tovix::GameObject>();
    log.Clear();
    Trees().SetTreePrototypes(prototypes);
    EXPECT_TRUE(log.Contains("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Forest asset", kLogTypeError));
}

TEST_F(TreeTest, TreeComponentHandsTheLocalWindToItsMeshRenderer)
{
    Tovix::GameObject& windGo = NewGameObject("Wind");
    prefabs.push_back(&windGo);
    WindZone* zone = static_cast<WindZone*>(Object::Produce(ClassID(WindZone), 0, kMemBaseObject, kCreateObjectDefault));
    zone->Reset();
    windGo.AddComponentInternal(zone);
    // Without a pulse the strength stays at exactly 1, whatever the time.
    zone->SetWindPulseMagnitude(0.0f);
    zone->SetWindTurbulence(0.25f);
    zone->AddToManager(); // blows along +z with strength 1

    Tovix::GameObject& pine = Prefab(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), {MakeShader(kPlainText)});
    // The angle is in radians.
    pine.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, float(M_PI / 2), 0)));
    ::Tree* tree = static_cast<::Tree*>(Object::Produce(ClassID(Tree), 0, kMemBaseObject, kCreateObjectDefault));
    tree->Reset();
    pine.AddComponentInternal(tree);
    MeshRenderer* renderer = pine.QueryComponent<MeshRenderer>();
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
    // A property set beforehand, to show that the component replaces the block and does not add to
    // it.
    block.AddPropertyFloat(Tessaline::MakeFastPropertyName("_Script").index, 3.0f);
    renderer->ComputeCustomPropertiesHash();

    tree->OnWillRenderObject();
    // Taken off the manager's shared list before the assertions, one of which can end the test
    // early.
    zone->RemoveFromManager();
    MaterialPropertyBlock after;
    renderer->GetPropertyBlock(after);
    ASSERT_EQ(1u, after.GetProperties().size()); // the script's property is gone
    EXPECT_EQ(Tessaline::MakeFastPropertyName("_Wind").index, after.GetProperties()[0].nameIndex);
    // The values of a block lie in one float buffer, and each property records where its own
    // begin.
    const float* wind = after.GetBufferBegin() + after.GetProperties()[0].offset;
    // World +z seen from an object turned 90 degrees about y is local -x.
    EXPECT_NEAR(-1.0f, wind[0], 1e-5f);
    EXPECT_NEAR(0.0f, wind[1], 1e-5f);
    EXPECT_NEAR(0.0f, wind[2], 1e-5f);
    // The fourth component is the turbulence, which the object's rotation leaves alone.
    EXPECT_FLOAT_EQ(0.25f, wind[3]);
}
