#include "Runtime/Graphics/Sprites/SpriteRendererAnimationBinding.h"

#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

bool SpriteRendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isObjectReferenceCurve,
                                                     uint32_t& boundAttribute) const
{
    if (!isObjectReferenceCurve || attribute != "m_Sprite")
        return false;
    boundAttribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue() const
{
    return ClassID(Sprite);
}

void SpriteRendererAnimationBinding::SetPPtrValue(SpriteRenderer& renderer, int32_t instanceID) const
{
    renderer.SetSprite(PPtr<Sprite>(instanceID));
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const SpriteRenderer& renderer) const
{
    return renderer.GetSprite().GetInstanceID();
}
