/*
 * Routes object-reference curves on "m_Sprite" to SpriteRenderer::SetSprite through one stateless
 * binding object. GenerateBinding accepts the attribute, BindValue checks the target's type and
 * reports the class its values refer to, and the PPtr accessors then swap or read the sprite by
 * instance ID. Initialisation creates and registers the object; cleanup withdraws and deletes it.
 */
#include "Runtime/Graphics/Sprites/SpriteRendererAnimationBinding.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"
#include "Runtime/Interfaces/IAnimationBinding.h"

namespace
{
SpriteRenderer* AsRenderer(Object* object)
{
    return dynamic_cast<SpriteRenderer*>(object);
}

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}

    void SetPPtrValue(const BoundCurve& bound, int instanceID) const override
    {
        if (SpriteRenderer* renderer = AsRenderer(bound.targetObject))
            renderer->SetSprite(PPtr<Sprite>(instanceID));
    }

    int GetPPtrValue(const BoundCurve& bound) const override
    {
        SpriteRenderer* renderer = AsRenderer(bound.targetObject);
        return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
    }

    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override
    {
        // Both conditions are needed: a float curve named "m_Sprite" is refused as well.
        if (!isPPtrCurve || attribute != "m_Sprite")
            return false;
        // Only one attribute is bound, so a constant identifies it and the accessors never look at
        // it.
        outBinding.attribute = 0;
        return true;
    }

    // The referenced objects are sprites.
    int BindValue(Object& target, const GenericBinding&, BoundCurve&) const override
    {
        return AsRenderer(&target) != nullptr ? int(ClassID(Sprite)) : kBindFailedValueType;
    }
};

SpriteRendererAnimationBinding* gSpriteRendererBinding = nullptr;
const int kSpriteRendererCustomType = 23;
} // namespace

void InitializeSpriteRendererAnimationBindingInterface()
{
    // A repeated call keeps the existing object and registers it again instead of leaking it.
    if (gSpriteRendererBinding == nullptr)
        gSpriteRendererBinding = TOVIX_NEW(SpriteRendererAnimationBinding(), kMemAnimation);
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(SpriteRenderer), kSpriteRendererCustomType,
                                                            gSpriteRendererBinding);
}

void CleanupSpriteRendererAnimationBindingInterface()
{
    // Withdrawn before the delete, so the cache is not left holding a pointer to freed memory.
    GenericAnimationBindingCache::RegisterIAnimationBinding(ClassID(SpriteRenderer), kSpriteRendererCustomType,
                                                            nullptr);
    TOVIX_DELETE(gSpriteRendererBinding, kMemAnimation);
    gSpriteRendererBinding = nullptr;
}

IAnimationBinding* GetSpriteRendererAnimationBinding()
{
    return gSpriteRendererBinding;
}
