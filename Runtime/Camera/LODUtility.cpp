/*
 * Fits a LOD group's reference point and size to its renderers and passes a forced level on to the
 * manager. The fitting gathers the renderers' boxes in the group's axes and stores the result
 * through the group's setters, while forcing goes by the group's manager index.
 */
#include "Runtime/Camera/LODUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>

namespace
{
const char kForceOutOfRange[] = "SetLODs: Attempting to force a LOD outside the number available LODs";
}

void CalculateLODGroupBoundingBox(LODGroup& group)
{
    if (group.GetGameObjectPtr() == nullptr)
        return;
    const Matrix4x4f worldToGroup = group.GetGameObject().GetTransform().GetWorldToLocalMatrix();
    MinMaxAABB box;
    for (int i = 0; i < group.GetLODCount(); ++i)
    {
        for (const LODRenderer& entry : group.GetLOD(i).renderers)
        {
            // The cast also gives null for an entry whose object is missing or is no Renderer, so
            // such entries are skipped.
            Renderer* renderer = dynamic_cast<Renderer*>(PPtrToObject(entry.renderer.GetInstanceID()));
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            AABB local;
            if (!CalculateLocalAABB(renderer->GetGameObject(), local))
                continue;
            const Matrix4x4f rendererToWorld = renderer->GetTransform().GetLocalToWorldMatrix();
            Matrix4x4f rendererToGroup;
            // One combined matrix takes the local box straight into group space, so it is enlarged
            // to fit new axes only once.
            MultiplyMatrices4x4(&worldToGroup, &rendererToWorld, &rendererToGroup);
            AABB inGroup;
            TransformAABBSlow(local, rendererToGroup, inGroup);
            // A renderer listed in several levels adds the same box again, which changes nothing.
            box.Encapsulate(MinMaxAABB(inGroup));
        }
    }

    const float inf = std::numeric_limits<float>::infinity();
    // A box that nothing was added to still has its inverted infinite bounds, and its centre and
    // extent would be unusable.
    const bool empty = box.m_Min == Vector3f(inf, inf, inf) || box.m_Max == Vector3f(-inf, -inf, -inf);
    Vector3f center(0.0f, 0.0f, 0.0f);
    float size = 1.0f;
    if (!empty)
    {
        center = box.GetCenter();
        const Vector3f extent = box.m_Max - box.m_Min;
        size = std::max(extent.x, std::max(extent.y, extent.z));
    }
    const float scale = group.GetWorldSpaceScale();
    // A scale near zero skips the division, which would blow the size up.
    if (scale > 0.0001f)
        size /= scale;
    group.SetLocalReferencePoint(center);
    group.SetSize(size);
}

void ForceLODLevel(const LODGroup& group, int level)
{
    const int index = group.GetLODGroupManagerIndex();
    // The manager pointer is tested here because GetLODGroupManager below dereferences it
    // unchecked. Negative levels pass.
    if (level >= group.GetLODCount() || index < 0 || GetLODGroupManagerPtr() == nullptr)
    {
        WarningString(kForceOutOfRange);
        return;
    }
    // A disabled group shares the placeholder record: nothing to force.
    if (index == 0)
        return;
    GetLODGroupManager().ForceLODLevel(index, level);
}
