#pragma once
// Lets object-reference animation curves on "m_Sprite" swap a sprite
// renderer's sprite. It carries no float curves. Nothing registers it with
// the generic binding cache (its calls are not IAnimationBinding's), so an
// Animator's curve on m_Sprite binds nothing; its tests call it directly.
#include <cstdint>
#include <string>

class SpriteRenderer;

class SpriteRendererAnimationBinding
{
public:
    // Accepts exactly "m_Sprite" on an object-reference curve; the bound
    // attribute is then 0.
    bool GenerateBinding(const std::string& attribute, bool isObjectReferenceCurve, uint32_t& boundAttribute) const;
    // Every binding is accepted; the referenced objects are sprites.
    int BindValue() const;
    void SetPPtrValue(SpriteRenderer& renderer, int32_t instanceID) const;
    int32_t GetPPtrValue(const SpriteRenderer& renderer) const;
    float GetFloatValue(const SpriteRenderer&) const { return 0.0f; }
    void SetFloatValue(SpriteRenderer&, float) const {}
};
