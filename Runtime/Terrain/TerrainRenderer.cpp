/*
 * Draws a terrain from a quadtree of patches, with level 0 the finest and the root at
 * m_LevelCount. Step 1 marks nodes hidden, drawn or split by camera distance and height error.
 * Step 2 splits nodes until drawn neighbours differ by at most one level. Step 3 compares the
 * marks with those of the last draw, drops stale meshes and queues drawers, while RenderNode fills
 * a node's buffer when it is drawn. The steps must run in that order, with the neighbours linked
 * between the first two.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cmath>
#include <cstdio>

namespace
{
// Squared distance from the point to the box, 0 inside it. For a box from 0 to 10 on each axis and
// the point (13, 5, 14), the axes give 3, 0 and 4, so the result is 25.
float SqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = box.GetCenter()[axis] - box.GetExtent()[axis];
        const float high = box.GetCenter()[axis] + box.GetExtent()[axis];
        float d = 0.0f;
        if (point[axis] < low)
            d = low - point[axis];
        else if (point[axis] > high)
            d = point[axis] - high;
        sum += d * d;
    }
    return sum;
}

AABB Moved(AABB box, const Vector3f& offset)
{
    box.GetCenter() += offset;
    return box;
}
} // namespace

TerrainRenderer::TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_CameraPosition(0, 0, 0), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    // The level count must be known before RebuildNodes sizes the tree. If the data does not
    // resolve, the tree stays empty and the three steps return at once.
    if (TerrainData* data = ResolveTerrainData())
        m_LevelCount = data->GetHeightmap().GetLevels();
    m_SplatMaterials = new SplatMaterials(terrainData);
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    delete m_SplatMaterials;
    for (QuadTreeNode& node : m_Quadtree)
        if (node.vbo != nullptr)
        {
            ReclaimVBO(node.vbo);
            node.vbo = nullptr;
        }
    for (VBO* vbo : m_FreeVBOPool)
        GetGfxDevice().DeleteVBO(vbo);
}

TerrainData* TerrainRenderer::ResolveTerrainData() const
{
    return m_TerrainData.Get();
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right,
                                   TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

const TerrainNeighborLinks* TerrainRenderer::GetNeighbor(Side side) const
{
    switch (side)
    {
    case kLeft: return m_LeftNeighbor;
    case kTop: return m_TopNeighbor;
    case kRight: return m_RightNeighbor;
    case kBottom: return m_BottomNeighbor;
    }
    return nullptr;
}

const Heightmap* TerrainRenderer::GetLinkedHeightmap() const
{
    const TerrainData* data = ResolveTerrainData();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// ---- the node tree ---------------------------------------------------------

int TerrainRenderer::GetIndex(int x, int y, int level) const
{
    // Levels lie one after another, finest first. With m_LevelCount 2 there are 16, 4 and 1 nodes
    // at offsets 0, 16 and 20, so (1, 0) on level 1 has index 17 and the root comes last at 20.
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (m_LevelCount - k));
    return x + y * (1 << (m_LevelCount - level)) + offset;
}

void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    // The root has the highest index, so one more is the node count: 21 for m_LevelCount 2. This
    // relies on the heightmap numbering its patches as GetIndex does.
    const size_t count = size_t(heightmap.GetPatchIndex(0, 0, m_LevelCount)) + 1;
    m_Quadtree.resize(count);
    for (int level = 0; level <= m_LevelCount; ++level)
    {
        const int n = GetPatchCountX(level);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Quadtree[size_t(GetIndex(x, y, level))];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                node.bounds = Moved(heightmap.GetBounds(x, y, level), m_Position);
            }
    }
}

// Coordinates one step past an edge are looked up in the linked neighbour: with 4 nodes a side, x
// = -1 becomes x = 3 in the left terrain. Anything further out, or past a side without a link,
// gives null.
QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    TerrainRenderer* renderer = this;
    // Each hop moves one step out of range back in; four hops cover a corner twice over.
    for (int hops = 0; hops < 8 && renderer != nullptr; ++hops)
    {
        if (level < 0 || level > renderer->m_LevelCount || renderer->m_Quadtree.empty())
            return nullptr;
        const int n = 1 << (renderer->m_LevelCount - level);
        if (x >= 0 && x < n && y >= 0 && y < n)
            return &renderer->m_Quadtree[size_t(renderer->GetIndex(x, y, level))];
        if (x == -1 && renderer->m_LeftNeighbor != nullptr)
        {
            renderer = renderer->m_LeftNeighbor;
            x = n - 1;
        }
        else if (x == n && renderer->m_RightNeighbor != nullptr)
        {
            renderer = renderer->m_RightNeighbor;
            x = 0;
        }
        else if (y == n && renderer->m_TopNeighbor != nullptr)
        {
            renderer = renderer->m_TopNeighbor;
            y = 0;
        }
        else if (y == -1 && renderer->m_BottomNeighbor != nullptr)
        {
            renderer = renderer->m_BottomNeighbor;
            y = n - 1;
        }
        else
            return nullptr;
    }
    return nullptr;
}

// Also reports whose tree holds the node, which step 2 needs to split it there. It expects at most
// one coordinate out of range, as FindNeighborAndRenderer passes. When the result is null, so is
// owner.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& owner)
{
    owner = nullptr;
    if (level < 0 || level > m_LevelCount || m_Quadtree.empty())
        return nullptr;
    const int n = 1 << (m_LevelCount - level);
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
        owner = this;
        return &m_Quadtree[size_t(GetIndex(x, y, level))];
    }
    TerrainRenderer* next = nullptr;
    if (x == -1 && m_LeftNeighbor != nullptr)
        next = m_LeftNeighbor, x = n - 1;
    else if (x == n && m_RightNeighbor != nullptr)
        next = m_RightNeighbor, x = 0;
    else if (y == n && m_TopNeighbor != nullptr)
        next = m_TopNeighbor, y = 0;
    else if (y == -1 && m_BottomNeighbor != nullptr)
        next = m_BottomNeighbor, y = n - 1;
    if (next == nullptr)
        return nullptr;
    QuadTreeNode* node = next->GetNode(x, y, level);
    if (node != nullptr)
        owner = next;
    return node;
}

QuadTreeNode* TerrainRenderer::FindNeighbor(const QuadTreeNode& node, int direction)
{
    TerrainRenderer* owner = nullptr;
    return FindNeighborAndRenderer(node, direction, owner);
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner)
{
    // The order is left, right, top, bottom, which differs from Side. The edge mask follows this
    // one, with bits 1, 2, 4 and 8.
    static const int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    if (direction < 0 || direction > 3)
    {
        owner = nullptr;
        return nullptr;
    }
    return GetNodeAndRenderer(node.x + kOffsets[direction][0], node.y + kOffsets[direction][1], node.level, owner);
}

QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int child)
{
    if (node.level == 0)
        return nullptr;
    // Bit 0 of child picks the x half and bit 1 the y half: child 3 of (1, 0) on level 1 is (3, 1)
    // on level 0.
    return GetNode(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1);
}

QuadTreeNode* TerrainRenderer::FindParent(const QuadTreeNode& node)
{
    // Halving undoes FindChild: (3, 1) leads back to (1, 0). For the root the level passes
    // m_LevelCount and GetNode returns null.
    return GetNode(node.x / 2, node.y / 2, node.level + 1);
}

// Sets a bit for each side without a coarser neighbour. A hidden neighbour on the same level means
// that a larger node covers its area; if only the right one is hidden, the mask is 1 + 4 + 8 = 13.
// A finer neighbour leaves the bit set here and clears the matching bit in its own mask. The marks
// are final only after step 2.
int TerrainRenderer::CalculateEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        const QuadTreeNode* neighbor = FindNeighbor(node, direction);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
            mask |= 1 << direction;
    }
    return mask;
}

// ---- buffers ---------------------------------------------------------------

VBO* TerrainRenderer::CreateVBO()
{
    // A pooled buffer may still hold another patch, so the node that takes it needs both update
    // flags set; BuildRenderer and UnloadVBOFromGfxDevice do that.
    if (!m_FreeVBOPool.empty())
    {
        VBO* vbo = m_FreeVBOPool.back();
        m_FreeVBOPool.pop_back();
        return vbo;
    }
    return GetGfxDevice().CreateVBO();
}

void TerrainRenderer::RemoveMesh(QuadTreeNode& node)
{
    if (node.vbo == nullptr)
        return;
    ReclaimVBO(node.vbo);
    node.vbo = nullptr;
    node.updateMesh = false;
    node.updateIndices = false;
}

void TerrainRenderer::ReloadPrecomputedError()
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Quadtree)
        node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
}

void TerrainRenderer::ReloadBounds()
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Quadtree)
        node.bounds = Moved(data->GetHeightmap().GetBounds(node.x, node.y, node.level), m_Position);
}

void TerrainRenderer::ResetNodes()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        // Both marks count: oldVisibility covers nodes drawn in the last step 3, visibility those
        // chosen since. With both hidden, the next step 3 treats a drawn node as new and builds it
        // again.
        if (node.visibility == QuadTreeNode::kDrawn || node.oldVisibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.visibility = QuadTreeNode::kHidden;
        node.oldVisibility = QuadTreeNode::kHidden;
    }
}

void TerrainRenderer::ReloadAll()
{
    // Must come before the tree changes size, since RebuildNodes could cut off nodes that still
    // hold a buffer.
    ResetNodes();
    m_SplatMaterials->Cleanup();
    if (TerrainData* data = ResolveTerrainData())
        m_LevelCount = data->GetHeightmap().GetLevels();
    delete m_SplatMaterials;
    m_SplatMaterials = new SplatMaterials(m_TerrainData);
    // These pointers came from the SplatMaterials just deleted; the next step 3 fetches them
    // again.
    m_SplatMaterialArray = nullptr;
    m_SplatMaterialCount = 0;
    m_BaseMaterial = nullptr;
    RebuildNodes();
}

void TerrainRenderer::Cleanup()
{
    ResetNodes();
    m_SplatMaterials->Cleanup();
}

void TerrainRenderer::CleanupMeshes()
{
    ResetNodes();
}

// The buffers go but the visibility marks stay, so the next step 3 sees unchanged nodes and does
// not rebuild them. The two flags set here are what makes RenderNode fill the new buffers.
void TerrainRenderer::UnloadVBOFromGfxDevice()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (node.vbo != nullptr)
        {
            ReclaimVBO(node.vbo);
            node.vbo = nullptr;
        }
        node.updateMesh = true;
        node.updateIndices = true;
    }
    for (VBO* vbo : m_FreeVBOPool)
        GetGfxDevice().DeleteVBO(vbo);
    // The pool must not keep the deleted pointers, or CreateVBO would hand them out.
    m_FreeVBOPool.clear();
}

// ---- step 1: level of detail -----------------------------------------------

void TerrainRenderer::RenderStep1(Camera& camera, int maxLod, float pixelError, float basemapDistance)
{
    if (m_Quadtree.empty())
        return;
    // The finest level allowed, held within the tree. With a value above the root's level, the
    // equality test in RecursiveCalculateLod would never match and the limit would be lost.
    m_MaxLodLevel = maxLod < 0 ? 0 : std::min(maxLod, m_LevelCount);
    const float near = camera.GetNear();
    const float t = std::fabs(std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.14159265358979f) * near);
    const float h = camera.GetCameraRect(true).height;
    // Height error times this factor is the distance from which the error covers no more than
    // pixelError pixels. With a 90 degree field of view, h = 1000 and pixelError = 5 the factor is
    // 1 / (10 / 1000) = 100, so an error of 2 is accepted beyond 200 units.
    m_LodFactor = (near / t) / ((pixelError + pixelError) / h);
    m_CameraPosition = camera.GetPosition();
    // The largest float overflows to infinity when squared, which keeps finite distances on the
    // splat side.
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    RecursiveCalculateLod(GetRoot());
}

// Draws a node whose error is small enough at its distance and splits it otherwise. An infinite
// height error never passes the distance test, so such nodes split down to the level limit.
void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float d2 = SqrDistance(m_CameraPosition, node.bounds);
    const float allowed = m_LodFactor * node.maxHeightError;
    if (d2 > allowed * allowed || node.level == m_MaxLodLevel || node.level == 0)
    {
        node.visibility = QuadTreeNode::kDrawn;
        node.useSplatmap = d2 < m_SqrBasemapDistance;
        MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
        return;
    }
    node.visibility = QuadTreeNode::kSplit;
    for (int child = 0; child < 4; ++child)
        if (QuadTreeNode* c = FindChild(node, child))
            RecursiveCalculateLod(*c);
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility)
{
    if (node.level == 0)
        return;
    for (int child = 0; child < 4; ++child)
    {
        QuadTreeNode* c = FindChild(node, child);
        // A child that already has the mark is taken to have it all the way down, so the walk
        // stops there. That holds only while nothing below a hidden node is left visible.
        if (c == nullptr || c->visibility == visibility)
            continue;
        c->visibility = visibility;
        MarkChildVisibilityRecurse(*c, visibility);
    }
}

// ---- step 2: at most one level between drawn neighbours ---------------------

void TerrainRenderer::RenderStep2()
{
    if (!m_Quadtree.empty())
        EnforceLodTransitions(GetRoot());
}

// Checks the four sides of each drawn node. A hidden neighbour with a visible parent is one level
// coarser, which is allowed. If the parent is hidden too, the drawn node there is at least two
// levels up and gets split: level 0 beside a drawn level 2 turns the latter into four level 1
// nodes.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kHidden)
        return;
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                EnforceLodTransitions(*c);
        return;
    }
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, owner);
        if (neighbor == nullptr || owner == nullptr || neighbor->visibility != QuadTreeNode::kHidden ||
            neighbor->level == owner->m_LevelCount)
            continue;
        QuadTreeNode* parent = owner->GetNode(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            owner->ForceSplitParent(*parent);
    }
}

void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    // A missing parent (the root's, or one of a tree that never ran step 1)
    // ends the climb.
    QuadTreeNode* parent = node.level < m_LevelCount ? FindParent(node) : nullptr;
    if (parent == nullptr)
        return;
    // Splitting goes from the top down: the parent must itself be drawn before its children can
    // replace it.
    if (parent->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*parent);
    if (parent->visibility != QuadTreeNode::kDrawn)
        return;
    QuadTreeNode* children[4];
    for (int child = 0; child < 4; ++child)
    {
        children[child] = FindChild(*parent, child);
        if (children[child] == nullptr)
            continue;
        children[child]->visibility = QuadTreeNode::kDrawn;
        children[child]->useSplatmap = SqrDistance(m_CameraPosition, children[child]->bounds) < m_SqrBasemapDistance;
        MarkChildVisibilityRecurse(*children[child], QuadTreeNode::kHidden);
    }
    // The new nodes are one level finer and may now border something two levels coarser, so the
    // rule spreads outward from them.
    for (QuadTreeNode* child : children)
        if (child != nullptr)
            EnforceLodTransitions(*child);
    parent->visibility = QuadTreeNode::kSplit;
}

// ---- step 3: drawing --------------------------------------------------------

void TerrainRenderer::RenderStep3(Camera& camera, int layer, bool castShadows, Tovix::Material* materialTemplate)
{
    if (m_Quadtree.empty())
        return;
    m_Camera = &camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_SplatMaterialArray = m_SplatMaterials->GetMaterials(materialTemplate, m_SplatMaterialCount);
    m_BaseMaterial = m_SplatMaterials->GetSplatBaseMaterial(materialTemplate);
    RecursiveRenderMeshes(GetRoot());
}

void TerrainRenderer::BuildRenderer(QuadTreeNode& node)
{
    // Must come before the flags are set, because RemoveMesh clears them. No buffer is made here;
    // RenderNode does that when the node is drawn.
    RemoveMesh(node);
    if (const TerrainData* data = ResolveTerrainData())
        node.subMesh.localAABB = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
    node.updateMesh = true;
    node.updateIndices = true;
}

// Compares the new marks with oldVisibility, the state at the last draw, so that a node drawn both
// times keeps its buffer.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node)
{
    const int old = node.oldVisibility;
    if (node.visibility == QuadTreeNode::kDrawn)
    {
        const int mask = CalculateEdgeMask(node);
        if (old != QuadTreeNode::kDrawn)
        {
            BuildRenderer(node);
            node.edgeMask = mask;
        }
        else
        {
            // A node with an infinite height error has its vertices refilled on each draw, even
            // when its marks are unchanged.
            if (std::isinf(node.maxHeightError))
                node.updateMesh = true;
            // Here the node kept its level and only a neighbour's changed, so new indices are
            // enough: 15 becomes 13 when the right side turns coarser.
            if (mask != node.edgeMask)
            {
                node.updateIndices = true;
                node.edgeMask = mask;
            }
        }
        AddDrawers(node);
        // The descendants drawn last time are not visited by this branch and would otherwise keep
        // their buffers.
        if (old == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                if (QuadTreeNode* c = FindChild(node, child))
                    RecursiveRemoveMeshes(*c);
    }
    else if (node.visibility == QuadTreeNode::kSplit)
    {
        if (old == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                RecursiveRenderMeshes(*c);
    }
    else
    {
        if (old == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        else if (old == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                if (QuadTreeNode* c = FindChild(node, child))
                    RecursiveRemoveMeshes(*c);
    }
    node.oldVisibility = node.visibility;
}

void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    // Follows oldVisibility, because visibility already describes the new state and no longer
    // tells where the meshes are.
    if (node.oldVisibility == QuadTreeNode::kDrawn)
        RemoveMesh(node);
    else if (node.oldVisibility == QuadTreeNode::kSplit)
        for (int child = 0; child < 4; ++child)
            if (QuadTreeNode* c = FindChild(node, child))
                RecursiveRemoveMeshes(*c);
    node.oldVisibility = QuadTreeNode::kHidden;
}

// Queues one drawer per splat material for a near node, or a single one with the base material for
// a far node. Drawers are given the node's address, so the tree must not be resized while they are
// in use.
void TerrainRenderer::AddDrawers(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto add = [&](Tovix::Material* material) {
        QuadTreeNodeRenderer* drawer =
            AddQuadTreeNodeRenderer(matrix, node.subMesh.localAABB, PPtr<Tovix::Material>(material), m_Layer,
                                    m_CastShadows, true, m_Camera);
        if (drawer == nullptr)
            return;
        drawer->Setup(this, &node);
        drawer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
    };
    if (node.useSplatmap)
    {
        for (int i = 0; i < m_SplatMaterialCount; ++i)
            add(m_SplatMaterialArray != nullptr ? m_SplatMaterialArray[i] : nullptr);
    }
    else
        add(m_BaseMaterial);
}

void TerrainRenderer::RenderNode(QuadTreeNode& node, const ChannelAssigns& channels)
{
    const TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return;
    // A node with several splat materials is drawn several times; the first draw makes and fills
    // the buffer and clears the flags, and the others reuse it.
    if (node.vbo == nullptr)
    {
        node.vbo = CreateVBO();
        if (node.vbo == nullptr)
            return;
    }
    const Heightmap& heightmap = data->GetHeightmap();
    if (node.updateMesh)
    {
        heightmap.UpdatePatchMesh(*node.vbo, node.subMesh, node.x, node.y, node.level, node.edgeMask, this);
        node.updateMesh = false;
    }
    if (node.updateIndices)
    {
        heightmap.UpdatePatchIndices(*node.vbo, node.subMesh, node.x, node.y, node.level, node.edgeMask);
        node.updateIndices = false;
    }
    node.vbo->DrawVBO(channels, node.subMesh.firstByte, node.subMesh.indexCount, node.subMesh.topology,
                      node.subMesh.firstVertex, node.subMesh.vertexCount);
    gpu_time_sample();
}

// ---- meshes for tools ---------------------------------------------------------

Mesh* TerrainRenderer::GetMeshForPatch(int x, int y, int level, const Heightmap& heightmap)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(4);
    // 15 sets all four edge bits, as for a patch without coarser neighbours.
    heightmap.UpdatePatchMesh(*mesh, x, y, level, 15, this);
    heightmap.UpdatePatchIndices(*mesh, x, y, level, 15);
    mesh->RecalculateBounds();
    return mesh;
}

// Makes a mesh for each level 0 patch, whatever the camera sees. Data that does not resolve gives
// an empty list. The renderer keeps no pointer to the meshes.
std::vector<Mesh*> TerrainRenderer::GetMeshPatches()
{
    std::vector<Mesh*> meshes;
    TerrainData* data = ResolveTerrainData();
    if (data == nullptr)
        return meshes;
    const int n = GetPatchCountX(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            Mesh* mesh = GetMeshForPatch(x, y, 0, data->GetHeightmap());
            char name[512];
            // Patch x = 2, y = 1 of data named Hill becomes Hill[2][1]; a longer result is cut to
            // 511 characters.
            std::snprintf(name, sizeof(name), "%s[%i][%i]", data->GetName(), x, y);
            mesh->SetName(name);
            meshes.push_back(mesh);
        }
    return meshes;
}
