/*
 * Adds nothing to its base class: construction and transfer pass straight through to the
 * behaviour, and the macros at the end register the class.
 */
#include "Runtime/Camera/LightProbeGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

LightProbeGroup::~LightProbeGroup() {}

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
IMPLEMENT_CLASS(LightProbeGroup)
