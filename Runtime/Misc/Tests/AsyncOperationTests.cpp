/*
 * Checks the reference counting and the coroutine callback slot of AsyncOperation through a
 * minimal subclass that counts its own destructions. Two free functions act as the resume and
 * cleanup callbacks and tally their calls in a record passed as user data. The tests create
 * operations with new, which gives the creator one reference, and hand that reference back through
 * Release. Owners are real GameObjects, so the fixture starts the object model before a test and
 * destroys all objects after it.
 */
#include "Runtime/Misc/MiscCore/AsyncOperation.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using Tovix::GameObject;

namespace
{
class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(int* deleted) : m_Deleted(deleted) {}
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.0f; }

protected:
    // Protected, so tests cannot delete an operation themselves and the count can only rise
    // through Release. The counter is written here, so it must outlive the operation.
    ~CountedOperation() override { ++*m_Deleted; }

private:
    int* m_Deleted;
};

struct CoroutineRecord
{
    int resumed = 0;
    int cleaned = 0;
    Object* resumedOwner = nullptr;
};

void Resume(Object* owner, void* userData)
{
    CoroutineRecord* record = static_cast<CoroutineRecord*>(userData);
    ++record->resumed;
    record->resumedOwner = owner;
}

void Cleanup(void* userData)
{
    ++static_cast<CoroutineRecord*>(userData)->cleaned;
}

class AsyncOperations : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { DestroyAllObjectsForTests(); }

    GameObject* MakeOwner()
    {
        GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        go->Reset();
        return go;
    }
};
} // namespace

TEST_F(AsyncOperations, TheLastReleaseDeletesFromEitherThread)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    EXPECT_EQ(1, operation->GetRefCount());
    operation->Retain();
    operation->Retain();
    // The count runs 1, then 3 after the two Retains, 2 after this thread and 1 after the next
    // Release. Joining first keeps the releases in sequence, so the counts checked below are
    // exact.
    std::thread other([operation] { operation->Release(); });
    other.join();
    operation->Release();
    EXPECT_EQ(0, deleted);
    EXPECT_EQ(1, operation->GetRefCount());
    operation->Release();
    EXPECT_EQ(1, deleted);
}

TEST_F(AsyncOperations, InvokeResumesALiveOwnerOnceThenCleansUp)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    GameObject* owner = MakeOwner();
    CoroutineRecord record;
    operation->SetCoroutineCallback(&Resume, owner, &record, &Cleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());

    operation->InvokeCoroutine();
    // The first call used up the callback, so this one must leave both tallies at 1.
    operation->InvokeCoroutine();
    EXPECT_EQ(1, record.resumed);
    EXPECT_EQ(owner, record.resumedOwner);
    EXPECT_EQ(1, record.cleaned);
    EXPECT_FALSE(operation->HasCoroutineCallback());
    operation->Release();
}

TEST_F(AsyncOperations, AGoneOrNullOwnerOnlyRunsTheCleanup)
{
    // The true pass destroys the owner after it was registered; the false pass registers null.
    // Both must end alike: no resume, one cleanup.
    for (bool destroyOwner : {true, false})
    {
        int deleted = 0;
        CountedOperation* operation = new CountedOperation(&deleted);
        GameObject* owner = destroyOwner ? MakeOwner() : nullptr;
        CoroutineRecord record;
        operation->SetCoroutineCallback(&Resume, owner, &record, &Cleanup);
        if (owner != nullptr)
            DestroySingleObject(owner);

        operation->InvokeCoroutine();
        operation->InvokeCoroutine();
        EXPECT_EQ(0, record.resumed) << destroyOwner;
        EXPECT_EQ(1, record.cleaned) << destroyOwner;
        operation->Release();
    }
}

TEST_F(AsyncOperations, CleanupDropsTheWaiterWithoutResumingAndIsANoOpWithoutOne)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    // No callback is set yet, so this must do nothing.
    operation->CleanupCoroutine();

    CoroutineRecord record;
    operation->SetCoroutineCallback(&Resume, MakeOwner(), &record, &Cleanup);
    operation->CleanupCoroutine();
    operation->CleanupCoroutine();
    operation->InvokeCoroutine();
    EXPECT_EQ(0, record.resumed);
    EXPECT_EQ(1, record.cleaned);
    operation->Release();
}

TEST_F(AsyncOperations, TheBaseKeepsNoPriorityAndAlwaysAllowsActivation)
{
    int deleted = 0;
    CountedOperation* operation = new CountedOperation(&deleted);
    // Both values differ from the expected 0 and true, so a setter that stored them would be
    // noticed.
    operation->SetPriority(7);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_TRUE(operation->GetAllowSceneActivation());
    operation->Release();
}
