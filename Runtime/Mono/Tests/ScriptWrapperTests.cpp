// Wrappers of engine objects: made once and linked through a pinned handle,
// weakly held on request, unlinked at destruction; class IDs of managed
// classes; references resolved into wrappers on the main and loading thread.

#include <thread>
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Mono/Tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingScopedThreadAttach.h"

namespace
{
// Gives the managed class registered for an engine class ID; the tests use it both as an expected
// value and as the field type a reference is resolved against.
MonoClass* EngineClass(int classID)
{
    return ClassIDToScriptingClassChecked(classID);
}
} // namespace

TEST_F(ScriptComponentTest, AnObjectHasOneWrapperThatNamesIt)
{
    Tovix::GameObject& go = NewObject("Wrapped");
    Transform& transform = go.GetTransform();
    // The first request makes the wrapper; the later ones, by object or by instance ID, must
    // return this same pointer.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&transform);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(&transform));
    EXPECT_EQ(wrapper, Scripting::GetScriptingWrapperForInstanceID(transform.GetInstanceID()));
    EXPECT_EQ(transform.GetInstanceID(), Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    EXPECT_EQ(EngineClass(ClassID(Transform)), scripting_object_get_class(wrapper));
    // Instance ID 0 is the null reference, so it resolves to null and no wrapper is made.
    EXPECT_EQ(nullptr, Scripting::GetScriptingWrapperForInstanceID(0));

    // A collection keeps a linked wrapper alive and in place: its handle pins it.
    scripting_gc_collect(scripting_gc_maxgeneration());
    // Comparing raw addresses also catches a wrapper that was moved, not just one that was
    // collected.
    EXPECT_EQ(wrapper, transform.GetCachedScriptingObject());
    EXPECT_EQ(&transform, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
}

TEST_F(ScriptComponentTest, AScriptComponentWithoutInstanceHasNoWrapper)
{
    Tovix::GameObject& go = NewObject("Bare");
    // Built by hand and never given a script, so there is no managed instance behind the
    // component. Reset, attaching and AwakeFromLoad follow in that order before it is queried.
    DazuRavodorud* bare = static_cast<DazuRavodorud*>(
        Object::Produce(ClassID(DazuRavodorud), 0, kMemBaseObject, kCreateObjectDefault));
    bare->Reset();
    Tovix::GameObject::AddComponentInternal(go, *bare);
    bare->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(bare));
    // Resolving by instance ID must agree with the direct request, so a reference to such a
    // component reads as null.
    EXPECT_EQ(nullptr, TransferPPtrToMonoObjectUnChecked(bare->GetInstanceID(), kNoTransferInstructionFlags));
}

TEST_F(ScriptComponentTest, AWeaklyHeldWrapperStaysLinkedAndIsReadThroughItsHandle)
{
    Tovix::GameObject& go = NewObject("Weak");
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&go);
    // Kept before the switch, because afterwards the object reports only its new handle.
    const UInt32 strong = go.GetScriptHandle();
    go.SetupWeakHandle();
    EXPECT_NE(strong, go.GetScriptHandle());
    EXPECT_EQ(wrapper, go.GetCachedScriptingObject());
    EXPECT_EQ(&go, Scripting::GetCachedPtrFromScriptingWrapper(wrapper)) << "a weak hold does not unlink";
    EXPECT_TRUE(go.RevertWeakHandle());
    EXPECT_EQ(wrapper, go.GetCachedScriptingObject());
    EXPECT_EQ(&go, Scripting::GetCachedPtrFromScriptingWrapper(wrapper));

    // The volatile local forces a real copy of the pointer to be stored, so the managed object can
    // still be found and asked after its native side is gone. From the next line on, go dangles
    // and only this copy may be used.
    MonoObject* volatile kept = wrapper;
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(nullptr, Scripting::GetCachedPtrFromScriptingWrapper(kept)) << "destruction unlinks";
}

TEST_F(ScriptComponentTest, ClassIDsOfManagedClasses)
{
    struct Case
    {
        MonoClass* klass;
        int classID;
    };
    // Script classes map to the script component's ID, even the one named Transform, so the name
    // alone must not decide. The engine's own Transform class gives its own ID, while a class
    // outside the engine's hierarchy, or null, gives -1.
    const Case cases[] = {
        {GetTestScriptClass("Receiver"), ClassID(DazuRavodorud)},
        {GetTestScriptClass("Settings"), ClassID(DazuRavodorud)},
        {GetTestScriptClass("Transform"), ClassID(DazuRavodorud)},
        {EngineClass(ClassID(Transform)), ClassID(Transform)},
        {EngineClass(ClassID(GameObject)), ClassID(GameObject)},
        {GetMonoManager().GetCommonClasses().systemObject, -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.classID, Scripting::GetClassIDFromScriptingClass(c.klass))
            << (c.klass != nullptr ? scripting_class_get_name(c.klass) : "null");
}

namespace
{
// Loads objects on the thread that asks, remembering which one that was.
class ThreadedLoads : public FakePersistentManager
{
public:
    // Loaded once: later reads find it (it is registered on the main thread later).
    Object* ReadObjectThreaded(int instanceID) override
    {
        // Without this, the second lookup of the same ID in the test would produce another object
        // under that ID, since the first is not registered yet.
        if (loaded != nullptr)
            return loaded;
        loadThread = std::this_thread::get_id();
        // The creation mode marks an object made off the main thread; registering it is left to
        // the test, once the loading thread has ended.
        loaded = static_cast<Tovix::GameObject*>(
            Object::Produce(ClassID(GameObject), instanceID, kMemBaseObject, kCreateObjectFromNonMainThread));
        return loaded;
    }
    std::thread::id loadThread;
    Tovix::GameObject* loaded = nullptr;
};
} // namespace

TEST_F(ScriptComponentTest, AReferenceReadOnTheLoadingThreadLoadsItsObjectThere)
{
    ThreadedLoads files;
    const int stored = files.AddStoredObject("level", ClassID(GameObject));
    const TransferInstructionFlags threaded = TransferInstructionFlags(kThreadedSerialization);
    MonoObject* wrapper = nullptr;
    // A non-null start value proves that the call itself returned null; with nullptr here the
    // later check would pass even if nothing had been assigned.
    MonoObject* none = reinterpret_cast<MonoObject*>(1);
    MonoObject* mismatched = reinterpret_cast<MonoObject*>(1);
    std::thread::id loader;
    MonoDomain* domain = scripting_domain_get(); // null on a thread not yet attached
    std::thread thread([&] {
        // Must come before the first managed call on this thread; the attachment lasts until the
        // lambda ends.
        ScriptingScopedThreadAttach attach(domain);
        loader = std::this_thread::get_id();
        none = TransferPPtrToMonoObjectUnChecked(0, threaded);
        wrapper = TransferPPtrToMonoObject(stored, EngineClass(ClassID(GameObject)), nullptr, threaded);
        // Same stored object, now asked for as a Transform: it is a GameObject, so the result must
        // be null although its wrapper already exists.
        mismatched = TransferPPtrToMonoObject(stored, EngineClass(ClassID(Transform)), nullptr, threaded);
    });
    // The lambda writes to locals by reference, so they may be read only after the join.
    thread.join();
    ASSERT_NE(nullptr, files.loaded);
    EXPECT_EQ(loader, files.loadThread);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(nullptr, mismatched) << "a field never holds a wrapper of another class";
    EXPECT_EQ(files.loaded->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(stored, Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    // Registered only now, back on the test's thread, and before destruction; the fake manager
    // does not delete what it produced.
    Object::RegisterInstanceID(files.loaded);
    DestroySingleObject(files.loaded);
}
