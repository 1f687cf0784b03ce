#pragma once
// Draws one terrain's heightmap for one camera. A complete quadtree of 17 x 17
// vertex patches covers the heightmap; every frame each patch is drawn, split
// into its children or hidden under a drawn ancestor, from its distance to the
// camera and its precomputed height error, and drawn neighbours (also across
// adjoining terrains) are kept at most one level apart so that stitched edges
// close every crack. A drawn patch keeps a device buffer, taken from and given
// back to a free pool, and is handed to the camera as a one-frame drawer.
//
// For one camera the terrain manager runs RenderStep1 on every terrain, then
// SetNeighbors, then RenderStep2 (which may split nodes of the neighbours),
// then RenderStep3. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/SubMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TerrainNeighborLinks.h"

#include <vector>

class Camera;
class Mesh;
class SplatMaterials;
class TerrainData;
class VBO;
namespace Tovix { class Material; }

struct QuadTreeNode
{
    enum Visibility { kHidden = 0, kSplit = 1, kDrawn = 2 };

    VBO* vbo = nullptr; // from the renderer's pool while drawn
    SubMesh subMesh;    // draw range in vbo; bounds local to the terrain
    int edgeMask = -1;  // the mask the indices were built for
    float maxHeightError = 1.0f;
    int visibility = kHidden;
    int oldVisibility = kHidden;
    int x = 0, y = 0; // patch column (along x) and row (along z) in its level
    int level = 0;    // 0 finest; the root has the renderer's level count
    AABB bounds;      // world bounds
    bool useSplatmap = false;   // nearer than the basemap distance
    bool updateMesh = false;    // vertices must be refilled
    bool updateIndices = false; // indices must be rebuilt
};

class TerrainRenderer final : public TerrainNeighborLinks
{
public:
    // The first argument (the terrain's game object) is not used.
    TerrainRenderer(int gameObjectInstanceID, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Left = -x, top = +z, right = +x, bottom = -z; not owned.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    void SetTerrainData(PPtr<TerrainData> terrainData) { m_TerrainData = terrainData; }
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetLightmapIndex(int lightmapIndex) { m_LightmapIndex = lightmapIndex; }
    int GetLightmapIndex() const { return m_LightmapIndex; }

    void RenderStep1(Camera& camera, int maxLod, float pixelError, float basemapDistance);
    void RenderStep2();
    void RenderStep3(Camera& camera, int layer, bool castShadows, Tovix::Material* materialTemplate);

    // Lookups that walk into the neighbours; null where nothing is.
    QuadTreeNode* GetNode(int x, int y, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& owner);
    // Directions 0..3: (x - 1, y), (x + 1, y), (x, y + 1), (x, y - 1).
    QuadTreeNode* FindNeighbor(const QuadTreeNode& node, int direction);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner);
    QuadTreeNode* FindChild(const QuadTreeNode& node, int child);
    QuadTreeNode* FindParent(const QuadTreeNode& node);
    int GetIndex(int x, int y, int level) const;
    int GetPatchCountX(int level) const { return 1 << (m_LevelCount - level); }
    int GetPatchCountY(int level) const { return 1 << (m_LevelCount - level); }
    Vector3f GetNodePosition(const QuadTreeNode&) const { return m_Position; }
    int CalculateEdgeMask(const QuadTreeNode& node);

    VBO* CreateVBO();
    void ReclaimVBO(VBO* vbo) { m_FreeVBOPool.push_back(vbo); }
    void RemoveMesh(QuadTreeNode& node);

    void ReloadPrecomputedError();
    void ReloadBounds();
    void ReloadAll();
    void Cleanup();
    void CleanupMeshes();
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice() {}

    // One new mesh per finest patch, rows of y, x ascending; the caller owns them.
    std::vector<Mesh*> GetMeshPatches();

    // QuadTreeNodeRenderer::Render: refills the node's buffer as its flags ask and draws it.
    void RenderNode(QuadTreeNode& node, const class ChannelAssigns& channels);

    // TerrainNeighborLinks
    const TerrainNeighborLinks* GetNeighbor(Side side) const override;
    const Heightmap* GetLinkedHeightmap() const override;

    TerrainData* ResolveTerrainData() const;
    int GetLevelCount() const { return m_LevelCount; }
    std::vector<QuadTreeNode>& GetQuadtree() { return m_Quadtree; }
    QuadTreeNode& GetRoot() { return m_Quadtree.back(); }
    float GetLodFactor() const { return m_LodFactor; }
    float GetSqrBasemapDistance() const { return m_SqrBasemapDistance; }
    int GetMaxLodLevel() const { return m_MaxLodLevel; }
    size_t GetFreeVBOCount() const { return m_FreeVBOPool.size(); }
    const Vector3f& GetPosition() const { return m_Position; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }

private:
    void RebuildNodes();
    void ResetNodes();
    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    void RecursiveRenderMeshes(QuadTreeNode& node);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node);
    void AddDrawers(QuadTreeNode& node);
    Mesh* GetMeshForPatch(int x, int y, int level, const Heightmap& heightmap);

    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    std::vector<QuadTreeNode> m_Quadtree;
    int m_LevelCount = 0;
    SplatMaterials* m_SplatMaterials = nullptr;
    Vector3f m_Position;
    bool m_CastShadows = true;
    Vector3f m_CameraPosition;
    int m_MaxLodLevel = 0;
    float m_LodFactor = 1.0f;
    float m_SqrBasemapDistance = 0.0f;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Tovix::Material* m_BaseMaterial = nullptr;
    int m_SplatMaterialCount = 0;
    Tovix::Material** m_SplatMaterialArray = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    std::vector<VBO*> m_FreeVBOPool;
};
