// Batch generation: runs of one material and texture as sub-meshes of
// "BatchedMesh", vertices carried into canvas space with their colours
// multiplied and converted, the split at 65535 vertices, placeholders, the
// texture's property block, and quad indices that stay inside what each run
// reserved.
#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <cmath>
#include <cstring>

using namespace ui_test;

namespace
{
// Quads side by side along x, `size` wide, `gap` apart, white.
std::vector<UI::UIVertex> Quads(int count, float size = 10.0f, float gap = 20.0f)
{
    std::vector<UI::UIVertex> vertices;
    for (int q = 0; q < count; ++q)
    {
        // With the defaults, quad q starts at x = q * 30, so the second quad covers 30 to 40.
        const float x = float(q) * (size + gap);
        // The corners run round the quad from (x, 0), so the index pattern 0, 1, 2, 2, 3, 0
        // expected by the tests covers it with two triangles sharing the edge from corner 0 to
        // corner 2.
        const Vector3f corners[4] = {{x, 0, 0}, {x, size, 0}, {x + size, size, 0}, {x + size, 0, 0}};
        for (const Vector3f& corner : corners)
        {
            UI::UIVertex v = UI::UIVertex();
            v.position = corner;
            v.normal = Vector3f(0, 0, -1);
            v.color = ColorRGBA32(255, 255, 255, 255);
            vertices.push_back(v);
        }
    }
    return vertices;
}

// An identity-placed instruction over the vertices, at canvas rectangle
// (x, 0, width, height).
UI::UIInstruction Element(const std::vector<UI::UIVertex>& vertices, int material, float x, float width = 10.0f, int texture = 0)
{
    UI::UIInstruction instruction = UI::MakeFreshUIInstruction();
    instruction.material = material;
    instruction.texture = texture;
    instruction.transform = Matrix4x4f::identity;
    // The instruction only borrows the array: the vector passed in must outlive the build and must
    // not grow meanwhile. That is why the tests keep their quads in named locals.
    instruction.vertices = vertices.data();
    instruction.vertexCount = int(vertices.size());
    instruction.canvasRect[0] = x;
    instruction.canvasRect[2] = width;
    instruction.canvasRect[3] = 10.0f;
    return instruction;
}

std::vector<uint32_t> Indices(Mesh& mesh, uint32_t subMesh)
{
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, subMesh);
    return indices;
}

// Kept outside the fixture because the engine asks through a plain function pointer that takes no
// arguments. A test changes the answer by assigning this before it builds.
int ActiveColorSpace = kGammaColorSpace;
int QueryColorSpace()
{
    return ActiveColorSpace;
}

// Fixture that runs CreateBatchOutput on hand-made instructions and keeps the result in `outputs`.
// It also puts back the two pieces of global state the tests alter, the graphics caps and the
// colour space query.
class BatchGenerationTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The colour test flips needsToSwizzleVertexColors in this global, so the whole struct is
        // saved here and restored in TearDown.
        m_SavedCaps = gGraphicsCaps;
        ActiveColorSpace = kGammaColorSpace;
        SetActiveColorSpaceQuery(&QueryColorSpace);
    }
    void TearDown() override
    {
        // The meshes go first, while the base fixture's set-up is still in place; UITest::TearDown
        // runs last, mirroring SetUp.
        UI::DestroyBatchOutput(outputs);
        SetActiveColorSpaceQuery(nullptr);
        gGraphicsCaps = m_SavedCaps;
        UITest::TearDown();
    }

    void Build(const std::vector<UI::UIInstruction>& instructions, float alpha = 1.0f)
    {
        // Several tests build repeatedly into the same map without clearing it, so a later build
        // has to replace what an earlier one left under the same mesh index.
        UI::CreateBatchOutput(instructions.data(), int(instructions.size()), alpha, outputs);
    }
    Mesh& MeshOf(unsigned index)
    {
        // operator[] adds an empty entry for a missing index, so tests that check outputs.size()
        // do so before they call this.
        EXPECT_NE(nullptr, outputs[index].mesh);
        return *outputs[index].mesh;
    }
    // The colour bytes of the first vertex of a one-quad build.
    ColorRGBA32 FirstColor(const UI::UIInstruction& instruction, float alpha)
    {
        Build({instruction}, alpha);
        // The bytes as stored (extraction would undo a swizzle).
        ColorRGBA32 color;
        // Copies just the first vertex's four bytes; the channel pointer addresses the start of
        // the colour data.
        std::memcpy(&color, MeshOf(0).GetVertexData().GetChannelPointer(kShaderChannelColor), sizeof(color));
        return color;
    }

    // Keyed by mesh index, from 0. Each entry holds the mesh and, per sub-mesh, the material ID,
    // the property block and the nested canvas flag.
    std::map<unsigned, UI::BatchOutput> outputs;

