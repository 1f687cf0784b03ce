#pragma once
// Samples one clip onto a game object's hierarchy at a time, outside any
// Animation component. An object with an Animator samples through it (with
// the time as given); otherwise the time is wrapped into the clip's range by
// the wrap mode and the clip's legacy curves are bound through the legacy
// binder and written. The one place a sampling of a single clip lives (the
// script call and the legacy component's default clip). Main thread only.

class AnimationClip;
class Transform;
namespace Tovix { class GameObject; }

void SampleAnimation(Tovix::GameObject& go, AnimationClip& clip, float time, int wrapMode);
// Kept for callers that pass a hint of Euler continuity: sampling needs none.
void SampleEulerHint(Transform& transform, AnimationClip& clip, float time);
