#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

WorldParticleCollider::~WorldParticleCollider()
{
}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray&, PrivateParticleInfo&, float)
{
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
IMPLEMENT_CLASS(WorldParticleCollider)
