/*
 * Defines a component without state: its constructor and destructor are empty, and its transfer
 * only passes on to the base class.
 */
#include "Runtime/Filters/Pipeline.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

Pipeline::Pipeline(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

Pipeline::~Pipeline()
{
}

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
IMPLEMENT_CLASS(Pipeline)
