#pragma once
// Engine texture IDs to the native API's texture names. IDs -1 and -2 are the
// map's empty and deleted keys and can never be stored. Touched by the thread
// that owns the real device only.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"
#include "Runtime/Utilities/IntegerHash.h"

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

    struct TextureIDHashFunctor
    {
        size_t operator()(TextureID id) const { return JenkinsIntegerHash(uint32_t(id.m_ID)); }
    };
};
