/*
 * Sorts Animators into a fixed-step list and a frame list and hands each list in bulk to
 * Animator::UpdateAvatars. InitializeClass has to run first: it creates the global manager and
 * hooks the free functions into the player loop, and these forward to the manager's passes. Each
 * list is served by two passes that differ only in the two flags they hand over, true and false
 * for the FK move, false and true for the retarget, IK and write pass. The list is chosen when an
 * Animator is added, so a changed update mode takes effect here only after removal and a new add.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null before InitializeClass and after CleanupClass; GetAnimatorManager may not be called then,
// while GetAnimatorManagerPtr returns the null.
AnimatorManager* gAnimatorManager = nullptr;

// Removing index 0 from A, B, C leaves C, B and tells C that it is now at 0. The list must not be
// empty.
void RemoveAt(std::vector<Animator*>& list, int index, void (Animator::*setIndex)(int))
{
    Animator* last = list.back();
    list[size_t(index)] = last;
    (last->*setIndex)(index);
    list.pop_back();
}
} // namespace

AnimatorManager& GetAnimatorManager()
{
    return *gAnimatorManager;
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return gAnimatorManager;
}

void AnimatorFixedUpdateRetargetIKWrite()
{
    GetAnimatorManager().FixedUpdateRetargetIKWrite();
}

void AnimatorUpdateRetargetIKWrite()
{
    GetAnimatorManager().UpdateRetargetIKWrite();
}

void AnimatorUpdateFKMove()
{
    GetAnimatorManager().UpdateFKMove();
}

void AnimatorFixedUpdateFKMove()
{
    GetAnimatorManager().FixedUpdateFKMove();
}

void AnimatorManager::InitializeClass()
{
    // The manager exists before the slots are filled, since the callbacks dereference it.
    gAnimatorManager = TOVIX_NEW_AS_ROOT(AnimatorManager(), kMemAnimation, "Managers", "AnimatorManager");
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = &AnimatorFixedUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = &AnimatorUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = &AnimatorUpdateFKMove;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = &AnimatorFixedUpdateFKMove;
}

void AnimatorManager::CleanupClass()
{
    // The slots are emptied before the manager is deleted, so the player loop cannot call into a
    // dead one.
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = nullptr;
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = nullptr;
    TOVIX_DELETE(gAnimatorManager, kMemAnimation);
    gAnimatorManager = nullptr;
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    AssertMsg(!animator.IsInManagerList(), "The Animator is already in a manager list");
    if (animator.IsInManagerList())
        return;
    Tovix::GameObject* go = animator.GetGameObjectPtr();
    // An Animator that does not qualify is left out silently and has to be added again once it
    // does.
    if (!animator.GetEnabled() || go == nullptr || !go->IsActive() || !animator.IsValid())
        return;
    if (animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics)
    {
        // The size before the push is the position the new entry will get: 0 in an empty list.
        animator.SetFixedUpdateListIndex(int(m_FixedUpdateList.size()));
        m_FixedUpdateList.push_back(&animator);
    }
    else
    {
        animator.SetUpdateListIndex(int(m_UpdateList.size()));
        m_UpdateList.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.GetUpdateListIndex() != -1)
    {
        RemoveAt(m_UpdateList, animator.GetUpdateListIndex(), &Animator::SetUpdateListIndex);
        // Has to follow RemoveAt, which writes an index back into the removed Animator when it was
        // itself the last entry.
        animator.SetUpdateListIndex(-1);
    }
    if (animator.GetFixedUpdateListIndex() != -1)
    {
        RemoveAt(m_FixedUpdateList, animator.GetFixedUpdateListIndex(), &Animator::SetFixedUpdateListIndex);
        animator.SetFixedUpdateListIndex(-1);
    }
}

bool AnimatorManager::ShouldUpdateAnimator()
{
    const TimeManager& time = GetTimeManager();
    if (time.GetDeltaTime() > 0)
        return true;
    // With a time scale of 0 and 0.016 seconds of real time this is true; with a scale of 1 and no
    // delta time it is false.
    return std::fabs(time.GetTimeScale()) < 1e-6f && time.GetUnscaledDeltaTime() > 0;
}

void AnimatorManager::FixedUpdateFKMove()
{
    const float dt = GetTimeManager().GetFixedDeltaTime();
    // The last argument, the unscaled delta, is 0 in the fixed passes.
    if (!m_FixedUpdateList.empty() && dt != 0)
        Animator::UpdateAvatars(m_FixedUpdateList.data(), unsigned(m_FixedUpdateList.size()), dt, true, false, 0);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    const float dt = GetTimeManager().GetFixedDeltaTime();
    if (!m_FixedUpdateList.empty() && dt != 0)
        Animator::UpdateAvatars(m_FixedUpdateList.data(), unsigned(m_FixedUpdateList.size()), dt, false, true, 0);
}

void AnimatorManager::UpdateFKMove()
{
    if (m_UpdateList.empty() || !ShouldUpdateAnimator())
        return;
    const TimeManager& time = GetTimeManager();
    // Both deltas are passed because this list mixes Animators on normal and on unscaled time.
    Animator::UpdateAvatars(m_UpdateList.data(), unsigned(m_UpdateList.size()), time.GetDeltaTime(), true, false,
                            float(time.GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    if (m_UpdateList.empty() || !ShouldUpdateAnimator())
        return;
    const TimeManager& time = GetTimeManager();
    Animator::UpdateAvatars(m_UpdateList.data(), unsigned(m_UpdateList.size()), time.GetDeltaTime(), false, true,
                            float(time.GetUnscaledDeltaTime()));
}
