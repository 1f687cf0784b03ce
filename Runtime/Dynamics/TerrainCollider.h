#pragma once
// Makes a terrain solid: one kit height-field shape over the heightmap of a
// terrain asset and, while the game runs, one static capsule per tree whose
// prototype carries a capsule collider. The height field and the terrain's
// material index belong to the terrain, reached through the terrain manager
// interface; the heightmap keeps its colliders in a list and re-creates them
// when its heights, size, resolution or material change. The transform's
// scale and rotation are ignored: the field sits at its position.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"

#include <vector>

class TerrainData;
class Heightmap;

class TerrainCollider : public Collider
{
    REGISTER_DERIVED_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass();

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    void Cleanup() override;
    void ScaleChanged() override {}
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    TerrainData* GetTerrainData() const;
    PPtr<TerrainData> GetTerrainDataReference() const { return m_TerrainData; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void TerrainChanged(int flags);

    // (1 / size.x, 1 / size.y, 1 / size.z) of the terrain at the last creation.
    const Vector3f& GetCachedInvSize() const { return m_CachedInvSize; }
    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }

private:
    void CreateTrees();
    void ReleaseShapes();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    ListNode<TerrainCollider> m_HeightmapNode;
    std::vector<NxShape*> m_TreeShapes;
    Vector3f m_CachedInvSize;
};
