#pragma once
// Draws one terrain's trees for one camera: full meshes near the camera (one
// renderer per sub-mesh, made once and culled with the scene), camera-facing
// billboards of the imposter pictures farther away (one dynamic mesh a
// frame, far to near), and whole leaf cells of the cell tree as prebuilt
// billboard batches in the distance, re-sorted only when the camera moves to
// another side of the cell. Main thread.

#include "Runtime/Allocator/LinearAllocator.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <memory>
#include <vector>

class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class TreeDatabase;
struct TreeInstance;
namespace Tovix { class Material; }

// A cell of the tree over the instances: a leaf lists instances, an interior
// cell splits them by a plane (positive side first).
struct TreeBinaryTree
{
    explicit TreeBinaryTree(TreeDatabase* database) : database(database) {}
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return children[0] == nullptr; }
    void DestroyBatchMeshes();

    TreeDatabase* database;
    std::vector<int> instances;
    AABB cellBounds;
    // At most kMaxBillboardTreesPerMesh trees a mesh: more would wrap 16-bit indices.
    std::vector<Mesh*> batchMeshes;
    int sortedSector = -1;
    int sector = 0;
    int batchState = 0; // 0 none, 1 drawn this frame, -1 not drawn (yet) this frame
    Plane splitPlane;
    std::unique_ptr<TreeBinaryTree> children[2];
};

namespace TreeBinaryTreeBuilder
{
// World bounds of one tree: its prototype's bounds scaled and moved to it.
AABB TreeBounds(const TreeDatabase& database, const TreeInstance& instance, const Vector3f& terrainPosition,
                const Vector3f& terrainSize);
void Split(TreeBinaryTree& cell, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit);
// The database's last instance into its leaf; false when the leaf is full.
bool AddLastTree(TreeBinaryTree& cell, const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafLimit);
} // namespace TreeBinaryTreeBuilder

class TreeRenderer
{
public:
    enum { kLeafLimit = 500, kMaxBillboardTreesPerMesh = 16250 };

    TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance,
                float crossFadeLength, int maximumFullLODCount, int layer);
    void CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const;
    void InjectTree(const TreeInstance& instance);
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    void ReloadTrees(int leafLimit = kLeafLimit);
    void CleanupBillboardMeshes();
    void SetLightmapIndex(int index) { m_TerrainLightmapIndex = index; }
    // Fills billboard meshes of at most kMaxBillboardTreesPerMesh trees each
    // (creating or destroying meshes to fit); with set indices, quads in list order.
    void GenerateBillboardMeshes(std::vector<Mesh*>& meshes, const std::vector<int>& instances, bool setIndices);
    void GenerateBillboardMesh(Mesh& mesh, const int* instances, size_t count, bool setIndices);

    // The distances of Render step 3, for a renderer with or without imposters.
    static void EffectiveDistances(bool imposters, float billboardDistance, float treeDistance, float crossFadeLength,
                                   float& outTree, float& outBillboard, float& outCrossFade);
    // The cross-fade of a tree at a horizontal distance: 1 inside the billboard distance.
    static float FadeAlpha(float billboardDistance, float crossFade, float distance);
    // The bend rotation of the wind's force.
    static Quaternionf BendRotation(const Vector4f& wind, float bend);
    // The flutter's angle scale, bend (degrees) x turbulence; finite for any
    // finite pair.
    static float FlutterAngle(float bend, float turbulence);

    bool IsInert() const { return m_Database == nullptr; }
    TreeBinaryTree* GetRoot() const { return m_TreeRoot.get(); }
    const std::vector<int>& GetMeshTreeList() const { return m_MeshTreeList; }
    const std::vector<TreeBinaryTree*>& GetBatchedCells() const { return m_BatchedCells; }
    const std::vector<int>& GetFarBillboards() const { return m_FarBillboards; }
    ImposterRenderTexture* GetImposter() const { return m_Imposter.get(); }
    const std::vector<SceneNode>& GetSceneNodes() const { return m_SceneNodes; }
    Tovix::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    struct InstanceRenderers
    {
        int firstNode = -1;
        int count = 0;
    };
    const std::vector<InstanceRenderers>& GetInstanceRenderers() const { return m_InstanceRenderers; }

private:
    void CreateRenderers(int instance);
    void DeleteRenderers();
    void BuildRoot(int leafLimit);
    void Traverse(TreeBinaryTree& cell, const Plane* planes, const Vector3f& cameraPosition);
    void UpdateShaderProps(Camera& camera);
    void SetUpFullDetailTrees(const Vector3f& cameraForward, int layer);
    void AddBillboardDrawer(Mesh* mesh, int layer, Camera& camera);
    Vector3f WorldPosition(const TreeInstance& instance) const;

    TreeDatabase* m_Database = nullptr;
    Tovix::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize;
    Vector3f m_TerrainPosition;
    std::unique_ptr<TreeBinaryTree> m_TreeRoot;
    float m_SqrTreeDistance = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_SqrMeshDistance = 0.0f;
    float m_BillboardDistance = 0.0f;
    int m_TerrainLightmapIndex;
    std::vector<Mesh*> m_FarBillboardMeshes;
    std::vector<int> m_MeshTreeList;
    std::vector<int> m_FarBillboards;
    std::vector<TreeBinaryTree*> m_BatchedCells;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    int m_BatchColorSpace;
    ForwardLinearAllocator m_RendererAllocator;
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_SceneNodeBounds;
    std::vector<InstanceRenderers> m_InstanceRenderers;
};
