#pragma once
// The two lists of legacy Animation components the player loop updates: the
// normal list once per frame, the animate-physics list in every fixed step.
// New components link at the front, and a pass updates the oldest first and
// leaves the order as it was; a component unlinked during a pass (say by an
// animation event) is not updated afterwards in that pass. Main thread only.
#include "Runtime/Containers/IntrusiveList.h"

class Animation;

class AnimationManager
{
public:
    typedef List<Animation> AnimationList;

    ~AnimationManager();

    void Update();
    // Links the component's node at the front of the list it belongs to.
    void AddAnimation(ListNode<Animation>& node) { Front(m_Animations, node); }
    void AddFixedAnimation(ListNode<Animation>& node) { Front(m_FixedAnimations, node); }
    AnimationList& GetAnimations() { return m_Animations; }
    AnimationList& GetFixedAnimations() { return m_FixedAnimations; }

    static void InitializeClass();
    static void CleanupClass();

private:
    static void Front(AnimationList& list, ListNode<Animation>& node);

    AnimationList m_Animations;
    AnimationList m_FixedAnimations;
};

// The global manager; null outside the Animation class's initialised span.
AnimationManager* GetAnimationManagerPtr();
AnimationManager& GetAnimationManager();

// The player-loop slots: both update the list that matches the time manager's step.
void LegacyFixedAnimationUpdate();
void LegacyAnimationUpdate();
