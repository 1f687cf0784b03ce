#pragma once
// The lighting stage of the light pre-pass: every visible light adds into a
// camera-sized light buffer, drawn as the geometry that covers its volume on
// screen (a sphere for a point light, a pyramid for a spot light, a screen
// rectangle for a directional light or a volume holding both clip planes),
// stencil-tested against the base pass's tags so that layers a light leaves
// out and, for baked lights, lightmapped pixels stay unlit. Shadowing lights
// render their maps first; the main directional light's shadow is collected
// into a screen-space texture handed back for the forward leftovers.

#include "Runtime/Camera/RenderLoops/LightingLayers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

struct ActiveLight;
struct ActiveLights;
class ChannelAssigns;
class Mesh;
class RenderTexture;

// Draws every visible light into lightBuffer (made by the first light, or a
// 16 x 16 "no light" buffer when none drew). Returns the main light's
// collected screen-space shadow, recorded with the loop, or null.
RenderTexture* RenderPrePassLighting(RenderLoopContext& context, const ActiveLights& lights, RenderTexture* cameraTarget,
                                     RenderTexture* depthTexture, RenderTexture* normals, RenderTexture*& lightBuffer,
                                     const Vector4f& fade, const LightingLayers& layers, MinMaxAABB& receiverBounds);

// The built-in volume meshes, looked up by name again whenever the one held
// is no longer loaded: 0 the coarse sphere, 1 the fine sphere, 2 the pyramid.
Mesh* GetPrePassLightMesh(int which);

// Draws the light's volume with the current pass (channels: what setting it
// up returned): lightMatrix is the light's local-to-world matrix without scale.
void RenderPrePassLightGeom(const RenderLoopContext& context, const ActiveLight& light, const Vector3f& position,
                            const Matrix4x4f& lightMatrix, bool asQuad, const ChannelAssigns* channels);
