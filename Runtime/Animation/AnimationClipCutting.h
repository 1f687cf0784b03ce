#pragma once
// Cutting a time range of a clip's legacy curves into another clip, with an
// optional closing frame one sample after the cut end. The destination's
// other members (references, events, rate, payload) are the caller's; so is
// its change notice.
class AnimationClip;

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float start, float stop, bool addLoopFrame);
// The destination's rotation, position, scale and float curves become copies of the source's.
void CopyAnimation(AnimationClip& source, AnimationClip& destination);

// One array kind: each record's curve cut to [start, stop], appended with
// clamped wrap modes; records whose cut is refused are left out.
template<class Records>
void ClipAnimations(const Records& source, float start, float stop, float sampleRate, bool addLoopFrame,
                    Records& destination);
