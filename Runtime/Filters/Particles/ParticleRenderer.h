#pragma once
// Draws the particles of the legacy emitter on its game object and keeps the
// renderer's bounds around them. It holds no particles: it reads the
// emitter's array and shared info each time. Main thread only.

#include "Runtime/Filters/Renderer.h"

class ParticleRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Called by the emitter each update: the render manager updates this
    // renderer in the frame.
    void UpdateParticleRenderer();

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
};
