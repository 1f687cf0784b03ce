#pragma once
// Engine texture IDs to the native API's texture names. IDs -1 and -2 are the
// map's empty and deleted keys and can never be stored. Touched by the thread
// that owns the real device only.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class TextureIdMap
{
public:
    // Once per process; later calls keep every entry. Every device calls it.
    static void Initialize();
    // The map lives until the process ends.
    static void Uninitialize() {}

    // 0 when the ID is not registered.
    static intptr_t QueryNativeTexture(TextureID id);
    // Inserts the ID when absent.
    static void UpdateTexture(TextureID id, intptr_t nativeTex);
    static void RemoveTexture(TextureID id);

    // Robert Jenkins' 32-bit integer mix.
    struct TextureIDHashFunctor
    {
        size_t operator()(TextureID id) const
        {
            uint32_t a = uint32_t(id.m_ID);
            a = (a + 0x7ed55d16) + (a << 12);
            a = (a ^ 0xc761c23c) ^ (a >> 19);
            a = (a + 0x165667b1) + (a << 5);
            a = (a + 0xd3a2646c) ^ (a << 9);
            a = (a + 0xfd7046c5) + (a << 3);
            a = (a ^ 0xb55a4f09) ^ (a >> 16);
            return a;
        }
    };
};
