#pragma once
// What the batching code and the drawing helpers need from the renderers,
// which sit above the device (mesh, sprite and particle renderers, and the
// scene's object-matrix set-up). The scene layer registers one implementation
// at start-up; until then the batch renderer draws nothing and the object
// matrix goes straight to the device.
#include <cstddef>

class BaseRenderer;
class ChannelAssigns;
class GfxDevice;
class Matrix4x4f;
struct BatchInstanceData;

// Renderer type numbers the batcher tells apart.
enum
{
    kRendererTypeMesh = 1,
    kRendererTypeSprite = 4,
    kRendererTypeParticleSystem = 8
};

// The particle render mode that is never batched.
enum
{
    kParticleRenderModeNeverBatched = 4
};

class IRendererServices
{
public:
    virtual ~IRendererServices() {}

    virtual int GetRendererType(const BaseRenderer& renderer) const = 0;
    // Only asked of particle system renderers.
    virtual int GetParticleRenderMode(const BaseRenderer& renderer) const = 0;
    // The renderer draws one sub-set with the channels, its matrix already set.
    virtual void Render(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels) = 0;
    // The multi-draw of a renderer type: MeshRenderer, SpriteRenderer or
    // ParticleSystemRenderer RenderMultiple, all instances of that type.
    virtual void RenderMultiple(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) = 0;
    // The device's world matrix and scale kind for an object.
    virtual void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType) = 0;
};

// Null until registered.
IRendererServices* GetRendererServices();
void SetRendererServices(IRendererServices* services);

// Through the registered services, or straight to the device's
// SetWorldMatrixAndType when there are none.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);
