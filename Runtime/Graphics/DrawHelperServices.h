#pragma once
// What the drawing helpers need of sprites and cameras, which live in
// libraries above this one (meshes: MeshDrawServices.h; compute buffers and
// the built-in shaders: ShaderDrawServices.h).
// Those libraries register one implementation at start-up; until then the
// helpers that need it draw nothing.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class ChannelAssigns;
class Matrix4x4f;
class Sprite;
struct SpriteVertex;

// A sprite's generated geometry; the memory belongs to the sprite.
struct SpriteDrawData
{
    const SpriteVertex* vertices; // may be null
    uint32_t vertexBytes;
    const uint16_t* indices;
    uint32_t indexBytes;
};

class IDrawHelperServices
{
public:
    virtual ~IDrawHelperServices() {}

    // The render manager's current camera's world-to-camera matrix; false
    // when there is no current camera.
    virtual bool GetCurrentCameraWorldToCamera(Matrix4x4f& outMatrix) = 0;
    virtual SpriteDrawData GetSpriteRenderData(Sprite& sprite) = 0;
    virtual uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels) = 0;
};

// Null until registered.
IDrawHelperServices* GetDrawHelperServices();
void SetDrawHelperServices(IDrawHelperServices* services);