private:
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(BatchGenerationTest, TwoQuadsOfOneMaterialShareOneSubMesh)
{
    const std::vector<UI::UIVertex> a = Quads(1), b = Quads(1);
    UI::UIInstruction second = Element(b, 7, 40.0f);
    // The translation matches the rectangle's x of 40, so the declared rectangle and the
    // transformed vertices describe the same place.
    second.transform.SetTranslate(Vector3f(40, 0, 0));
    Build({Element(a, 7, 0.0f), second});
    ASSERT_EQ(1u, outputs.size());
    Mesh& mesh = MeshOf(0);
    EXPECT_EQ("BatchedMesh", std::string(mesh.GetName()));
    EXPECT_EQ(13, mesh.GetHideFlags());
    EXPECT_EQ(8u, mesh.GetVertexCount());
    ASSERT_EQ(1u, mesh.GetSubMeshCount());
    // The second quad repeats the first one's pattern with 4 added, since its vertices follow in
    // the same mesh.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), Indices(mesh, 0));
    EXPECT_EQ((std::vector<int32_t>{7}), std::vector<int32_t>(outputs[0].materials.begin(), outputs[0].materials.end()));
    EXPECT_EQ(nullptr, outputs[0].propertyBlocks[0]) << "no texture, no block";
    EXPECT_EQ(0, outputs[0].nestedCanvasFlags[0]);
    // Extraction writes through a bare pointer, so the vector must already hold one element per
    // vertex.
    std::vector<Vector3f> positions(8);
    mesh.ExtractVertexArray(positions.data());
    // Vertex 6 is corner 2 of the second quad: (10, 10) locally, moved by 40 to (50, 10).
    EXPECT_EQ(Vector3f(50, 10, 0), positions[6]) << "in canvas space";
    // Together the quads span x 0 to 50 and y 0 to 10, which gives a centre of (25, 5) and, as
    // half the size, an extent of (25, 5).
    EXPECT_EQ(Vector3f(25, 5, 0), mesh.GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(25, 5, 0), mesh.GetSubMesh(0).localAABB.GetExtent());
}

TEST_F(BatchGenerationTest, ColoursAreMultipliedConvertedAndOrdered)
{
    const std::vector<UI::UIVertex> quad = Quads(1);
    struct Case
    {
        const char* name;
        ColorRGBAf color;
        float inheritedAlpha;
        float canvasAlpha;
        bool linear;
        bool swizzle;
        ColorRGBA32 expected;
    };
    // A half becomes 0.5 * 255 = 127.5, rounded to 128. In linear space grey 0.5 becomes about
    // 0.214, hence 55, while alpha stays linear and gives 128. The swizzle exchanges the red and
    // blue bytes, so 255, 128, 0 is stored as 0, 128, 255.
    const Case cases[] = {
        {"plain", ColorRGBAf(1, 0.5f, 0, 1), 1, 1, false, false, ColorRGBA32(255, 128, 0, 255)},
        {"canvas alpha 0.5 is 128/255", ColorRGBAf(1, 1, 1, 1), 1, 0.5f, false, false, ColorRGBA32(255, 255, 255, 128)},
        {"inherited alpha 0.5", ColorRGBAf(1, 1, 1, 1), 0.5f, 1, false, false, ColorRGBA32(255, 255, 255, 128)},
        {"linear grey 0.5 on white", ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 1, 1, true, false, ColorRGBA32(55, 55, 55, 128)},
        {"swizzled", ColorRGBAf(1, 0.5f, 0, 1), 1, 1, false, true, ColorRGBA32(0, 128, 255, 255)},
        {"swizzled linear", ColorRGBAf(0.5f, 1, 0, 1), 1, 1, true, true, ColorRGBA32(0, 255, 55, 255)},
        {"above 1 clamps", ColorRGBAf(4, 1, 1, 2), 1, 1, false, false, ColorRGBA32(255, 255, 255, 255)},
        {"NaN takes 0", ColorRGBAf(NAN, 1, 1, 1), NAN, 1, false, false, ColorRGBA32(0, 255, 255, 0)},
        {"a NaN canvas alpha takes 0", ColorRGBAf(1, 1, 1, 1), 1, NAN, false, false, ColorRGBA32(255, 255, 255, 0)},
    };
    for (const Case& c : cases)
    {
        // Both globals are read during the build, so they have to be set before FirstColor runs.
        ActiveColorSpace = c.linear ? kLinearColorSpace : kGammaColorSpace;
        gGraphicsCaps.needsToSwizzleVertexColors = c.swizzle;
        UI::UIInstruction instruction = Element(quad, 1, 0.0f);
        instruction.color = c.color;
        instruction.inheritedAlpha = c.inheritedAlpha;
        const ColorRGBA32 got = FirstColor(instruction, c.canvasAlpha);
        // The packed value compares all four channels at once; the message splits it again so that
        // a failure shows which one differs.
        EXPECT_EQ(c.expected.GetUInt32(), got.GetUInt32())
            << c.name << ": got " << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", " << int(got.a);
    }
    // The vertex colour takes the same conversion as the element's.
    ActiveColorSpace = kLinearColorSpace;
    // Set explicitly so that this last check does not depend on which case ends the table.
    gGraphicsCaps.needsToSwizzleVertexColors = false;
    std::vector<UI::UIVertex> grey = Quads(1);
    for (UI::UIVertex& v : grey)
        v.color = ColorRGBA32(128, 128, 128, 128);
    // The element is white here, so the vertex colour alone decides: 128/255 is about 0.502, which
    // linearises to about 0.216 and is stored as 55.
    const ColorRGBA32 got = FirstColor(Element(grey, 1, 0.0f), 1.0f);
    EXPECT_EQ(ColorRGBA32(55, 55, 55, 128).GetUInt32(), got.GetUInt32()) << "vertex colour linearised, alpha not";
}

