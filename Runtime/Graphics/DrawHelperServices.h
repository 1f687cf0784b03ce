#pragma once
// What the drawing helpers need of meshes, sprites and cameras, all of which
// live in libraries above this one (compute buffers and the built-in shaders:
// ShaderDrawServices.h).
// Those libraries register one implementation at start-up; until then the
// helpers that need it draw nothing.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class ChannelAssigns;
class Matrix4x4f;
class Mesh;
class Sprite;
class VBO;
struct SpriteVertex;

// One sub-mesh's part of its mesh's buffers.
struct SubMeshDrawRange
{
    uint32_t firstIndexByte;
    uint32_t indexCount;
    GfxPrimitiveType topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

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

    // The mesh's buffer holding the channels of the mask; null when none.
    virtual VBO* GetSharedVBO(Mesh& mesh, uint32_t channelMask) = 0;
    virtual int GetSubMeshCount(const Mesh& mesh) = 0;
    virtual SubMeshDrawRange GetSubMesh(const Mesh& mesh, int index) = 0;
    // The render manager's current camera's world-to-camera matrix; false
    // when there is no current camera.
    virtual bool GetCurrentCameraWorldToCamera(Matrix4x4f& outMatrix) = 0;
    virtual SpriteRenderData GetSpriteRenderData(Sprite& sprite) = 0;
    virtual uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels) = 0;
};

// Null until registered.
IDrawHelperServices* GetDrawHelperServices();
void SetDrawHelperServices(IDrawHelperServices* services);
