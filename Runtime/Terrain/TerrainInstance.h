#pragma once
// The native half of a terrain component: its display settings, its terrain
// data, its neighbours, and one set of renderers per camera, made on the
// camera's first cull and dropped after 100 frames without use, when the
// terrain moves, when its data no longer resolves or asks for a flush, or when
// the terrain is disabled. Change flags from the data batch up until the
// manager's next FlushDirty. Made and destroyed by the terrain script
// component's bindings; main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TreeInstance.h"

#include <vector>

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
namespace Tovix
{
class GameObject;
class Material;
} // namespace Tovix

class TerrainInstance
{
public:
    enum EditorRenderFlags { kRenderHeightmap = 1, kRenderTrees = 2, kRenderDetails = 4, kRenderAll = 7 };

    struct Renderers
    {
        Camera* camera = nullptr; // identity only
        TerrainRenderer* terrain = nullptr;
        TreeRenderer* trees = nullptr;
        DetailRenderer* details = nullptr;
        unsigned lastUsedFrame = 0;
    };

    explicit TerrainInstance(Tovix::GameObject* gameObject);
    // Frees only the set array: Flush must have released the renderers.
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    void OnEnable();
    void OnDisable();
    Vector3f GetPosition() const;

    // During culling, for the render manager's current camera. Null without
    // data or when the camera's mask excludes the terrain's layer.
    Renderers* GetRenderer();
    TerrainRenderer* GetTerrainRendererDontCreate();
    void Flush();
    void GarbageCollectRenderers();
    void FlushDirty();
    void OnTerrainChanged(int flags);

    void ApplyDelayedHeightmapModification();
    void AddTreeInstance(const TreeInstance& instance);
    void RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Relative to the terrain's base height.
    float SampleHeight(const Vector3f& worldPosition) const;

    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    // A neighbour that is being destroyed: every link to it is cleared.
    void ForgetNeighbor(const TerrainInstance* gone);
    TerrainInstance* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainInstance* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainInstance* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainInstance* GetBottomNeighbor() const { return m_BottomNeighbor; }

    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapSize(int) {}
    int GetLightmapSize() const { return m_LightmapSize; }
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    PPtr<Tovix::Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Tovix::Material> material) { m_MaterialTemplate = material; }
    Tovix::GameObject* GetGameObject() const { return m_GameObject; }
    int GetLayer() const;
    const std::vector<Renderers>& GetRenderers() const { return m_Renderers; }
    int GetDirtyFlags() const { return m_DirtyFlags; }

    Vector3f m_CachedPosition{0.0f, 0.0f, 0.0f};
    float m_HeightmapPixelError = 5.0f;
    int m_HeightmapMaximumLOD = 0;
    float m_BasemapDistance = 1000.0f;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    bool m_CastShadows = true;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    int m_EditorRenderFlags = kRenderAll;

private:
    void DestroyRenderers(Renderers& renderers);
    TerrainData* ResolveTerrainData() const;

    PPtr<TerrainData> m_TerrainData;
    Tovix::GameObject* m_GameObject;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_DetailObjectDensity = 1.0f;
    PPtr<Tovix::Material> m_MaterialTemplate;
    TerrainInstance* m_LeftNeighbor = nullptr;
    TerrainInstance* m_RightNeighbor = nullptr;
    TerrainInstance* m_BottomNeighbor = nullptr;
    TerrainInstance* m_TopNeighbor = nullptr;
    int m_DirtyFlags = 0;
    std::vector<Renderers> m_Renderers;
};
