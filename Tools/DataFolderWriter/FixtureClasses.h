#pragma once
// Classes the fixture files store, registered under class IDs the engine does
// not use. Test tooling only: StartObjectModelWithFixtureClasses registers
// them with every engine class before the derivation matrix is built.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

enum FixtureClassIDs
{
    kFixtureAssetClassID = 7,
    kFixtureArraysClassID = 10,
    kFixtureSmallClassID = 14,
    kFixtureStreamedClassID = 16
};

// Once per process: the object model with the fixture classes.
void StartObjectModelWithFixtureClasses();

// Declares the registration hooks and the seven redirects of a fixture class.
#define FIXTURE_CLASS(x, id)                                                                   \
public:                                                                                        \
    typedef Object Super;                                                                      \
    static int GetClassIDStatic() { return id; }                                               \
    static const char* GetClassStringStatic() { return #x; }                                   \
    int GetClassIDVirtualInternal() const override { return id; }                              \
    static void RegisterClass();                                                               \
    x(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}                      \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);                \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;                        \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;                         \
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;                                 \
    void VirtualRedirectTransfer(ProxyTransfer&) override;                                     \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;                          \
    void VirtualRedirectTransfer(SafeBinaryRead&) override;                                    \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) override;

// An asset with a number, a reference and a list; counts its awakes and its
// consistency passes.
class FixtureAsset : public Object
{
    FIXTURE_CLASS(FixtureAsset, kFixtureAssetClassID)
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override { m_AwokenThreaded = true; }
    void Reset() override { m_WasReset = true; }

    int m_Value = 0;
    PPtr<Object> m_Ref;
    std::vector<int> m_Ints;

    int m_AwakeCount = 0;
    int m_LastAwakeMode = -1;
    int m_ConsistencyChecks = 0;
    int m_ChecksBeforeLastAwake = 0;
    bool m_AwokenThreaded = false;
    bool m_WasReset = false;
};

// Leaves elements a container grows by uninitialised, as the engine's own
// growable arrays do, so a loaded array is written once (by the read).
template<class T>
struct UninitializedGrowthAllocator : std::allocator<T>
{
    template<class U> struct rebind { typedef UninitializedGrowthAllocator<U> other; };
    UninitializedGrowthAllocator() = default;
    template<class U> UninitializedGrowthAllocator(const UninitializedGrowthAllocator<U>&) {}
    template<class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template<class U, class... Args> void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};

// Large float arrays: the bulk-data path of loading.
class FixtureArrays : public Object
{
    FIXTURE_CLASS(FixtureArrays, kFixtureArraysClassID)
    std::vector<float, UninitializedGrowthAllocator<float>> m_Floats;
};

// One integer: the per-object cost of loading.
class FixtureSmall : public Object
{
    FIXTURE_CLASS(FixtureSmall, kFixtureSmallClassID)
    int m_Value = 0;
};

// Data kept in the file's "resS" side file: stored as the int32 byte size
// and offset of its range there, as streamed arrays are. The streamed reader
// turns them into a record naming the side file; a reader without the side
// file (or the tolerant reader) leaves the path empty.
class FixtureStreamed : public Object
{
    FIXTURE_CLASS(FixtureStreamed, kFixtureStreamedClassID)
    StreamingInfo m_Streaming;
};

// Instance IDs in the order FixtureAsset objects were awoken (main thread).
std::vector<int>& FixtureAwakeOrder();
// Called by every FixtureAsset awake after it is recorded (tests give awakes
// a cost this way); null for none.
typedef void FixtureAwakeHook(FixtureAsset& asset);
void SetFixtureAwakeHook(FixtureAwakeHook* hook);
// Called by every FixtureAsset consistency pass after it is counted (tests
// follow references from there); null for none.
void SetFixtureConsistencyHook(FixtureAwakeHook* hook);
