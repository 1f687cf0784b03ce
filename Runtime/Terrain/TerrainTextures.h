#pragma once
// The clamp wrap mode of the textures the terrain makes. Applying the sampler
// needs a device; the data tools make terrains without one, and then only the
// setting is stored.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

inline void SetTerrainTextureClamped(Texture2D& texture)
{
    const int kWrapClamp = 1;
    if (IsGfxDevice())
        texture.SetWrapMode(kWrapClamp);
    else
        texture.GetSettings().m_WrapMode = kWrapClamp;
}

// Destroys an object the terrain made and owns, unless it was destroyed
// already: objects with an instance ID may go in a sweep of every object (the
// player's shut-down) before their owner. The owner remembers the ID it gave
// (0 for none): a destroyed object cannot be asked.
template<class T>
void DestroyOwnedObject(T*& object, int& instanceID)
{
    if (object != nullptr && (instanceID == 0 || Object::IDToPointer(instanceID) == object))
        DestroySingleObject(object);
    object = nullptr;
    instanceID = 0;
}
