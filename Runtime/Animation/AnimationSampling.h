#pragma once
// Samples one clip onto a game object's hierarchy at a time, outside any
// Animation component: the time is wrapped into the clip's range by the wrap
// mode, and the clip's legacy curves are bound through the legacy binder and
// written. The one place a sampling of a single clip lives: the animator's
// branch goes in here as well. Main thread only.

class AnimationClip;
namespace Tovix { class GameObject; }

void SampleAnimation(Tovix::GameObject& go, AnimationClip& clip, float time, int wrapMode);
