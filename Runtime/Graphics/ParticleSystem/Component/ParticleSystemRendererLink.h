#pragma once
// What the particle system asks of its game object's particle system
// renderer: the render mode and stretch scales that shape the bounds, the
// rotation axes that mesh particles need, whether it is in the scene, and the
// bounds handed to it at the end of each frame. Without a renderer every
// answer is "none".

#include "Runtime/Geometry/AABB.h"

class ParticleSystem;
namespace Tovix
{
class Component;
}

enum { kParticleRenderModeNone = -1, kParticleRenderModeStretch = 1, kParticleRenderModeMesh = 4 };

// "m_RenderMode" of the renderer, kParticleRenderModeNone without one.
int GetParticleRenderMode(const ParticleSystem& system);
// "m_LengthScale" and "m_VelocityScale" (0 and 0 without a renderer).
void GetParticleStretchScales(const ParticleSystem& system, float& lengthScale, float& velocityScale);
// The renderer is registered in the scene.
bool IsParticleRendererInScene(const ParticleSystem& system);
// Mesh particles: the system and the children it draws switch the axis of
// rotation on.
void SetParticleRendererUsesAxisOfRotation(ParticleSystem& system);
// The world bounds of the system and the systems its renderer draws, handed
// to the renderer; nothing without one.
void UpdateParticleRendererBounds(ParticleSystem& system);
// A renderer the system just added: no material in slot 0.
void InitializeAddedParticleRenderer(Tovix::Component& renderer);
