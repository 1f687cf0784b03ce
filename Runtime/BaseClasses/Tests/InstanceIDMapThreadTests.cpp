// The loading thread registers objects while the main thread looks IDs up
// without the lock. Run under the ThreadSanitizer build this must stay clean;
// in any build every object must be found once its registration returned.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <atomic>
#include <thread>

TEST(InstanceIDMapThreads, LoadingThreadInsertsWhileMainThreadReads)
{
    StartObjectModelForTests();
    const int kObjects = 20000;
    const int kFirstID = 1000000;
    std::atomic<int> registered{0};

    std::thread loader([&] {
        for (int i = 0; i < kObjects; ++i)
        {
            const int id = kFirstID + 2 * i;
            Object* obj = Object::Produce(ClassID(EditorExtension), id, kMemBaseObject, kCreateObjectFromNonMainThread);
            LockObjectCreation();
            Object::RegisterInstanceIDNoLock(obj);
            // The loader sees its own objects before the main thread published them.
            if (Object::IDToPointer(id) != obj)
            {
                ADD_FAILURE() << "loader lost " << id;
            }
            UnlockObjectCreation();
            registered.store(i + 1, std::memory_order_release);
        }
    });

    int found = 0;
    while (found < kObjects)
    {
        const int ready = registered.load(std::memory_order_acquire);
        for (; found < ready; ++found)
        {
            Object* obj = Object::IDToPointer(kFirstID + 2 * found);
            ASSERT_NE(nullptr, obj) << "object " << found;
            ASSERT_EQ(kFirstID + 2 * found, obj->GetInstanceID());
        }
        // Misses and hits on run-time IDs keep the reader busy meanwhile.
        Object::IDToPointer(-3);
    }
    loader.join();
    EXPECT_EQ(size_t(kObjects), Object::GetLoadedObjectCount());
    DestroyAllObjectsForTests();
    EXPECT_EQ(0u, Object::GetLoadedObjectCount());
}
