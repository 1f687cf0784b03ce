#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRendererLink.h"

// The particle system renderer class is still a placeholder: no renderer
// answers, and the bounds go nowhere.

int GetParticleRenderMode(const ParticleSystem&)
{
    return kParticleRenderModeNone;
}

void GetParticleStretchScales(const ParticleSystem&, float& lengthScale, float& velocityScale)
{
    lengthScale = velocityScale = 0.0f;
}

bool IsParticleRendererInScene(const ParticleSystem&)
{
    return false;
}

void SetParticleRendererUsesAxisOfRotation(ParticleSystem&)
{
}

void UpdateParticleRendererBounds(ParticleSystem&)
{
}

void InitializeAddedParticleRenderer(Tovix::Component&)
{
}
