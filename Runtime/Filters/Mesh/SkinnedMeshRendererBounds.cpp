// Bounds of the skinned mesh renderer: they follow the bones, since the mesh
// alone does not say where its skinned vertices go.
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/TransformType.h"

#include <limits>
#include <vector>

namespace
{
// Moves each bone's box by that bone's pose and joins the results into the renderer's local and
// world boxes, and sets the matrix it is drawn with. UpdateTransformInfo drives the rest: for a
// weighted mesh that updates when offscreen it takes the box from the current world poses,
// otherwise it computes m_AABB and reuses it until m_DirtyAABB is set again. m_AABB lies in the
// root bone's local space, while the local box in m_TransformInfo has the root's scale applied.
const AABB kZeroBox(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
const int kOddNegativeScaleBit = 4;

// A box that never took in a point still has its minimum at plus infinity or its maximum at minus
// infinity; either one marks it empty.
bool IsEmptyBox(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}
} // namespace

// The poses decide the space of the result: world matrices give a world box, root-relative ones a
// root-local box. Poses and boxes are paired by index, so a bone index outside count refuses the
// mesh, and out stays untouched on failure.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, int count, MinMaxAABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || count < 0 || mesh->GetMaxBoneIndex() >= count || mesh->GetMinBoneIndex() < 0)
        return false;
    const std::vector<MinMaxAABB>& boneBoxes = mesh->GetCachedBonesBounds();
    if (boneBoxes.size() < size_t(count))
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool anyBone = false;
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boneBoxes[size_t(i)];
        if (IsEmptyBox(box))
            continue;
        AABB moved;
        TransformAABB(MinMaxToAABB(box), poses[i], moved);
        lo = min(lo, moved.GetMin());
        hi = max(hi, moved.GetMax());
        anyBone = true;
    }
    // With no weighted vertex every box was empty: the infinite corners would
    // give a NaN centre, so the caller falls back instead.
    if (!anyBone)
        return false;
    out = MinMaxAABB(lo, hi);
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& out)
{
    const int count = GetBindposeCount();
    // At least one element, so that data() is a real address even without bind poses.
    std::vector<Matrix4x4f> poses(size_t(count > 0 ? count : 1));
    if (!CalculateAnimatedPoses(poses.data(), count))
        return false;
    // The full inverse divides out the root's scale as well; UpdateTransformInfo applies it again
    // when it derives its boxes.
    const Matrix4x4f toRoot = GetActualRootBone().GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(&toRoot, &poses[size_t(i)], &poses[size_t(i)]);
    return CalculateBoneBasedBounds(poses.data(), count, out);
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    const Transform& root = GetActualRootBone();
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root.GetPositionAndRotationWithTransformType(position, rotation);
    const bool unweighted = IsUnweighted();

    int type = rootType;
    if (unweighted && rootType != 0)
    {
        // Blend shapes only: the vertices are the mesh's own, drawn with the full matrix.
        info.worldMatrix = root.GetLocalToWorldMatrix();
        float scale = 1.0f;
        type = ComputeTransformType(info.worldMatrix, scale, Vector3f::epsilon);
        info.transformType = type;
        info.invScale = 1.0f / scale;
    }
    else
    {
        // Skinned vertices are in the root's space without scale; winding
        // still flips for a mirrored root.
        info.worldMatrix.SetTR(position, rotation);
        // Only the mirror bit is kept, because the scale itself is already in the vertices.
        info.transformType = rootType & kOddNegativeScaleBit;
        info.invScale = 1.0f;
        if (m_UpdateWhenOffscreen && !unweighted)
        {
            const int count = GetBindposeCount();
            std::vector<Matrix4x4f> poses(size_t(count > 0 ? count : 1));
            MinMaxAABB bounds;
            if (CalculateAnimatedPoses(poses.data(), count) && CalculateBoneBasedBounds(poses.data(), count, bounds))
            {
                info.worldAABB = MinMaxToAABB(bounds);
                InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
                return;
            }
        }
    }

    // A failed computation leaves the flag set, so the zero box stands in and the next update
    // tries again.
    if (m_DirtyAABB)
    {
        MinMaxAABB bounds;
        if (unweighted && m_CachedMesh != nullptr)
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateRootLocalSpaceBounds(bounds))
        {
            m_AABB = MinMaxToAABB(bounds);
            m_DirtyAABB = false;
        }
        else
            m_AABB = kZeroBox;
    }

    if (type == 0)
    {
        info.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, info.worldAABB);
        return;
    }
    Matrix4x4f full;
    root.CalculateTransformMatrix(full);
    TransformAABB(m_AABB, full, info.worldAABB);
    // Undoing the position and rotation of the full matrix leaves the scale: a box of half size 1
    // under a root scaled by 2 gets half size 2.
    Matrix4x4f toUnscaled;
    toUnscaled.SetTRInverse(position, rotation);
    MultiplyMatrices4x4(&toUnscaled, &full, &toUnscaled);
    TransformAABB(m_AABB, toUnscaled, info.localAABB);
}

void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& out)
{
    // The update may replace m_AABB too, so it runs before either box is read.
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    out = m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// Clearing the flag keeps the next update from replacing this box with a computed one.
void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}
