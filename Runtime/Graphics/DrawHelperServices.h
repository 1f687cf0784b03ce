#pragma once
// What the drawing helpers need of sprites, cameras, compute buffers and the
// built-in shaders, all of which live in libraries above this one (meshes:
// MeshDrawServices.h).
// Those libraries register one implementation at start-up; until then the
// helpers that need it draw nothing.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class ChannelAssigns;
class ComputeBuffer;
class Matrix4x4f;
class Sprite;
struct SpriteVertex;

// A sprite's generated geometry; the memory belongs to the sprite.
struct SpriteRenderData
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
    virtual SpriteRenderData GetSpriteRenderData(Sprite& sprite) = 0;
    virtual uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels) = 0;
    virtual ComputeBufferID GetComputeBufferID(const ComputeBuffer& buffer) = 0;
    // Passes of the built-in screen-clear shader's active sub-shader; 0 when
    // there is no such shader.
    virtual int GetScreenClearPassCount() = 0;
    // Applies that pass to the device.
    virtual void ApplyScreenClearPass(int pass) = 0;
};

// Null until registered.
IDrawHelperServices* GetDrawHelperServices();
void SetDrawHelperServices(IDrawHelperServices* services);
