// Culling by renderers. An Animator in kCullingByRenderers listens to every
// renderer below it and runs its retarget, IK and write passes only while one
// of them is visible (m_Visible); its state machines, events and root motion
// keep running while it is culled.
//
// Coming back into view, the Animator writes the pose it skipped in the same
// frame. The renderers tell it from inside the camera's culling, where a pass
// (scripts, Transform notifications, other renderers' bounds) must not run: the
// Animator is queued, and the queue runs once the camera's visibility events
// are all sent, before the camera reads Transforms (VisibilityNotifiedCallbacks.h).
#include "Runtime/Animation/Animator.h"

#include <vector>

#include <algorithm>
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/VisibilityNotifiedCallbacks.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"

namespace
{
// Animators waiting for their catch-up update, in the order they came into view.
std::vector<Animator*> gCatchUpQueue;
std::vector<Animator*> gCatchUpWithStateMachines;
std::vector<Animator*> gCatchUpWritesOnly;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

void Animator::SetCullingMode(int mode)
{
    if (m_CullingMode == mode)
        return;
    m_CullingMode = mode;
    InitializeVisibilityCulling();
}

void Animator::AnimatorVisibilityCallback(void* userData, void* sender, int eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventKind)
    {
    case kRendererBecameVisible:
        animator.SetVisibleRenderers(true);
        break;
    case kRendererBecameInvisible:
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        break;
    case kWillDestroyEvent:
        // The sender is the renderer as an Object: find it by that address.
        for (Renderer* renderer : animator.m_ContainedRenderers)
            if (static_cast<Object*>(renderer) == static_cast<Object*>(sender))
            {
                animator.RemoveContainedRenderer(renderer);
                break;
            }
        animator.SetVisibleRenderers(animator.IsAnyRendererVisible());
        break;
    default:
        break;
    }
}

bool Animator::IsAnyRendererVisible() const
{
    for (Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

void Animator::RemoveContainedRenderer(Renderer* renderer)
{
    std::vector<Renderer*>& renderers = m_ContainedRenderers;
    std::vector<Renderer*>::iterator found = std::find(renderers.begin(), renderers.end(), renderer);
    if (found == renderers.end())
        return;
    *found = renderers.back();
    renderers.pop_back();
}

void Animator::SetVisibleRenderers(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!becameVisible || !IsWorldPlaying() || !IsInManagerList() || FrameDeltaTime() == 0)
        return;
    if (!IsCatchUpQueued(*this))
        gCatchUpQueue.push_back(this);
}

bool Animator::IsCatchUpQueued(const Animator& animator)
{
    return std::find(gCatchUpQueue.begin(), gCatchUpQueue.end(), &animator) != gCatchUpQueue.end();
}

void Animator::CancelCatchUpUpdate()
{
    gCatchUpQueue.erase(std::remove(gCatchUpQueue.begin(), gCatchUpQueue.end(), this), gCatchUpQueue.end());
}

// The catch-up of each queued Animator: the retarget-IK-write pass on the
// state-machine results it kept computing while culled; one that was never
// written (first evaluation still pending) gets a state-machine pass first.
void Animator::UpdateCatchUpAnimators()
{
    // A camera rendered from inside a pass leaves the queue to the next one.
    if (gCatchUpQueue.empty() || IsUpdatingAvatars())
        return;
    gCatchUpWithStateMachines.clear();
    gCatchUpWritesOnly.clear();
    for (Animator* animator : gCatchUpQueue)
    {
        if (!animator->m_Visible || !animator->IsInManagerList())
            continue;
        if (!animator->Prepare())
            continue;
        kinemar::animation::AvatarMemory& memory = *animator->m_EvaluationDataSet.m_AvatarMemory;
        const bool firstEval = memory.m_FirstEval;
        memory.m_FirstEval = true;
        memory.m_SkeletonPoseOutputReady = false;
        (firstEval ? gCatchUpWithStateMachines : gCatchUpWritesOnly).push_back(animator);
    }
    gCatchUpQueue.clear();
    const float dt = FrameDeltaTime();
    if (!gCatchUpWithStateMachines.empty())
        UpdateAvatars(gCatchUpWithStateMachines.data(), unsigned(gCatchUpWithStateMachines.size()), dt, true, true, 0);
    if (!gCatchUpWritesOnly.empty())
        UpdateAvatars(gCatchUpWritesOnly.data(), unsigned(gCatchUpWritesOnly.size()), dt, false, true, 0);
}

void Animator::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&AnimatorVisibilityCallback, this);
    m_ContainedRenderers.clear();
    m_ContainedRenderers.shrink_to_fit();
}

void Animator::RecomputeContainedRenderersRecurse(Transform& root)
{
    // Pre-order with an explicit stack: a deep hierarchy must not overflow
    // the native one. Nothing here runs a script.
    std::vector<Transform*> open{&root};
    while (!open.empty())
    {
        Transform& transform = *open.back();
        open.pop_back();
        Tovix::Component* component = transform.GetGameObject().QueryComponentImplementation(ClassID(Renderer));
        if (component != nullptr)
        {
            Renderer* renderer = static_cast<Renderer*>(component);
            renderer->AddEvent(&AnimatorVisibilityCallback, this);
            m_ContainedRenderers.push_back(renderer);
        }
        for (int i = transform.GetChildrenCount(); i-- > 0;)
            open.push_back(&transform.GetChild(i));
    }
}

void Animator::InitializeVisibilityCulling()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    ClearContainedRenderers();
    if (m_CullingMode != kCullingByRenderers)
    {
        m_Visible = true;
        return;
    }
    RecomputeContainedRenderersRecurse(go->GetTransform());
    // The renderers' state now: an Animator set up under renderers already in
    // view would otherwise wait for them to leave it and come back.
    m_Visible = IsAnyRendererVisible();
}

void Animator::OnAddComponent(Tovix::Component* component)
{
    if (component != nullptr && component->IsDerivedFrom(ClassID(Renderer)))
        InitializeVisibilityCulling();
}
