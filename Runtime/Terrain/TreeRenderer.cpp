/*
 * Sorts a terrain's trees each frame into full-detail meshes and billboards and prepares both for
 * drawing. Trees sit in a binary tree of cells: Render sets the distances, and Traverse turns a
 * distant leaf into a cached batch of billboards and sorts the trees of a nearer leaf into
 * m_FarBillboards or m_MeshTreeList. Lists, cells and renderers refer to trees by index into the
 * database's instance array, so a change that shifts the array calls for ReloadTrees.
 * CollectTreeRenderers reads what the last Render listed and set up.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Terrain/MeshChannelWriter.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeImposters.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Wind/WindManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
const int kRuntimeHideFlags = 13;
const int kBillboardMeshHideFlags = 4;

int Name(const char* text)
{
    return Tessaline::MakeFastPropertyName(text).index;
}

// The full-detail renderers live in their tree renderer's linear allocator,
// released as a whole: deleting one runs its destructor only.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    // Must be set before a renderer is created, since operator new allocates from it.
    // CreateRenderers sets it for its own loop and puts it back to null.
    static ForwardLinearAllocator* s_Allocator;

    static void* operator new(size_t size) { return s_Allocator->allocate(size, 16); }
    static void operator delete(void*) {}

    // One flag drives both casting and receiving, so a tree that is still fading does neither.
    void SetFrameState(int layer, bool shadows)
    {
        m_Layer = layer;
        m_CastShadows = shadows;
        m_ReceiveShadows = shadows;
    }
};
ForwardLinearAllocator* TreeMeshIntermediateRenderer::s_Allocator = nullptr;

// Sort directions by camera sector around a cell.
const Vector3f kSortDirections[9] = {Vector3f(-1, 0, 1), Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                     Vector3f(-1, 0, 0), Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                     Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

// The sRGB curve: 0.5 becomes about 0.214. Both upper branches give 1 at c = 1, so they meet
// without a step.
float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

// Rounds to the nearest byte after clamping: 0.5 becomes 128.
uint8_t TintByte(float c)
{
    return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Two triangles per quad; quad 1 gives 4, 5, 6, 6, 5, 7. Indices have 16 bits, so a mesh can hold
// at most 16384 quads before 4 * q wraps.
void QuadIndices(std::vector<uint16_t>& indices, size_t quads)
{
    indices.resize(quads * 6);
    for (size_t q = 0; q < quads; ++q)
    {
        const uint16_t b = uint16_t(4 * q);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::memcpy(&indices[6 * q], quad, sizeof(quad));
    }
}
} // namespace

// ---- the cell tree ---------------------------------------------------------

TreeBinaryTree::~TreeBinaryTree()
{
    DestroyBatchMeshes();
}

// Empties the mesh list but leaves batchState alone. A caller that keeps the cell sets the state
// to 0 or refills the list at once, because Traverse takes a non-zero state to mean that the
// meshes exist.
void TreeBinaryTree::DestroyBatchMeshes()
{
    for (Mesh*& mesh : batchMeshes)
        DestroySingleObject(mesh);
    batchMeshes.clear();
}

namespace TreeBinaryTreeBuilder
{
// World box of one tree: x and z follow the width scale, y the height scale. A local centre at y =
// 3 with height scale 2 lands 6 above the tree's position. An index without a prototype gives a
// box of no size at the position, so the tree still has a place in a cell.
AABB TreeBounds(const TreeDatabase& database, const TreeInstance& instance, const Vector3f& terrainPosition,
                const Vector3f& terrainSize)
{
    const Vector3f p = Scale(instance.position, terrainSize) + terrainPosition;
    if (instance.index < 0 || size_t(instance.index) >= database.GetPrototypes().size())
        return AABB(p, Vector3f(0, 0, 0));
    const AABB& local = database.GetPrototypes()[size_t(instance.index)].treeBounds;
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    return AABB(p + Scale(local.GetCenter(), scale), Scale(local.GetExtent(), scale));
}

// Computes the cell's box, then halves the cell across its longer horizontal side until a leaf
// holds at most leafLimit trees or cannot be divided. The split halves the space, not the tree
// count, so the two children can differ much in size.
void Split(TreeBinaryTree& cell, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    std::vector<TreeInstance>& instances = cell.database->GetInstances();
    if (cell.instances.empty())
        return;
    // bounds covers the whole trees and serves culling; positions covers only their base points
    // and decides the split. A wide crown therefore does not pull the plane away from where the
    // trees stand.
    MinMaxAABB bounds, positions;
    for (size_t i = 0; i < cell.instances.size(); ++i)
    {
        const TreeInstance& tree = instances[size_t(cell.instances[i])];
        const AABB box = TreeBounds(*cell.database, tree, terrainPosition, terrainSize);
        const Vector3f p = Scale(tree.position, terrainSize) + terrainPosition;
        if (i == 0)
        {
            bounds = MinMaxAABB(p, p);
            positions = MinMaxAABB(p, p);
        }
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
        positions.Encapsulate(p);
    }
    cell.cellBounds = MinMaxToAABB(bounds);
    if (int(cell.instances.size()) <= leafLimit)
        return;
    const Vector3f extent = (positions.GetMax() - positions.GetMin()) * 0.5f;
    // Trees on one spot cannot be parted by a vertical plane, so the cell stays a leaf even above
    // the limit.
    if (std::fabs(extent.x) < 1e-6f && std::fabs(extent.z) < 1e-6f)
        return;
    const Vector3f centre = (positions.GetMax() + positions.GetMin()) * 0.5f;
    const Vector3f normal = extent.x > extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    cell.splitPlane.SetNormalAndPosition(normal, centre);
    std::vector<int> sides[2];
    for (int index : cell.instances)
    {
        const Vector3f p = Scale(instances[size_t(index)].position, terrainSize) + terrainPosition;
        // Child 0 is the side the normal points to, and a tree exactly on the plane goes to child
        // 1. AddLastTree and Traverse rely on the same numbering.
        sides[cell.splitPlane.GetDistanceToPoint(p) > 0.0f ? 0 : 1].push_back(index);
    }
    // Rounding can still put all trees on one side. Splitting on would then hand the same list to
    // a child again and again.
    if (sides[0].empty() || sides[1].empty())
        return;
    // Only leaves hold indices; an inner cell passes its whole list down.
    cell.instances.clear();
    for (int k = 0; k < 2; ++k)
    {
        cell.children[k] = std::make_unique<TreeBinaryTree>(cell.database);
        cell.children[k]->instances.swap(sides[k]);
        Split(*cell.children[k], terrainPosition, terrainSize, leafLimit);
    }
}

// Adds the database's last instance without rebuilding, so the tree must already be stored there.
// Boxes are widened on the way down, which keeps each cell on the path large enough to cover the
// new tree. Returns false when the leaf is full, and the caller then rebuilds everything.
bool AddLastTree(TreeBinaryTree& cell, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit)
{
    const std::vector<TreeInstance>& instances = cell.database->GetInstances();
    const int last = int(instances.size()) - 1;
    const TreeInstance& tree = instances.back();
    const AABB box = TreeBounds(*cell.database, tree, terrainPosition, terrainSize);
    cell.cellBounds.Encapsulate(box.GetMin());
    cell.cellBounds.Encapsulate(box.GetMax());
    if (!cell.IsLeaf())
    {
        const Vector3f p = Scale(tree.position, terrainSize) + terrainPosition;
        return AddLastTree(*cell.children[cell.splitPlane.GetDistanceToPoint(p) > 0.0f ? 0 : 1], terrainPosition,
                           terrainSize, leafLimit);
    }
    // The leaf's cached batch lacks the new tree. Forgetting the sector and setting the state to 0
    // makes Traverse build meshes and quad order anew.
    cell.sortedSector = -1;
    if (!cell.batchMeshes.empty())
    {
        cell.DestroyBatchMeshes();
        cell.batchState = 0;
    }
    // With no earlier tree to cover, the box is replaced rather than widened.
    if (cell.instances.empty())
    {
        cell.instances.push_back(last);
        cell.cellBounds = box;
        return true;
    }
    // A leaf may grow to twice the split limit before a rebuild is asked for, so single additions
    // stay cheap. With a limit of 50, the 101st tree is refused.
    if (int(cell.instances.size()) >= 2 * leafLimit)
        return false;
    cell.instances.push_back(last);
    return true;
}
} // namespace TreeBinaryTreeBuilder

// ---- construction and reloads ----------------------------------------------

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex)
    : m_TerrainSize(0, 0, 0), m_TerrainPosition(terrainPosition), m_TerrainLightmapIndex(lightmapIndex),
      m_BatchColorSpace(int(GetActiveColorSpace())), m_RendererAllocator(8192, kMemTerrain)
{
    bool anyMaterial = false;
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        anyMaterial = anyMaterial || !prototype.materials.empty();
    // Without a single material there is nothing to draw. m_Database is not set on this path, and
    // Render, InjectTree and ReloadTrees return at once when it is null.
    if (!anyMaterial)
        return;
    m_Database = &database;
    m_TerrainSize = database.GetOwner().GetHeightmap().GetSize();
    m_Imposter = std::make_unique<ImposterRenderTexture>(database);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/TerrainEngine/BillboardTree") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                    "Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    if (shader != nullptr)
    {
        m_BillboardMaterial = Tovix::Material::CreateMaterial(*shader, kRuntimeHideFlags);
        // The fallback shader is not certain to have this property, so it is tested before the
        // imposter texture is bound.
        if (m_BillboardMaterial->HasProperty(Tessaline::MakeFastPropertyName("_MainTex")))
            m_BillboardMaterial->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), m_Imposter->GetTexture());
    }
    BuildRoot(kLeafLimit);
    for (size_t i = 0; i < database.GetInstances().size(); ++i)
        CreateRenderers(int(i));
}

// The billboard meshes go first because m_BatchedCells holds plain pointers into the cell tree,
// which is freed further down. The material goes before the imposter object that owns its texture.
TreeRenderer::~TreeRenderer()
{
    CleanupBillboardMeshes();
    DestroySingleObject(m_BillboardMaterial);
    DeleteRenderers();
    m_TreeRoot.reset();
    m_Imposter.reset();
}

Vector3f TreeRenderer::WorldPosition(const TreeInstance& instance) const
{
    return Scale(instance.position, m_TerrainSize) + m_TerrainPosition;
}

// Puts every instance index into one root cell and lets Split divide it. Resetting the old root
// frees its cells, so m_BatchedCells has to be cleared before this is called.
void TreeRenderer::BuildRoot(int leafLimit)
{
    m_TreeRoot.reset();
    const size_t count = m_Database->GetInstances().size();
    if (count == 0 || m_Database->GetPrototypes().empty())
        return;
    m_TreeRoot = std::make_unique<TreeBinaryTree>(m_Database);
    for (size_t i = 0; i < count; ++i)
        m_TreeRoot->instances.push_back(int(i));
    TreeBinaryTreeBuilder::Split(*m_TreeRoot, m_TerrainPosition, m_TerrainSize, leafLimit);
}

// Appends one entry per call, even for a tree with nothing to draw, so that entry i belongs to
// instance i. It must therefore be called in instance order. A first tree with two submeshes gets
// {0, 2}, and a second with three gets {2, 3}, as first node and count.
void TreeRenderer::CreateRenderers(int index)
{
    m_InstanceRenderers.push_back(InstanceRenderers());
    const TreeInstance& tree = m_Database->GetInstances()[size_t(index)];
    if (tree.index < 0 || size_t(tree.index) >= m_Database->GetPrototypes().size())
        return;
    const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(tree.index)];
    Mesh* mesh = prototype.mesh.Get();
    if (mesh == nullptr)
        return;
    Matrix4x4f matrix;
    // The matrix holds the position only. Scale reaches the shader through "_Scale" and the
    // culling box through local below.
    matrix.SetTranslate(WorldPosition(tree));
    const AABB& bounds = prototype.treeBounds;
    const Vector3f e = bounds.GetExtent();
    const Vector3f c = bounds.GetCenter();
    // Raising the centre by e.y * (heightScale - 1) keeps the bottom at c.y - e.y. With c.y = e.y
    // = 3 and scale 2, centre and extent both become 6, so the box runs from 0 to 12.
    const AABB local(Vector3f(c.x, c.y + e.y * (tree.heightScale - 1.0f), c.z),
                     Vector3f(e.x * tree.widthScale, e.y * tree.heightScale, e.z * tree.widthScale));
    // A submesh without a material, or a material without a submesh, gets no renderer.
    const int count = int(std::min<size_t>(mesh->GetSubMeshCount(), prototype.materials.size()));
    m_InstanceRenderers.back() = {int(m_SceneNodes.size()), count};
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    for (int k = 0; k < count; ++k)
    {
        TreeMeshIntermediateRenderer* renderer = new TreeMeshIntermediateRenderer();
        renderer->Initialize(matrix, mesh, local, PPtr<Tovix::Material>(prototype.materials[size_t(k)]), 0, false, false, k);
        SceneNode node;
        node.renderer = renderer;
        node.layer = 0;
        m_SceneNodes.push_back(node);
        AABB world;
        renderer->GetWorldAABB(world);
        m_SceneNodeBounds.push_back(world);
    }
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
}

// The destructors must run before purge, which releases the memory of all renderers together. The
// node, bounds and entry lists are cleared with them because they index or point at the same
// renderers, and m_MeshTreeList because it names trees to be drawn with them.
void TreeRenderer::DeleteRenderers()
{
    TreeMeshIntermediateRenderer::s_Allocator = &m_RendererAllocator;
    for (SceneNode& node : m_SceneNodes)
        delete static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
    TreeMeshIntermediateRenderer::s_Allocator = nullptr;
    m_RendererAllocator.purge(true);
    m_SceneNodes.clear();
    m_SceneNodeBounds.clear();
    m_InstanceRenderers.clear();
    m_MeshTreeList.clear();
}

// Call it after the database has stored the tree: the argument is ignored and the last instance is
// taken. Appending shifts no earlier index, so the existing renderers stay valid even when the
// cells are rebuilt.
void TreeRenderer::InjectTree(const TreeInstance&)
{
    if (m_Database == nullptr)
        return;
    if (m_TreeRoot == nullptr ||
        !TreeBinaryTreeBuilder::AddLastTree(*m_TreeRoot, m_TerrainPosition, m_TerrainSize, kLeafLimit))
    {
        // BuildRoot frees the cells these pointers refer to.
        m_BatchedCells.clear();
        BuildRoot(kLeafLimit);
    }
    CreateRenderers(int(m_Database->GetInstances().size()) - 1);
}

// Removal compacts the instance array and shifts the indices behind it, so cells and renderers are
// rebuilt from scratch and the arguments are not needed.
void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
    ReloadTrees();
}

// Rebuilds cells and renderers from the current instances. The batch pointers are dropped before
// the cells they point to, and the old renderers are deleted first so that the new entries count
// from node 0.
void TreeRenderer::ReloadTrees(int leafLimit)
{
    if (m_Database == nullptr)
        return;
    m_BatchedCells.clear();
    BuildRoot(leafLimit);
    DeleteRenderers();
    for (size_t i = 0; i < m_Database->GetInstances().size(); ++i)
        CreateRenderers(int(i));
}

// After a Render the cells that own billboard meshes are those in m_BatchedCells, so the cell tree
// need not be walked. State 0 makes Traverse build a cell's meshes again when it next comes into
// view.
void TreeRenderer::CleanupBillboardMeshes()
{
    for (TreeBinaryTree* cell : m_BatchedCells)
    {
        cell->DestroyBatchMeshes();
        cell->batchState = 0;
    }
    m_BatchedCells.clear();
    for (Mesh*& mesh : m_FarBillboardMeshes)
        DestroySingleObject(mesh);
    m_FarBillboardMeshes.clear();
}

// Appends a node and its world box at the same position in both lists. The boxes were taken when
// the renderers were created, and Traverse does no frustum test on these trees. A tree still
// listed without a renderer entry is skipped.
void TreeRenderer::CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const
{
    for (int index : m_MeshTreeList)
    {
        if (size_t(index) >= m_InstanceRenderers.size())
            continue;
        const InstanceRenderers& entry = m_InstanceRenderers[size_t(index)];
        for (int k = 0; k < entry.count; ++k)
        {
            nodes.push_back(m_SceneNodes[size_t(entry.firstNode + k)]);
            bounds.push_back(m_SceneNodeBounds[size_t(entry.firstNode + k)]);
        }
    }
}

// ---- billboard meshes ------------------------------------------------------

void TreeRenderer::GenerateBillboardMeshes(std::vector<Mesh*>& meshes, const std::vector<int>& instances, bool setIndices)
{
    // Rounds up: with room for 100 trees per mesh, 250 trees need three meshes holding 100, 100
    // and 50. No trees need none, so all meshes are destroyed. Meshes already there are refilled
    // instead of being created each frame.
    const size_t needed = (instances.size() + kMaxBillboardTreesPerMesh - 1) / kMaxBillboardTreesPerMesh;
    while (meshes.size() > needed)
    {
        DestroySingleObject(meshes.back());
        meshes.pop_back();
    }
    while (meshes.size() < needed)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh->SetHideFlags(kBillboardMeshHideFlags);
        mesh->SetName("tree billboard");
        mesh->MarkDynamic();
        meshes.push_back(mesh);
    }
    for (size_t m = 0; m < needed; ++m)
    {
        const size_t first = m * kMaxBillboardTreesPerMesh;
        GenerateBillboardMesh(*meshes[m], instances.data() + first,
                              std::min<size_t>(kMaxBillboardTreesPerMesh, instances.size() - first), setIndices);
    }
}

// Writes four vertices per tree in the order of the instances array. Tints are baked for the
// active colour space, which is why Render drops the cached batches when it changes. With
// setIndices false the caller has to supply the indices, as Traverse does after sorting.
void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const int* instances, size_t count, bool setIndices)
{
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    const std::vector<Rectf>* rects = m_Imposter != nullptr ? &m_Imposter->GetRects() : nullptr;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const uint32_t vertices = uint32_t(count * 4);
    ResizeVerticesForWriting(mesh, vertices, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                                 (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1));
    const MeshChannelWriter positions(mesh, kShaderChannelVertex), colors(mesh, kShaderChannelColor),
        uv0(mesh, kShaderChannelTexCoord0), uv1(mesh, kShaderChannelTexCoord1);
    MinMaxAABB bounds;
    for (size_t i = 0; i < count; ++i)
    {
        const TreeInstance& tree = trees[size_t(instances[i])];
        const TreeDatabase::Prototype* prototype =
            tree.index >= 0 && size_t(tree.index) < m_Database->GetPrototypes().size() ? &m_Database->GetPrototypes()[size_t(tree.index)] : nullptr;
        const float width = prototype != nullptr ? prototype->treeWidth : 1.0f;
        const float height = prototype != nullptr ? prototype->treeHeight : 1.0f;
        const float top = prototype != nullptr ? prototype->treeTop : 1.0f;
        const Rectf rect = rects != nullptr && tree.index >= 0 && size_t(tree.index) < rects->size() ? (*rects)[size_t(tree.index)]
                                                                                                    : Rectf(0, 0, 0, 0);
        const Vector3f p = WorldPosition(tree);
        const float S = std::max(width, height);
        // The imposter picture is a frame whose height is the larger side, so the quad needs the
        // same margin above and below the tree. Width 6, height 4 and top 4 give S = 6 and pad =
        // 1, so at height scale 1 the quad runs from -1 to 5.
        const float pad = (S - height) * 0.5f;
        const float ws = tree.widthScale, hs = tree.heightScale;
        float c[4];
        const uint8_t* a = &tree.color.r;
        const uint8_t* b = &tree.lightmapColor.r;
        for (int k = 0; k < 4; ++k)
        {
            // Tint and lightmap are multiplied first and converted after, and alpha is left as it
            // is. Colour 255 with lightmap 128 gives 0.502, stored as 128 in gamma space or 55 in
            // linear.
            c[k] = (float(a[k]) / 255.0f) * (float(b[k]) / 255.0f);
            if (linear && k < 3)
                c[k] = GammaToLinear(c[k]);
        }
        ColorRGBA32 tint(TintByte(c[0]), TintByte(c[1]), TintByte(c[2]), TintByte(c[3]));
        // The bytes are swapped here, and the mesh is told through SetVertexColorsSwizzled below,
        // so that stored order and flag agree.
        if (swizzle)
            std::swap(tint.r, tint.b);
        const float bottom = -(height - top + pad) * hs;
        const float upper = (top + pad) * hs;
        const Vector2f corners0[4] = {Vector2f(rect.x, -ws * S / 2), Vector2f(rect.x + rect.width, -ws * S / 2),
                                      Vector2f(rect.x, ws * S / 2), Vector2f(rect.x + rect.width, ws * S / 2)};
        const Vector2f corners1[4] = {Vector2f(-ws * width / 2, bottom), Vector2f(ws * width / 2, bottom),
                                      Vector2f(-ws * width / 2, upper), Vector2f(ws * width / 2, upper)};
        for (int v = 0; v < 4; ++v)
        {
            // All four vertices share the tree's world position. The corner offsets travel in the
            // two texture coordinate channels, so the quad has no area until a shader spreads it.
            positions.Put(4 * i + size_t(v), p);
            colors.Put(4 * i + size_t(v), tint);
            uv0.Put(4 * i + size_t(v), corners0[v]);
            uv1.Put(4 * i + size_t(v), corners1[v]);
        }
        // The box is built from the tree's size, since the vertices themselves are mere points.
        // Width is used for z as well, because the quad can face any way around the vertical.
        const Vector3f centre(p.x, p.y + (top - height / 2) * hs, p.z);
        const Vector3f half(ws * width / 2, hs * height / 2, ws * width / 2);
        // The first tree starts the box, so that it does not stretch to wherever a default box
        // lies.
        if (i == 0)
            bounds = MinMaxAABB(centre - half, centre + half);
        bounds.Encapsulate(centre - half);
        bounds.Encapsulate(centre + half);
    }
    mesh.SetVertexColorsSwizzled(swizzle);
    if (setIndices)
    {
        std::vector<uint16_t> indices;
        QuadIndices(indices, count);
        mesh.SetIndicesComplex(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                               Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
    }
    mesh.SetBounds(count > 0 ? MinMaxToAABB(bounds) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
}

// ---- drawing -----------------------------------------------------------------

void TreeRenderer::EffectiveDistances(bool imposters, float B, float T, float F, float& outTree, float& outBillboard,
                                      float& outCrossFade)
{
    // The billboard distance cannot pass the tree distance, and the fade is cut to the room
    // between them. B = 50, T = 200, F = 20 stay as they are; with B = 190 the fade shrinks to 10.
    if (imposters)
    {
        outTree = T;
        outBillboard = std::min(B, T);
        outCrossFade = F < 0.0f ? 0.0f : std::min(T - outBillboard, F);
    }
    else
    {
        // With no pictures to take over, trees end at the billboard distance. Tree and mesh
        // distance are then equal, so Traverse finds no range for billboards.
        outTree = B;
        outBillboard = B;
        outCrossFade = 0.0f;
    }
}

// 1 up to the billboard distance, 0 from the end of the fade, smooth between. With distance 50 and
// fade 20, a tree at 60 gets 0.5 and one at 65 gets about 0.156. Without a fade the result is 1,
// which also avoids the division by zero.
float TreeRenderer::FadeAlpha(float billboardDistance, float crossFade, float distance)
{
    if (std::fabs(crossFade) < 1e-6f)
        return 1.0f;
    const float x = std::clamp((billboardDistance + crossFade - distance) / crossFade, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}

// Leans the tree downwind by 7 degrees per unit of bend and of horizontal wind, around the level
// axis (z, 0, -x) / L. Wind (1, 0, 0) with bend 1 gives a half angle of 3.5 degrees and roughly
// (0, 0, -0.061, 0.998), which tips the top towards +x. Calm or NaN wind gives no rotation.
Quaternionf TreeRenderer::BendRotation(const Vector4f& wind, float bend)
{
    // In double: the length of any finite wind and the angle of any finite
    // bend are finite there, and so are their sine and cosine, where float
    // made a wind above about 1.8e19 NaN.
    const double x = wind.x, z = wind.z;
    const double L = std::sqrt(x * x + z * z);
    if (!(L > 1e-5))
        return Quaternionf(0, 0, 0, 1);
    const double half = 0.5 * (7.0 * double(bend) * double(kDegreesToRadians) * L);
    const double s = std::sin(half);
    return Quaternionf(float(z / L * s), 0.0f, float(-x / L * s), float(std::cos(half)));
}

float TreeRenderer::FlutterAngle(float bend, float turbulence)
{
    // The product of two floats is exact in double, so a product within the
    // float range comes out as the float product did. One beyond it is
    // reduced by 4 pi, the period of a rotation built from half angles.
    const double angle = double(DegreesToRadians(bend)) * double(turbulence);
    if (std::fabs(angle) <= double(FLT_MAX))
        return float(angle);
    // fmod keeps the sign, so the result lies between -4 pi and 4 pi.
    return float(std::fmod(angle, 4.0 * 3.14159265358979323846));
}

// Visits the cells from far to near and sorts trees by horizontal distance; height plays no part.
// m_SqrTreeDistance and m_SqrMeshDistance must be set beforehand, and the three output lists
// cleared.
void TreeRenderer::Traverse(TreeBinaryTree& cell, const Plane* planes, const Vector3f& camera)
{
    const AABB& box = cell.cellBounds;
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    const float dx = camera.x < lo.x ? lo.x - camera.x : (camera.x > hi.x ? camera.x - hi.x : 0.0f);
    const float dz = camera.z < lo.z ? lo.z - camera.z : (camera.z > hi.z ? camera.z - hi.z : 0.0f);
    // Distance to the nearest point of the box, 0 inside it. Beyond the tree distance no tree of
    // the cell can be in range, and beyond the mesh distance none can need its mesh.
    const float d2 = dx * dx + dz * dz;
    if (d2 > m_SqrTreeDistance)
        return;
    if (!cell.IsLeaf())
    {
        // The child on the other side of the plane from the camera goes first, so the batches are
        // listed far to near.
        const int first = cell.splitPlane.GetDistanceToPoint(camera) > 0.0f ? 1 : 0;
        Traverse(*cell.children[first], planes, camera);
        Traverse(*cell.children[1 - first], planes, camera);
        return;
    }
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    if (d2 > m_SqrMeshDistance)
    {
        if (!IntersectAABBFrustumFull(box, planes))
            return;
        // Columns 0 to 2 run with x and rows 0, 3, 6 run from high z to low z, matching
        // kSortDirections. A camera past the box in both x and z gives 2 + 0 = 2, the direction
        // (1, 0, 1).
        const int ix = camera.x > hi.x ? 2 : (camera.x > lo.x ? 1 : 0);
        const int iz = camera.z > hi.z ? 0 : (camera.z > lo.z ? 3 : 6);
        cell.sector = ix + iz;
        // State 0 means no meshes, 1 drawn this frame, and -1 drawn last frame but not yet reached
        // in this one. Meshes in state -1 are still good, so only state 0 builds them. New meshes
        // have no indices yet, and sector -1 forces the sort below.
        if (cell.batchState == 0)
        {
            cell.DestroyBatchMeshes();
            GenerateBillboardMeshes(cell.batchMeshes, cell.instances, false);
            cell.sortedSector = -1;
        }
        cell.batchState = 1;
        m_BatchedCells.push_back(&cell);
        // The quad order depends only on the sector, so a camera that stays in it costs no new
        // index buffer.
        if (cell.sector == cell.sortedSector)
            return;
        cell.sortedSector = cell.sector;
        // Quad order within each mesh of the batch: far to near along the sector's direction.
        for (size_t m = 0; m < cell.batchMeshes.size(); ++m)
        {
            const size_t first = m * kMaxBillboardTreesPerMesh;
            const size_t count = std::min<size_t>(kMaxBillboardTreesPerMesh, cell.instances.size() - first);
            std::vector<std::pair<float, int>> items(count);
            // The direction points towards the camera, so the smallest product is the farthest
            // tree and comes first. Sorting stays inside one mesh because an index can only reach
            // that mesh's vertices.
            for (size_t q = 0; q < count; ++q)
                items[q] = {Dot(kSortDirections[cell.sector], trees[size_t(cell.instances[first + q])].position), int(q)};
            if (cell.sector != 4)
                std::sort(items.begin(), items.end(),
                          [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
            std::vector<uint16_t> indices(count * 6);
            for (size_t q = 0; q < count; ++q)
            {
                // Vertices stay where GenerateBillboardMesh wrote them; only the quads change
                // places. If quad 2 is farthest, the buffer starts with 8, 9, 10, 10, 9, 11.
                const uint16_t b = uint16_t(4 * items[q].second);
                const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
                std::memcpy(&indices[6 * q], quad, sizeof(quad));
            }
            cell.batchMeshes[m]->SetIndicesComplex(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                                                   Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
        }
        return;
    }
    for (int index : cell.instances)
    {
        TreeInstance& tree = m_Database->GetInstances()[size_t(index)];
        const Vector3f p = WorldPosition(tree);
        const float u = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        // Written into the database's own instance, where Render's sorting and the fade read it.
        // It holds for the camera of this pass only, and trees in batched cells do not get a new
        // value.
        tree.cameraSqrDistance = u;
        if (u >= m_SqrTreeDistance)
            continue;
        if (u >= m_SqrMeshDistance)
        {
            // This leaf had no frustum test as a whole, so each billboard is tested by itself.
            // Trees near enough for their mesh are listed without a test.
            if (IntersectAABBFrustumFull(TreeBinaryTreeBuilder::TreeBounds(*m_Database, tree, m_TerrainPosition, m_TerrainSize),
                                         planes))
                m_FarBillboards.push_back(index);
        }
        else
            m_MeshTreeList.push_back(index);
    }
}

// The vertices are in world space already, hence the identity matrix. UpdateShaderProps has to
// fill m_BillboardProperties before this runs.
void TreeRenderer::AddBillboardDrawer(Mesh* mesh, int layer, Camera& camera)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    BaseRenderer* drawn = AddMeshIntermediateRenderer(identity, mesh, PPtr<Tovix::Material>(m_BillboardMaterial), layer,
                                                      true, true, 0, &camera.GetIntermediateRenderers());
    if (IntermediateRenderer* intermediate = dynamic_cast<IntermediateRenderer*>(drawn))
        intermediate->SetPropertyBlock(m_BillboardProperties);
}

// Runs the frame in a fixed order: distances, cell traversal, removal of unused batches, lights,
// imposter pictures, billboards, full-detail trees. Without a cell tree or database it returns and
// leaves the lists of the last call as they were.
void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                          float crossFadeLength, int, int layer)
{
    if (m_TreeRoot == nullptr || m_Database == nullptr)
        return;
    // An imposter object built under the other render texture setting is replaced. The material is
    // then bound to the new texture, because the old one is destroyed with its owner.
    if (m_Imposter == nullptr || m_Imposter->IsSupported() != RenderTexture::IsEnabled())
    {
        m_Imposter = std::make_unique<ImposterRenderTexture>(*m_Database);
        if (m_BillboardMaterial != nullptr)
            m_BillboardMaterial->SetTexture(Tessaline::MakeFastPropertyName("_MainTex"), m_Imposter->GetTexture());
    }
    const bool imposters = m_Imposter->IsSupported();
    float T = 0.0f, B = 0.0f, F = 0.0f;
    EffectiveDistances(imposters, billboardDistance, treeDistance, crossFadeLength, T, B, F);
    m_CrossFadeLength = F;
    m_BillboardDistance = B;
    m_SqrTreeDistance = T * T;
    // Meshes are drawn to the end of the fade, not just to the billboard distance. With 50 and 20
    // the limit is 70, squared 4900, to match the squared distances in Traverse.
    m_SqrMeshDistance = (B + F) * (B + F);
    Transform& cameraTransform = camera.GetGameObject().GetTransform();
    const Vector3f cameraPosition = cameraTransform.GetPosition();
    const Vector3f forward = cameraTransform.TransformDirection(Vector3f(0, 0, 1));
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    if (int(GetActiveColorSpace()) != m_BatchColorSpace)
    {
        m_BatchColorSpace = int(GetActiveColorSpace());
        CleanupBillboardMeshes();
    }
    std::vector<TreeBinaryTree*> previous;
    // Batches drawn last time are marked -1, and Traverse sets those it reaches again to 1. The
    // state is tested because AddLastTree may have emptied a listed cell in the meantime.
    for (TreeBinaryTree* cell : m_BatchedCells)
        if (cell->batchState == 1)
        {
            cell->batchState = -1;
            previous.push_back(cell);
        }
    m_BatchedCells.clear();
    m_MeshTreeList.clear();
    m_FarBillboards.clear();
    Traverse(*m_TreeRoot, planes, cameraPosition);
    // A cell still at -1 was not drawn this time, so its meshes are released. Billboard memory
    // thus follows what is in view.
    for (TreeBinaryTree* cell : previous)
        if (cell->batchState == -1)
        {
            cell->DestroyBatchMeshes();
            cell->batchState = 0;
        }
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    // Far to near, so that nearer billboards blend over farther ones. Trees at the same distance
    // keep their order, which avoids flicker.
    std::stable_sort(m_FarBillboards.begin(), m_FarBillboards.end(), [&trees](int a, int b) {
        return trees[size_t(a)].cameraSqrDistance > trees[size_t(b)].cameraSqrDistance;
    });

    static const char* const kDirections[4] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                                               "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
    static const char* const kColors[4] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1", "_TerrainTreeLightColors2",
                                           "_TerrainTreeLightColors3"};
    const size_t lit = std::min<size_t>(lights.size(), 4);
    for (size_t j = 0; j < 4; ++j)
    {
        if (j < lit && lights[j] != nullptr)
        {
            // Negated, so the vector points towards the light rather than along its rays.
            const Vector3f d = -lights[j]->GetGameObject().GetTransform().TransformDirection(Vector3f(0, 0, 1));
            Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName(kDirections[j]), d.x, d.y, d.z, 0.0f);
            const ColorRGBAf& c = lights[j]->GetFinalColor();
            Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName(kColors[j]), c.r, c.g, c.b, c.a);
        }
        else if (j >= lit)
            Tessaline::g_GlobalProperties->SetVector(Tessaline::MakeFastPropertyName(kColors[j]), 0, 0, 0, 0);
    }
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    // Must come before UpdateShaderProps and SetUpFullDetailTrees, which read the camera matrix
    // and pitch values it stores.
    if (imposters)
        m_Imposter->UpdateImposters(camera);
    UpdateShaderProps(camera);
    for (TreeBinaryTree* cell : m_BatchedCells)
        for (Mesh* mesh : cell->batchMeshes)
            AddBillboardDrawer(mesh, layer, camera);
    // If no single billboards are wanted, the meshes of an earlier frame stay for reuse but are
    // not added.
    if (imposters && !m_FarBillboards.empty())
    {
        GenerateBillboardMeshes(m_FarBillboardMeshes, m_FarBillboards, true);
        for (Mesh* mesh : m_FarBillboardMeshes)
            AddBillboardDrawer(mesh, layer, camera);
    }
    // A tree whose distance is NaN fails both range tests in Traverse and ends up in the mesh
    // list. The negated comparison drops it here.
    m_MeshTreeList.erase(std::remove_if(m_MeshTreeList.begin(), m_MeshTreeList.end(),
                                        [&](int i) { return !(trees[size_t(i)].cameraSqrDistance < m_SqrMeshDistance); }),
                         m_MeshTreeList.end());
    SetUpFullDetailTrees(forward, layer);
}

// The axes come from the imposter camera, not from the viewing one: its roll is 0 and it may lag
// by a fraction of a degree, and the quads have to face the way the pictures were taken. The
// position is the viewing camera's. The two pitch values ride in the w parts of the up and
// position vectors.
void TreeRenderer::UpdateShaderProps(Camera& camera)
{
    if (m_Imposter == nullptr || !m_Imposter->IsSupported())
        return;
    m_BillboardProperties.Clear();
    const Matrix4x4f& M = m_Imposter->GetCameraMatrix();
    float first = 0.0f, second = 0.0f;
    m_Imposter->GetBillboardParams(first, second);
    const Vector3f position = camera.GetGameObject().GetTransform().GetPosition();
    m_BillboardProperties.AddPropertyVector(Name("_TreeBillboardCameraRight"), Vector4f(M.Get(0, 0), M.Get(1, 0), M.Get(2, 0), 0));
    m_BillboardProperties.AddPropertyVector(Name("_TreeBillboardCameraUp"), Vector4f(M.Get(0, 1), M.Get(1, 1), M.Get(2, 1), second));
    m_BillboardProperties.AddPropertyVector(Name("_TreeBillboardCameraFront"), Vector4f(M.Get(0, 2), M.Get(1, 2), M.Get(2, 2), 0));
    m_BillboardProperties.AddPropertyVector(Name("_TreeBillboardCameraPos"), Vector4f(position.x, position.y, position.z, first));
    m_BillboardProperties.AddPropertyVector(Name("_TreeBillboardDistances"), Vector4f(m_SqrTreeDistance, 0, 0, 0));
}

// Fills the existing renderers of the listed trees with this frame's wind, fade, tint and layer;
// it creates none. Trees without renderers or mesh are passed over. The squash factor stays 1 when
// there are no imposters to read it from.
void TreeRenderer::SetUpFullDetailTrees(const Vector3f& forward, int layer)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    float first = 0.0f, squash = 1.0f;
    if (m_Imposter != nullptr && m_Imposter->IsSupported())
        m_Imposter->GetBillboardParams(first, squash);
    const std::vector<TreeInstance>& trees = m_Database->GetInstances();
    for (int index : m_MeshTreeList)
    {
        const TreeInstance& tree = trees[size_t(index)];
        if (size_t(index) >= m_InstanceRenderers.size() || m_InstanceRenderers[size_t(index)].count == 0)
            continue;
        const InstanceRenderers& entry = m_InstanceRenderers[size_t(index)];
        const TreeDatabase::Prototype& prototype = m_Database->GetPrototypes()[size_t(tree.index)];
        Mesh* mesh = prototype.mesh.Get();
        if (mesh == nullptr)
            continue;
        const float alpha = FadeAlpha(m_BillboardDistance, m_CrossFadeLength, std::sqrt(tree.cameraSqrDistance));
        const Vector3f p = WorldPosition(tree);
        const Vector3f e = prototype.treeBounds.GetExtent();
        const Vector4f wind = WindManager::GetInstance().ComputeWindForce(
            AABB(p, Vector3f(tree.widthScale * e.x, tree.heightScale * e.y, tree.widthScale * e.z)));
        // Bending fades out with the mesh, so the tree is straight, like its picture, by the time
        // the billboard takes over.
        const float bend = prototype.bendFactor * alpha;
        const Quaternionf qBend = BendRotation(wind, bend);
        // Position feeds the noise, so trees at different places sway out of step, and time
        // scrolls it. The mapping below takes noise of -0.69 to 0 and 0.793 to 1, for at most 0.7
        // * s around x and 0.5 * s around z within that range.
        const float noiseX = PerlinNoise::Noise(0.22f * p.x - 4.7f * t, 9.005f * p.x);
        const float noiseZ = PerlinNoise::Noise(0.22f * p.z - 4.3f * t, 9.005f * p.z);
        const float s = FlutterAngle(bend, wind.w);
        const Quaternionf qFlutter = EulerToQuaternion(
            Vector3f((noiseX + 0.69f) / 1.483f * 0.7f * s, 0.0f, (noiseZ + 0.69f) / 1.483f * 0.5f * s));
        Matrix4x4f bendMatrix;
        QuaternionToMatrix(qBend * qFlutter, bendMatrix);
        const uint8_t* color = &tree.color.r;
        const uint8_t* lightmap = &tree.lightmapColor.r;
        float tint[4];
        // Integer product with lightmap + 1, so full white stays exact: 256 * 255 >> 8 = 255,
        // which gives 1. Lightmap 127 with colour 255 gives 127, or about 0.498.
        for (int k = 0; k < 4; ++k)
            tint[k] = float(((int(lightmap[k]) + 1) * int(color[k])) >> 8) / 255.0f;
        // entry.count limits the loop to nodes that exist, and the other two guard against a mesh
        // or material list that has become shorter since.
        const int count = std::min({int(mesh->GetSubMeshCount()), int(prototype.materials.size()), entry.count});
        for (int k = 0; k < count; ++k)
        {
            MaterialPropertyBlock block;
            block.AddPropertyMatrix(Name("_TerrainEngineBendTree"), bendMatrix);
            const ColorRGBAf base = size_t(k) < prototype.materialColors.size() ? prototype.materialColors[size_t(k)]
                                                                                 : ColorRGBAf(1, 1, 1, 1);
            block.AddPropertyColor(Name("_Color"),
                                   ColorRGBAf(base.r * tint[0], base.g * tint[1], base.b * tint[2], base.a * tint[3]));
            const float inverse = size_t(k) < prototype.inverseAlphaCutoff.size() ? prototype.inverseAlphaCutoff[size_t(k)] : 1.0f;
            // Undoes the stored 0.5 / cutoff: a cutoff of 0.4 was kept as 1.25 and comes back as
            // 0.4.
            block.AddPropertyFloat(Name("_Cutoff"), 0.5f / inverse);
            block.AddPropertyVector(Name("_Scale"), Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
            block.AddPropertyVector(Name("_SquashPlaneNormal"),
                                    Vector4f(forward.x, forward.y, forward.z, squash * tree.widthScale * prototype.treeWidth * 0.5f));
            // Flattens the tree as it fades: 1 at full detail, 0.52 halfway, and 0.04 at the end,
            // where it is nearly as flat as a billboard.
            block.AddPropertyFloat(Name("_SquashAmount"), (1.0f - alpha) * 0.04f + alpha);
            block.AddPropertyVector(Name("_Wind"), wind);
            SceneNode& node = m_SceneNodes[size_t(entry.firstNode + k)];
            TreeMeshIntermediateRenderer* renderer = static_cast<TreeMeshIntermediateRenderer*>(node.renderer);
            node.layer = layer;
            // FadeAlpha gives exactly 1 up to the billboard distance, so shadows end where the
            // fade begins.
            renderer->SetFrameState(layer, alpha >= 1.0f);
            renderer->SetLightmapIndexIntNoDirty(m_TerrainLightmapIndex == -1 ? -1 : 254);
            renderer->SetPropertyBlock(block);
        }
    }
}