TEST_F(BatchGenerationTest, NormalsAndTangentsLoseOnlyTheXScale)
{
    std::vector<UI::UIVertex> quad = Quads(1);
    for (UI::UIVertex& v : quad)
    {
        v.normal = Vector3f(0, 1, 0);
        v.tangent = Vector4f(1, 0, 0, -1);
        v.uv0 = Vector2f(0.25f, 0.75f);
        v.uv1 = Vector2f(2, 3);
    }
    struct Case
    {
        Vector3f scale;
        Vector3f normal;
        Vector4f tangent;
    };
    // The transformed vector is divided by the x scale and not normalised. A uniform scale of 2
    // takes the normal (0, 1, 0) to (0, 2, 0) and back to (0, 1, 0). With scale (2, 1, 1) it stays
    // (0, 1, 0) and is halved to (0, 0.5, 0). The tangent lies along x, so it returns to length 1
    // both times, and its w is left alone.
    const Case cases[] = {{Vector3f(2, 2, 2), Vector3f(0, 1, 0), Vector4f(1, 0, 0, -1)},
                          {Vector3f(2, 1, 1), Vector3f(0, 0.5f, 0), Vector4f(1, 0, 0, -1)}};
    for (const Case& c : cases)
    {
        UI::UIInstruction instruction = Element(quad, 1, 0.0f);
        instruction.transform.SetScale(c.scale);
        Build({instruction});
        std::vector<Vector3f> normals(4);
        std::vector<Vector4f> tangents(4);
        std::vector<Vector2f> uv0(4), uv1(4);
        MeshOf(0).ExtractNormalArray(normals.data());
        MeshOf(0).ExtractTangentArray(tangents.data());
        MeshOf(0).ExtractUvArray(0, uv0.data());
        MeshOf(0).ExtractUvArray(1, uv1.data());
        EXPECT_EQ(c.normal, normals[2]) << "scale x " << c.scale.x;
        EXPECT_EQ(c.tangent, tangents[2]) << "scale x " << c.scale.x;
        // Texture coordinates pass through whatever the transform is.
        EXPECT_EQ(Vector2f(0.25f, 0.75f), uv0[2]);
        EXPECT_EQ(Vector2f(2, 3), uv1[2]);
    }
}

