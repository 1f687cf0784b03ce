#include "Tools/DataFolderWriter/FixtureClasses.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Modules/ModuleRegistration.h"

#define IMPLEMENT_FIXTURE_CLASS(x)                                                                           \
    void x::RegisterClass()                                                                                  \
    {                                                                                                        \
        Object::RegisterClass(x::GetClassIDStatic(), ClassID(Object), #x, int(sizeof(x)), &ProduceObjectOfType<x>, false); \
    }                                                                                                        \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }                          \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<true>& t) { Transfer(t); }                           \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }  \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Transfer(t); }                                   \
    void x::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }             \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }   \
    void x::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

IMPLEMENT_FIXTURE_CLASS(FixtureAsset)
IMPLEMENT_FIXTURE_CLASS(FixtureArrays)
IMPLEMENT_FIXTURE_CLASS(FixtureSmall)

template<class TransferFunction>
void FixtureAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Ref, "m_Ref");
    transfer.Transfer(m_Ints, "m_Ints");
}

template<class TransferFunction>
void FixtureArrays::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Floats, "m_Floats");
}

template<class TransferFunction>
void FixtureSmall::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
}

std::vector<int>& FixtureAwakeOrder()
{
    static std::vector<int> order;
    return order;
}

void FixtureAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ++m_AwakeCount;
    m_LastAwakeMode = int(mode);
    FixtureAwakeOrder().push_back(GetInstanceID());
}

void StartObjectModelWithFixtureClasses()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    BaseObjectManager::StaticInitialize();
    RegisterInitializeClassCallback(kFixtureAssetClassID, &FixtureAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kFixtureArraysClassID, &FixtureArrays::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kFixtureSmallClassID, &FixtureSmall::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Object::CallInitializeClass();
}
