#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRendererLink.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystemRenderer.h"

namespace
{
ParticleSystemRenderer* RendererOf(const ParticleSystem& system)
{
    const Tovix::GameObject* go = system.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystemRenderer>() : nullptr;
}
} // namespace

int GetParticleRenderMode(const ParticleSystem& system)
{
    const ParticleSystemRenderer* renderer = RendererOf(system);
    return renderer != nullptr ? renderer->GetRenderMode() : kParticleRenderModeNone;
}

void GetParticleStretchScales(const ParticleSystem& system, float& lengthScale, float& velocityScale)
{
    const ParticleSystemRenderer* renderer = RendererOf(system);
    lengthScale = renderer != nullptr ? renderer->GetLengthScale() : 0.0f;
    velocityScale = renderer != nullptr ? renderer->GetVelocityScale() : 0.0f;
}

bool IsParticleRendererInScene(const ParticleSystem& system)
{
    const ParticleSystemRenderer* renderer = RendererOf(system);
    return renderer != nullptr && renderer->IsInScene();
}

void SetParticleRendererUsesAxisOfRotation(ParticleSystem& system)
{
    ParticleSystemRenderer::SetUsesAxisOfRotationRec(system, true);
}

void UpdateParticleRendererBounds(ParticleSystem& system)
{
    ParticleSystemRenderer* renderer = RendererOf(system);
    if (renderer == nullptr)
        return;
    MinMaxAABB bounds;
    ParticleSystemRenderer::CombineBoundsRec(system, bounds, true);
    renderer->Update(AABB(bounds.GetCenter(), bounds.GetExtent()));
}

void InitializeAddedParticleRenderer(Tovix::Component& component)
{
    ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(component);
    if (renderer.GetMaterialCount() < 1)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Tovix::Material>(), 0);
}
