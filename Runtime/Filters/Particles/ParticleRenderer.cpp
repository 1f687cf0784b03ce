#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererParticle, label, mode)
{
}

ParticleRenderer::~ParticleRenderer()
{
}

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

void ParticleRenderer::Render(int, const ChannelAssigns&)
{
}

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
IMPLEMENT_CLASS(ParticleRenderer)