TEST_F(BatchGenerationTest, MeshesSplitBeforeTheyReach65536Vertices)
{
    // Four runs of 20000 vertices, disjoint, one material each.
    const std::vector<UI::UIVertex> run = Quads(5000, 1.0f, 0.0f);
    std::vector<UI::UIInstruction> instructions;
    for (int i = 0; i < 4; ++i)
        instructions.push_back(Element(run, i + 1, float(i) * 1000.0f, 100.0f));
    Build(instructions);
    // Three runs make 60000 vertices; the fourth would bring 80000, past 65535, so it opens mesh 1
    // as a whole.
    ASSERT_EQ(2u, outputs.size());
    EXPECT_EQ(60000u, MeshOf(0).GetVertexCount());
    EXPECT_EQ(3u, MeshOf(0).GetSubMeshCount());
    EXPECT_EQ(20000u, MeshOf(1).GetVertexCount());
    EXPECT_EQ(4, outputs[1].materials[0]);
    const std::vector<uint32_t> indices = Indices(MeshOf(1), 0);
    // 5000 quads at 6 indices each.
    ASSERT_EQ(30000u, indices.size());
    // The last quad is indexed 19996, 19997, 19998, 19998, 19999, 19996, so the last but one entry
    // is the highest. Numbering carried on from mesh 0 would give 79999.
    EXPECT_EQ(19999u, indices[indices.size() - 2]) << "each mesh numbers its own vertices";
}

TEST_F(BatchGenerationTest, ARunOfMoreThan65535VerticesLeavesItsMeshEmpty)
{
    // 17500 quads make 70000 vertices, too many for any single mesh.
    const std::vector<UI::UIVertex> huge = Quads(17500, 1.0f, 0.0f);
    // Must exist before the build, because the message is logged during it.
    ConsoleLineCapture console;
    Build({Element(huge, 3, 0.0f, 100.0f)});
    // The run does not fit in mesh 0, so mesh 1 is opened for it as in an ordinary split, and it
    // does not fit there either.
    ASSERT_EQ(2u, outputs.size());
    EXPECT_EQ(0u, MeshOf(0).GetVertexCount()) << "mesh 0 receives no runs";
    EXPECT_EQ(0, outputs[0].GetSubBatchCount());
    EXPECT_EQ(0u, MeshOf(1).GetVertexCount());
    EXPECT_EQ(0u, MeshOf(1).GetTotalndexCount());
    EXPECT_EQ(1, console.CountContaining("Canvas element contains more than 65535 vertices. This is not supported"));
    ASSERT_EQ(1, outputs[1].GetSubBatchCount()) << "the arrays still describe the run";
    EXPECT_EQ(3, outputs[1].materials[0]);
    EXPECT_EQ(nullptr, outputs[1].propertyBlocks[0]);
    EXPECT_EQ(0, outputs[1].nestedCanvasFlags[0]);
}

TEST_F(BatchGenerationTest, APlaceholderKeepsItsNeighboursApart)
{
    const std::vector<UI::UIVertex> a = Quads(1), b = Quads(1);
    UI::UIInstruction placeholder = UI::MakeFreshUIInstruction();
    placeholder.isNestedCanvas = true;
    // The rectangle covers both elements, which lie at x 0 to 10. Without the placeholder the two
    // quads of material 1 would merge into one sub-mesh.
    placeholder.canvasRect[2] = placeholder.canvasRect[3] = 100.0f;
    Build({Element(a, 1, 0.0f), placeholder, Element(b, 1, 0.0f)});
    ASSERT_EQ(3, outputs[0].GetSubBatchCount());
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 0}),
              std::vector<uint8_t>(outputs[0].nestedCanvasFlags.begin(), outputs[0].nestedCanvasFlags.end()));
    // A placeholder still takes a slot in the parallel arrays, with material ID 0, so sub-mesh
    // numbers and array indices stay in step.
    EXPECT_EQ(0, outputs[0].materials[1]);
    EXPECT_TRUE(Indices(MeshOf(0), 1).empty());
    EXPECT_EQ((std::vector<uint32_t>{4, 5, 6, 6, 7, 4}), Indices(MeshOf(0), 2)) << "the placeholder moves no vertex";
    EXPECT_EQ(Vector3f(0, 0, 0), MeshOf(0).GetSubMesh(1).localAABB.GetExtent());
}

