#pragma once
// The renderer that draws a Mesh deformed by bones, by blend shapes, or both.
//
// Bones are Transforms, one per bind pose, or (with an empty bone list) the
// skeleton of the nearest Animator above, reached through IAnimation. Every
// rendered frame the visible renderers are skinned in one batch on the job
// workers (UpdateAllSkinnedMeshes) into each renderer's own vertex buffer; a
// renderer that becomes visible after the batch is skinned when it is first
// drawn. Skinned vertices are in the root bone's space without scale, so the
// renderer is drawn with the root's position and rotation.
//
// gActiveSkinnedMeshes holds exactly the renderers that are visible, enabled
// and on an active game object; new ones enter at the front and the batch
// walks from the back, so renderers are skinned in order of entry.
//
// Loaded values index nothing unchecked: bone indices outside the bind poses
// (either side of zero) refuse the mesh, bone counts other than 1, 2 and 4
// skin nothing, surplus bones and weights are ignored. Main thread only; the
// deformation jobs read copies made here, never the component.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <vector>

class Mesh;
class Matrix4x4f;
class Transform;
class VBO;
struct GPUSkinningInfo;
struct SkinMeshInfo;
namespace Tovix
{
class SkinnedCloth;
}

// One renderer's skin-matrix job from the animator's pose (filled when the
// animator mode has a pose; the job comes from IAnimation).
struct CalculateSkinMatricesTask
{
    const void* pose = nullptr; // null: the record carries no task
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootMatrix;
    int boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* outputMatrices = nullptr;
};

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };
    // Preparation flags.
    enum
    {
        kPrepareBake = 1,            // no vertex buffer is created, filled or tested
        kPrepareToSkinnedVertices = 2, // into m_SkinnedVertices instead of the buffer
        kPrepareRootTranslationOnly = 4,
        kPrepareAllowDevice = 8
    };

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    virtual void BecameVisible();
    virtual void BecameInvisible();

    // Mesh, bones and settings.
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void Setup(Mesh* mesh, const std::vector<PPtr<Transform>>& bones);
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetQuality(int quality) { m_Quality = quality; }
    int GetQuality() const { return m_Quality; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    Transform& GetActualRootBone() const;
    int GetBonesPerVertexCount() const;
    int GetBindposeCount() const;

    // Blend-shape weights, one per channel of the mesh.
    float GetBlendShapeWeight(unsigned index) const;
    void SetBlendShapeWeight(unsigned index, float weight);
    int GetValidBlendShapeWeightCount() const;
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // The animator binding (empty bone list).
    Tovix::Component* GetAnimator();
    const std::vector<uint16_t>& GetSkeletonIndices();

    // Poses: world matrices per bind pose; skinning matrices carry mesh space
    // into the space of root.
    bool CalculateAnimatedPoses(Matrix4x4f* out, int count);
    bool CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* out, int count);
    bool CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);

    // Bounds.
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& out);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& out);
    void GetSkinnedMeshLocalAABB(AABB& out);
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsStoredAABBDirty() const { return m_DirtyAABB; }

    // Skinning.
    static void UpdateAllSkinnedMeshes(UpdateType type, std::vector<SkinnedMeshRenderer*>* prepared = nullptr);
    static void UploadSkinnedClothes(const std::vector<SkinnedMeshRenderer*>& renderers);
    bool PrepareSkinCommon(uint32_t requestedChannels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareSkinGPU(uint32_t requestedChannels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareSkin(uint32_t requestedChannels, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
    {
        return PrepareSkinGPU(requestedChannels, flags, info, task);
    }
    bool SkinMesh(SkinMeshInfo& info, bool lastOnDevice, uint32_t fence, int flags);
    bool SkinMeshImmediate(uint32_t requestedChannels);
    void ReadSkinningDataForCloth(const SkinMeshInfo& info);
    bool DoesQualifyForMemExport() const;
    // The current shape into target, in this renderer's space without scale.
    void BakeMesh(Mesh& target);

    // Device loss.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    static void UnloadAllVBOs();
    static void ReloadAllVBOs();

    static int GetVisibleSkinnedMeshRendererCount();
    static List<SkinnedMeshRenderer>& GetActiveSkinnedMeshes();
    bool IsInVisibleQueue() const { return m_VisibleNode.IsInList(); }
    bool GetSkinBeforeDraw() const { return m_SkinBeforeDraw; }
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    const std::vector<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }

    // Set and cleared by the cloth that simulates this mesh.
    void SetCloth(Tovix::SkinnedCloth* cloth) { m_Cloth = cloth; }
    Tovix::SkinnedCloth* GetCloth() const { return m_Cloth; }

    // Message handlers.
    void DidModifyMesh() { m_SourceMeshDirty = true; }
    void DidDeleteMesh();

private:
    void UpdateCachedMesh();
    void UpdateVisibleSkinnedMeshQueue(bool active);
    bool IsGameObjectActive() const;
    void HandleOldSkinnedFilter();
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    static void AnimatorModifiedCallback(void* userData, void* sender, int eventKind);
    bool PrepareVBO(bool skin, bool blendShapes, bool onDevice, int flags);
    bool IsUnweighted() const;

    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    std::vector<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    std::vector<uint16_t> m_CachedSkeletonIndices;
    Tovix::Component* m_CachedAnimator = nullptr;
    int m_CachedBlendShapeCount = 0;
    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_SkinnedVertices;
    uint32_t m_ChannelsInVBO = 0;
    bool m_SourceMeshDirty = false;
    bool m_SkinBeforeDraw = false;
    bool m_Visible = false;
    Tovix::SkinnedCloth* m_Cloth = nullptr;
    GPUSkinningInfo* m_GPUSkinningInfo = nullptr;
    ListNode<Object> m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_VisibleNode;
};
