#pragma once
// Curves named "blendShape.<channel>" drive a skinned mesh renderer's
// blend-shape weights. The attribute is the channel name's CRC-32 (the hash
// the mesh's channels keep), resolved to a channel index when bound.
// The skinned mesh renderer's class initialisation registers it with the
// generic binding cache; GetBlendShapeAnimationBinding hands it to tests.
class IAnimationBinding;

extern const char* const kBlendShapePrefix;                 // "blendShape."
extern const char* const kBlendShapeSerializedPropertyPath; // "m_BlendShapeWeights.Array.data["

void InitializeBlendShapeAnimationBindingInterface();
void CleanupBlendShapeAnimationBindingInterface();
// Null outside the skinned mesh renderer's class lifetime.
IAnimationBinding* GetBlendShapeAnimationBinding();
