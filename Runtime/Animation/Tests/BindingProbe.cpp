/*
 * Components that log each awake mode they receive and pass their members to a templated Transfer.
 * A derived Transfer runs its base's first, so the shared members come before its own.
 * Registration is separate and may be requested repeatedly.
 */
#include "Runtime/Animation/Tests/BindingProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

BindingProbe::BindingProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
BindingProbe::~BindingProbe() {}
BindingProbeA::BindingProbeA(MemLabelId label, ObjectCreationMode mode) : BindingProbe(label, mode) {}
BindingProbeA::~BindingProbeA() {}
BindingProbeB::BindingProbeB(MemLabelId label, ObjectCreationMode mode) : BindingProbe(label, mode) {}
BindingProbeB::~BindingProbeB() {}

void BindingProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    awakeModes.push_back(int(mode));
}

template<class TransferFunction>
void BindingProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    // The flag is what tells this byte from m_Count, which has the same type.
    transfer.Transfer(m_Toggle, "m_Toggle", 0x100);
    transfer.Transfer(m_Count, "m_Count");
    // A bool and two single bytes come before this, so the stream is aligned ahead of the float
    // that follows.
    transfer.Align();
    transfer.Transfer(m_Locked, "m_Locked", 0x800000);
    transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void BindingProbeA::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OnlyA, "m_OnlyA");
}

template<class TransferFunction>
void BindingProbeB::Transfer(TransferFunction& transfer)
{
    // m_OnlyB is not transferred, so this class serializes just the base members.
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(BindingProbe)
IMPLEMENT_CLASS(BindingProbeA)
IMPLEMENT_CLASS(BindingProbeB)
IMPLEMENT_OBJECT_SERIALIZE(BindingProbe)
IMPLEMENT_OBJECT_SERIALIZE(BindingProbeA)
IMPLEMENT_OBJECT_SERIALIZE(BindingProbeB)

void RegisterBindingProbeClasses()
{
    // Later calls return early, so each class is registered once however many suites ask.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterClass_BindingProbe();
    RegisterClass_BindingProbeA();
    RegisterClass_BindingProbeB();
}
