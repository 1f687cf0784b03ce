/*
 * Creates the global manager of legacy Animation components and runs their updates from the player
 * loop. InitializeClass makes the manager and fills the two loop slots; each slot calls Update,
 * which picks one list by the time manager's current step and updates its components. CleanupClass
 * empties the slots before it deletes the manager.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
AnimationManager* gManager = nullptr;
}

AnimationManager* GetAnimationManagerPtr()
{
    return gManager;
}

// Does not check for null, so it may be called only between InitializeClass and CleanupClass.
AnimationManager& GetAnimationManager()
{
    return *gManager;
}

AnimationManager::~AnimationManager()
{
    m_Animations.clear();
    m_FixedAnimations.clear();
}

void AnimationManager::Front(AnimationList& list, ListNode<Animation>& node)
{
    node.InsertBefore(list.front());
}

void AnimationManager::Update()
{
    TimeManager* timeManager = GetTimeManagerPtr();
    // Read once, so the whole pass works with the same time.
    const double time = GetAnimationGlobalTime();
    AnimationList& list = timeManager != nullptr && timeManager->IsUsingFixedTimeStep() ? m_FixedAnimations : m_Animations;

    // Oldest first: take from the back of a temporary list and relink at the
    // front, so the list ends in its old order. A node a component unlinks
    // (its own or another's) during an update leaves the temporary list.
    AnimationList pending;
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<Animation>* node = pending.end()->GetPrev();
        // Relinking comes before the update, so the component can unlink itself while it runs and
        // the loop does not touch its node afterwards. With A, B, C, where C is the oldest, the
        // list grows as C, then B C, then A B C.
        node->InsertBefore(list.front());
        node->GetData()->UpdateAnimation(time);
    }
}

void AnimationManager::InitializeClass()
{
    gManager = TOVIX_NEW_AS_ROOT(AnimationManager(), kMemAnimation, "Managers", "AnimationManager");
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = &LegacyFixedAnimationUpdate;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = &LegacyAnimationUpdate;
    InitializeAnimationStateNetworkProvider();
}

void AnimationManager::CleanupClass()
{
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = nullptr;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = nullptr;
    TOVIX_DELETE(gManager, kMemAnimation);
    gManager = nullptr;
    CleanupAnimationStateNetworkProvider();
}

void LegacyFixedAnimationUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}

void LegacyAnimationUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}
