/*
 * Stores a named list of object references; Transfer handles the base class before m_Assets, and
 * that order is the stored layout.
 */
#include "Runtime/Misc/MiscCore/PreloadData.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

PreloadData::~PreloadData()
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
IMPLEMENT_CLASS(PreloadData)
