/*
 * Implements the fixture classes and starts the object model that knows them. One templated
 * Transfer per class fixes the order and names of its stored fields, and the macro's redirects
 * lead the engine's transfer kinds to it. Assets also record their consistency passes and awakes,
 * then call the hooks set by a test. The awake order list and the hooks are process-wide, so they
 * carry over from one test to the next.
 */
#include "Tools/DataFolderWriter/FixtureClasses.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// Writes and reference remapping call Transfer directly, while reads and proxy transfers pass
// through the engine's redirect helpers. A field added to a Transfer template therefore reaches
// both sides.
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
IMPLEMENT_FIXTURE_CLASS(FixtureStreamed)

namespace
{
template<class T>
struct IsStreamedRead : std::false_type
{
};
template<bool kSwap>
struct IsStreamedRead<StreamedBinaryRead<kSwap>> : std::true_type
{
};
} // namespace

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

template<class TransferFunction>
void FixtureStreamed::Transfer(TransferFunction& transfer)
{
    // The streamed readers have a cached reader that can point at the side file, which other
    // transfer kinds need not offer, so this must be decided at compile time. When the reader
    // fills the record itself, the plain fields below must not be read as well.
    if constexpr (IsStreamedRead<TransferFunction>::value)
    {
        transfer.GetCachedReader().SetActiveResourceImage(kStreamingResourceImage);
        if (transfer.ReadStreamingInfo(&m_Streaming))
            return;
    }
    // Size is stored before offset: range {24, 40} is written as 40, then 24. The locals serve
    // both directions, since a write copies back the values it started from and a read replaces
    // them.
    SInt32 size = SInt32(m_Streaming.size);
    SInt32 offset = SInt32(m_Streaming.offset);
    transfer.Transfer(size, "size");
    transfer.Transfer(offset, "offset");
    m_Streaming.size = UInt32(size);
    m_Streaming.offset = UInt32(offset);
}

std::vector<int>& FixtureAwakeOrder()
{
    static std::vector<int> order;
    return order;
}

namespace
{
FixtureAwakeHook* gAwakeHook = nullptr;
FixtureAwakeHook* gConsistencyHook = nullptr;
}

void SetFixtureAwakeHook(FixtureAwakeHook* hook)
{
    gAwakeHook = hook;
}

void SetFixtureConsistencyHook(FixtureAwakeHook* hook)
{
    gConsistencyHook = hook;
}

void FixtureAsset::CheckConsistency()
{
    ++m_ConsistencyChecks;
    if (gConsistencyHook != nullptr)
        gConsistencyHook(*this);
}

void FixtureAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ++m_AwakeCount;
    m_LastAwakeMode = int(mode);
    // Keeps the number of passes made before this awake, so a test can tell whether consistency
    // was checked first even if more passes follow.
    m_ChecksBeforeLastAwake = m_ConsistencyChecks;
    FixtureAwakeOrder().push_back(GetInstanceID());
    if (gAwakeHook != nullptr)
        gAwakeHook(*this);
}

void StartObjectModelWithFixtureClasses()
{
    static bool started = false;
    if (started)
        return;
    // Set before the start-up calls, so a nested call returns at once. The fixture callbacks must
    // be registered before InitializeAllClasses below, which works on the registered classes.
    started = true;
    BaseObjectManager::StaticInitialize();
    RegisterInitializeClassCallback(kFixtureAssetClassID, &FixtureAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kFixtureArraysClassID, &FixtureArrays::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kFixtureSmallClassID, &FixtureSmall::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kFixtureStreamedClassID, &FixtureStreamed::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAvailableModules();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    ManagerContextInitializeClasses();
    Tovix::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
}
