#pragma once
// The Animators that are evaluated, in two unordered lists: the frame list
// (update modes normal and unscaled time) and the animate-physics list. Each
// Animator knows its position in its list, so removal swaps the last entry
// into the gap in constant time. The player loop runs the four passes from
// its slots; the lists must not change while a pass runs. Main thread only.
#include <vector>

class Animator;

class AnimatorManager
{
public:
    virtual void FixedUpdateFKMove();
    virtual void FixedUpdateRetargetIKWrite();
    virtual void UpdateFKMove();
    virtual void UpdateRetargetIKWrite();

    // Creates the one manager and fills the player-loop slots.
    static void InitializeClass();
    static void CleanupClass();

    // Lists an enabled, active Animator that has a controller; it must be in
    // no list yet.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const std::vector<Animator*>& GetUpdateList() const { return m_UpdateList; }
    const std::vector<Animator*>& GetFixedUpdateList() const { return m_FixedUpdateList; }

    // Real time passing drives the frame list even while the game is paused.
    static bool ShouldUpdateAnimator();

private:
    std::vector<Animator*> m_UpdateList;
    std::vector<Animator*> m_FixedUpdateList;
};

AnimatorManager& GetAnimatorManager();
AnimatorManager* GetAnimatorManagerPtr();

// The player-loop slots.
void AnimatorFixedUpdateRetargetIKWrite();
void AnimatorUpdateRetargetIKWrite();
void AnimatorUpdateFKMove();
void AnimatorFixedUpdateFKMove();
