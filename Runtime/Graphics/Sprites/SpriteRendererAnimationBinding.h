#pragma once
// Lets object-reference animation curves on "m_Sprite" swap a sprite
// renderer's sprite. It carries no float curves. The sprite renderer's class
// initialisation registers it with the generic binding cache;
// GetSpriteRendererAnimationBinding hands it to tests.
class IAnimationBinding;

void InitializeSpriteRendererAnimationBindingInterface();
void CleanupSpriteRendererAnimationBindingInterface();
// Null outside the sprite renderer's class lifetime.
IAnimationBinding* GetSpriteRendererAnimationBinding();