TEST_F(BatchGenerationTest, IndicesCoverWholeQuadsOfEachRunOnly)
{
    // A run of 6 + 4 vertices reserves 12 indices (two quads), a run of 3
    // none; the run after them numbers from its own first vertex.
    const std::vector<UI::UIVertex> two = Quads(2), one = Quads(1);
    // Named copies, since the instructions point into them until the build is done.
    const std::vector<UI::UIVertex> six(two.begin(), two.begin() + 6), three(one.begin(), one.begin() + 3), four = one, last = one;
    Build({Element(six, 1, 0.0f), Element(four, 1, 0.0f), Element(three, 2, 200.0f), Element(last, 3, 400.0f)});
    Mesh& mesh = MeshOf(0);
    ASSERT_EQ(3u, mesh.GetSubMeshCount());
    EXPECT_EQ(17u, mesh.GetVertexCount());
    // Elements are joined before quads are counted: 6 + 4 = 10 vertices hold two whole quads. The
    // second, 4 to 7, takes two vertices from each element, and vertices 8 and 9 are left without
    // indices.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}), Indices(mesh, 0));
    EXPECT_TRUE(Indices(mesh, 1).empty());
    // The earlier runs leave 10 + 3 = 13 vertices in the mesh even where no index uses them, so
    // this run starts at 13.
    EXPECT_EQ((std::vector<uint32_t>{13, 14, 15, 15, 16, 13}), Indices(mesh, 2));
    // 12 for the first run, none for the second and 6 for the third.
    EXPECT_EQ(18u, mesh.GetTotalndexCount());
}

TEST_F(BatchGenerationTest, ATextureGivesItsRunAMainTexBlock)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    const std::vector<UI::UIVertex> quad = Quads(1);
    // A live object with a real instance ID, so the lookup finds something, but of the wrong type.
    Tovix::GameObject& notTexture = MakePlain("not a texture");
    Build({Element(quad, 1, 0.0f, 10.0f, texture->GetInstanceID()), Element(quad, 2, 100.0f, 10.0f, notTexture.GetInstanceID())});
    ASSERT_EQ(2, outputs[0].GetSubBatchCount());
    const MaterialPropertyBlock* block = outputs[0].propertyBlocks[0];
    // Fatal on failure, because the next lines read through the pointer.
    ASSERT_NE(nullptr, block);
    ASSERT_EQ(1u, block->GetProperties().size());
    EXPECT_EQ(Tessaline::MakeFastPropertyName("_MainTex").index, block->GetProperties()[0].nameIndex);
    EXPECT_EQ(nullptr, outputs[0].propertyBlocks[1]) << "an ID that is no texture gives no block";
    // Destroyed by hand to check what it leaves behind; TearDown calls it again on the emptied
    // map, so a second call has to do no harm.
    UI::DestroyBatchOutput(outputs);
    EXPECT_EQ(nullptr, outputs[0].mesh);
    EXPECT_EQ(0, outputs[0].GetSubBatchCount());
    DestroySingleObject(texture);
}

TEST_F(BatchGenerationTest, AnInactiveRenderersStaleInstructionReadsALiveArray)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    Tovix::GameObject& element = MakeRect("element", &Rect(canvas.GetGameObject()));
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(element);
    Tovix::GameObject& other = MakeRect("other", &Rect(canvas.GetGameObject()));
    UI::CanvasRenderer& otherRenderer = Add<UI::CanvasRenderer>(other);
    // Batching reads only the material's ID.
    Tovix::Material* material =
        static_cast<Tovix::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<UI::UIVertex> quad = Quads(1);
    // Both renderers start with four vertices, so the first batch gives each slot an array to
    // point at.
    renderer.SetVertices(quad.data(), 4);
    renderer.SetMaterial(material, nullptr);
    otherRenderer.SetVertices(quad.data(), 4);
    otherRenderer.SetMaterial(material, nullptr);
    ASSERT_TRUE(canvas.UpdateBatch());

    // Deactivated, the renderer's sync is skipped: its slot keeps pointing
    // at the array that the next SetVertices replaces.
    element.Deactivate(kNormalDeactivate);
    // Twice as many vertices as before, so the final count tells the old array from the new one.
    const std::vector<UI::UIVertex> eight = Quads(2);
    renderer.SetVertices(eight.data(), 8);
    // Only the renderer that is still active changes here; the deactivated one gets no new sync
    // from it.
    otherRenderer.SetColor(ColorRGBAf(1, 1, 1, 1));
    ASSERT_TRUE(canvas.UpdateBatch());
    // Four from the stale slot and four from the other renderer. Reading the replacement array at
    // its new size would give 12, and dropping the slot would give 4. The replaced array therefore
    // has to stay alive as long as a slot points at it.
    EXPECT_EQ(8u, canvas.GetBatchOutputs()[0].mesh->GetVertexCount()) << "the stale slot still draws its four vertices";
}
