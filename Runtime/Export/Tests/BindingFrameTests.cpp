/*
 * Checks the layer between script calls and native code: the order in which internal calls are
 * registered, the main thread check, the way a wrapper becomes a native pointer, and the filling
 * of managed arrays. The registration tests read the binding file table and the resulting list of
 * calls, comparing positions and not behaviour. The pointer tests build wrappers by hand with
 * BareWrapper and pass them through Argument, so that instance ID, cached pointer and class can be
 * made to disagree. Other tests go through script probes, which give back a raised exception as
 * text. Each test destroys the objects it creates, since they would otherwise stay alive for the
 * tests after it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace
{
// The managed classes that stand for these engine classes' wrappers.
MonoObject* BareWrapper(int classID, int instanceID)
{
    // The wrapper gets an instance ID but no cached pointer, so GetPtr has to look the object up
    // by ID. Nothing checks that the ID belongs to an object of the class, and several tests rely
    // on a mismatch.
    MonoObject* wrapper = scripting_object_new(ClassIDToScriptingClassChecked(classID));
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}

// Copies the raw wrapper pointer into the argument type, which works as long as that type holds
// just this pointer. A null wrapper gives a null argument.
template<class T>
ReadOnlyScriptingObjectOfType<T> Argument(MonoObject* wrapper)
{
    ReadOnlyScriptingObjectOfType<T> argument;
    std::memcpy(static_cast<void*>(&argument), &wrapper, sizeof(wrapper));
    return argument;
}

// The classes the registered names belong to, each once, in order.
std::vector<std::string> RegisteredClassesInOrder()
{
    std::vector<std::string> classes;
    for (const RegisteredInternalCall& call : GetRegisteredInternalCalls())
    {
        // Counting this call would make TovixEngine.GameObject appear a second time, outside its
        // own run of calls, and break the check for duplicates.
        const std::string name(call.name);
        // The animation module's bindings add this one to a core class.
        if (name == "TovixEngine.GameObject::SampleAnimation")
            continue;
        // "TovixEngine.Object::ToString" gives "TovixEngine.Object".
        const std::string klass = name.substr(0, name.find("::"));
        // Just neighbours are merged. A class whose calls are split into two runs is listed twice,
        // which the duplicate check in the order test depends on.
        if (classes.empty() || classes.back() != klass)
            classes.push_back(klass);
    }
    return classes;
}
} // namespace

TEST(InternalCallRegistration, CoreFilesRunInTheirFixedOrder)
{
    std::vector<std::string> files;
    // The table has no stored length: a row with a null name ends it.
    for (const CoreBindingFile* file = sMonoBindingsRegistration; file->name != nullptr; ++file)
        files.push_back(file->name);
    // The size is asserted because the fixed indices below, up to 40, would otherwise read past
    // the end.
    ASSERT_EQ(files.size(), 44u);
    EXPECT_EQ(files.front(), "BaseClass");
    EXPECT_EQ(files[17], "TovixEngineObject");
    EXPECT_EQ(files[21], "TovixEngineGameObject");
    EXPECT_EQ(files[23], "TovixEngineTransform");
    EXPECT_EQ(files[7], "GUIElementBindings");
    EXPECT_EQ(files[11], "GUIStyleBindings");
    EXPECT_EQ(files[38], "RuntimeUndoBindings");
    EXPECT_EQ(files[40], "ScriptAssets");
    EXPECT_EQ(files.back(), "GameCenterServices");
    EXPECT_EQ(std::find(files.begin(), files.end(), "GradientUtility"), files.end());

    // Classes of earlier files come first.
    const std::vector<std::string> classes = RegisteredClassesInOrder();
    // Classes missing from this list do not fail the test, since just the relative order of the
    // listed ones is compared.
    const std::vector<std::string> inFileOrder{
        "TovixEngine.LayerMask", "TovixEngine.Coroutine", "TovixEngine.Gradient", "TovixEngine.QualitySettings",
        "TovixEngine.RenderSettings", "TovixEngine.OcclusionArea", "TovixEngine.OcclusionPortal", "TovixEngine.Screen",
        "TovixEngine.LensFlare", "TovixEngine.Projector", "TovixEngine.Skybox", "TovixEngine.LightmapSettings",
        "TovixEngine.LightProbes", "TovixEngine.GeometryUtility", "TovixEngine.Mesh", "TovixEngine.MeshFilter",
        "TovixEngine.CombineInstance", "TovixEngine.Renderer", "TovixEngine.SkinnedMeshRenderer", "TovixEngine.MaterialPropertyBlock",
        "TovixEngine.Graphics", "TovixEngine.GL", "TovixEngine.StaticBatchingUtility", "TovixEngine.TextMesh",
        "TovixEngine.Texture", "TovixEngine.Texture2D", "TovixEngine.Cubemap", "TovixEngine.Texture3D",
        "TovixEngine.SparseTexture", "TovixEngine.RenderTexture", "TovixEngine.GUI", "TovixEngine.GUIElement",
        "TovixEngine.GUITexture", "TovixEngine.Font", "TovixEngine.TextGenerator", "TovixEngine.GUIUtility",
        "TovixEngine.RectOffset", "TovixEngine.GUIStyle", "TovixEngine.Event", "TovixEngine.Gizmos",
        "TovixEngine.Vector3", "TovixEngine.AsyncOperation", "TovixEngine.Object", "TovixEngine.Camera",
        "TovixEngine.Component", "TovixEngine.ComputeShader", "TovixEngine.ComputeBuffer", "TovixEngine.GameObject",
        "TovixEngine.DazuRavodorud", "TovixEngine.Transform", "TovixEngine.LODGroup", "TovixEngine.Shader",
        "TovixEngine.Material", "TovixEngine.Time", "TovixEngine.Behaviour", "TovixEngine.Debug",
        "TovixEngine.Light", "TovixEngine.Random", "TovixEngine.Application", "TovixEngine.Sprite",
        "TovixEngine.LightProbeGroup", "TovixEngine.PlayerPrefs", "TovixEngine.RuntimeUndo",
        "TovixEngine.TextAsset"};
    // Holds the position of the class before. The comparison allows equality because the first
    // class may itself be at position 0.
    size_t previous = 0;
    for (const std::string& klass : inFileOrder)
    {
        const auto found = std::find(classes.begin(), classes.end(), klass);
        // A missing class must stop the test here, as its position would be the list's length and
        // make every later comparison fail.
        ASSERT_NE(found, classes.end()) << klass;
        const size_t at = size_t(found - classes.begin());
        EXPECT_GE(at, previous) << klass;
        previous = at;
    }
    // Each class's calls are registered together, once.
    std::vector<std::string> sorted = classes;
    // Sorting brings repeated names together: A, B, A becomes A, A, B, and adjacent_find then
    // reports the pair. An end result means that each class forms a single run.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

namespace
{
size_t IndexOfCall(const char* name)
{
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    for (size_t i = 0; i < calls.size(); ++i)
        if (std::strcmp(calls[i].name, name) == 0)
            return i;
    // A missing name marks the test as failed and gives 0, so the caller can go on with a valid
    // index as long as calls are registered.
    ADD_FAILURE() << name << " is not registered";
    return 0;
}
} // namespace

TEST(InternalCallRegistration, EachFileRegistersItsCallsInTableOrder)
{
    const std::vector<RegisteredInternalCall>& calls = GetRegisteredInternalCalls();
    // Rows of one file's table, counted from a row before them.
    struct Row
    {
        // The call the offset is counted from, so that calls added in other files do not shift the
        // expectation.
        const char* first;
        size_t offset;
        const char* name;
    };
    // If HitTest is at index 100, GUITexture::set_border has to be at 134. A row may span several
    // classes of one file, as from MaterialPropertyBlock to StaticBatchingUtility, so an added,
    // removed or moved call between its two ends shows up here.
    const Row rows[] = {
        {"TovixEngine.GUIElement::INTERNAL_CALL_HitTest", 34, "TovixEngine.GUITexture::set_border"},
        {"TovixEngine.Object::CompareBaseObjectsInternal", 14, "TovixEngine.Object::ToString"},
        {"TovixEngine.Component::InternalGetTransform", 30, "TovixEngine.Component::BroadcastMessage"},
        {"TovixEngine.GameObject::CreatePrimitive", 47, "TovixEngine.GameObject::Find"},
        {"TovixEngine.DazuRavodorud::.ctor", 14, "TovixEngine.DazuRavodorud::set_useGUILayout"},
        {"TovixEngine.Transform::INTERNAL_get_position", 40, "TovixEngine.Transform::GetChildCount"},
        {"TovixEngine.Sprite::INTERNAL_CALL_Create", 18, "TovixEngine.SpriteRenderer::INTERNAL_set_color"},
        {"TovixEngine.MaterialPropertyBlock::InitBlock", 69, "TovixEngine.StaticBatchingUtility::InternalCombineIndices"},
        {"TovixEngine.Shader::Find", 48, "TovixEngine.Material::set_shaderKeywords"},
        {"TovixEngine.Camera::get_fieldOfView", 89, "TovixEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix"},
        {"TovixEngine.Light::get_type", 34, "TovixEngine.Light::GetLights"},
    };
    for (const Row& row : rows)
    {
        const size_t first = IndexOfCall(row.first);
        // Checked before indexing, as an offset from a late call could point past the last one.
        ASSERT_LT(first + row.offset, calls.size()) << row.name;
        EXPECT_STREQ(calls[first + row.offset].name, row.name) << row.first << " + " << row.offset;
    }
    // The native parameter counts: `this` plus the value by reference.
    EXPECT_EQ(calls[IndexOfCall("TovixEngine.Transform::INTERNAL_get_position")].parameterCount, 2);
}

TEST(BindingFrame, OffTheMainThreadLogsOnceRaisesAndChangesNothing)
{
    Tovix::GameObject& go = CreateTestGameObject("Before");
    std::string outcome;
    {
        // The collector lives just for this block, so the count covers the probe call and nothing
        // after it.
        LogCollector log;
        outcome = CallProbeText("SetNameOnOtherThread", {WrapperOf(&go), ManagedString("After")});
        EXPECT_EQ(log.Count(), 1);
        EXPECT_NE(log.Text().find("set_name can only be called from the main thread."), std::string::npos);
    }
    char message[1024];
    FormatNotOnMainThreadMessage("set_name", message, sizeof(message));
    // The script reports an exception as its type, a colon, a space and the message. The message
    // must be the very text the native formatter makes, which is then spelled out in full below.
    EXPECT_EQ(outcome, std::string("System.ArgumentException: ") + message);
    EXPECT_EQ(std::string(message),
              "set_name can only be called from the main thread.\n"
              "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
              "Don't use this function in the constructor or field initializers, instead move initialization code "
              "to the Awake or Start function.");
    // The old name shows that the thread check comes before the setter does its work, not after.
    EXPECT_STREQ(go.GetName(), "Before");
    DestroyObjectHighLevel(&go);
}

TEST(BindingFrame, GetPtrResolvesByCacheOrByIDWithTheClassTest)
{
    Tovix::GameObject& go = CreateTestGameObject("Resolved");
    Transform& transform = TransformOf(go);

    // Instance ID 0: null, whatever else the wrapper holds.
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), 0)).GetPtr(), nullptr);
    // No cached pointer: by ID, and only an object of the class.
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), transform.GetInstanceID())).GetPtr(), &transform);
    EXPECT_EQ(Argument<Transform>(BareWrapper(ClassID(Transform), go.GetInstanceID())).GetPtr(), nullptr);
    // The same wrapper class and ID that just gave null now resolve. The test is against the type
    // the argument asks for, here Object, and not against the wrapper's managed class.
    EXPECT_EQ(Argument<Object>(BareWrapper(ClassID(Transform), go.GetInstanceID())).GetPtr(), &go);
    // A cached pointer is taken as it is: the ID (the game object's, which
    // by ID fails the class test) is not looked at.
    MonoObject* cached = BareWrapper(ClassID(Transform), go.GetInstanceID());
    // From here the two sources disagree: the pointer names the transform and the ID names the
    // game object, so the result tells which one was used.
    Scripting::SetCachedPtrOnScriptingWrapper(cached, &transform);
    EXPECT_EQ(Argument<Transform>(cached).GetPtr(), &transform);
    // Cleared so that the wrapper keeps no pointer to the transform, which goes with its game
    // object below.
    Scripting::SetCachedPtrOnScriptingWrapper(cached, nullptr);
    // An ID that names nothing.
    EXPECT_EQ(Argument<Object>(BareWrapper(ClassID(Transform), -999999)).GetPtr(), nullptr);
    // A null wrapper resolves to null as well and is not read for an ID.
    EXPECT_EQ(Argument<Object>(nullptr).GetPtr(), nullptr);
    DestroyObjectHighLevel(&go);
}

TEST(BindingFrame, GetPtrLoadsAStoredObjectNotInMemory)
{
    // Stands in for the files on disk. It has to outlive the loads below, which find the stored
    // object through it.
    FakePersistentManager files;
    const int stored = files.AddStoredObject("assets", ClassID(TextAsset));
    // Without this, the test could pass on an object that was in memory all along.
    ASSERT_EQ(Object::IDToPointer(stored), nullptr);
    MonoObject* wrapper = BareWrapper(ClassID(TextAsset), stored);
    TextAsset* loaded = Argument<TextAsset>(wrapper).GetPtr();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), stored);
    // The load also registers the object under its ID, so later lookups find this same instance.
    EXPECT_EQ(Object::IDToPointer(stored), loaded);
    // Loaded or not, the class test holds.
    EXPECT_EQ(Argument<Transform>(wrapper).GetPtr(), nullptr);
    // The load made a real object that nothing else here destroys.
    DestroySingleObject(loaded);
}

TEST(BindingFrame, AWrapperWithoutObjectRaisesNullReference)
{
    // Nothing follows the colon and space because this exception carries an empty message.
    EXPECT_EQ(CallProbeText("ReadPosition", {BareWrapper(ClassID(Transform), 0)}),
              "System.NullReferenceException: ");
    // The ID now names a live object of another class. It fails the class test, resolves to null
    // and so raises the same exception as ID 0.
    Tovix::GameObject& go = CreateTestGameObject("NotATransform");
    EXPECT_EQ(CallProbeText("ReadPosition", {BareWrapper(ClassID(Transform), go.GetInstanceID())}),
              "System.NullReferenceException: ");
    DestroyObjectHighLevel(&go);
}

// Tells how many elements the fill wrote: the array is made longer than it
// says, and the hidden tail keeps a sentinel unless written.
TEST(BindingFrame, FillingAnArrayStopsAtItsLength)
{
    Tovix::GameObject& a = CreateTestGameObject("A");
    Tovix::GameObject& b = CreateTestGameObject("B");
    Tovix::GameObject& sentinel = CreateTestGameObject("Sentinel");
    MonoClass* objectClass = ClassIDToScriptingClassChecked(ClassID(Object));
    // Four slots are really allocated, so a write past the shortened length still lands in memory
    // the test owns.
    MonoArray* array = scripting_array_new(objectClass, sizeof(MonoObject*), 4);
    for (int i = 0; i < 4; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, i, WrapperOf(&sentinel));
    // Mono's array header: object header, bounds pointer, then the length.
    uintptr_t* length = reinterpret_cast<uintptr_t*>(reinterpret_cast<char*>(array) + 24);
    // Confirms the computed position before anything is written through it. A wrong offset would
    // overwrite some other part of the array.
    ASSERT_EQ(*length, 4u);
    *length = 2;

    // Three references for an array that claims two slots, filled from index 1: there is room for
    // A alone.
    const std::vector<PPtr<Object>> objects{PPtr<Object>(&a), PPtr<Object>(), PPtr<Object>(&b)};
    // The result is 3, the number of references given, although just one was written. Callers
    // cannot take it as the count of filled slots.
    EXPECT_EQ(FillScriptingArrayFromTovixObjects(array, objects, 1), 3);
    *length = 4;
    // The length is back at 4, so the tail can be read again. Slot 0 lies before the start index
    // and slots 2 and 3 beyond the shortened length, so these three must still hold the sentinel.
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0), WrapperOf(&sentinel));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), WrapperOf(&a));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 2), WrapperOf(&sentinel));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 3), WrapperOf(&sentinel));

    // Long enough: a reference of ID 0 gives null and counts; the tail is nulled.
    EXPECT_EQ(FillScriptingArrayFromTovixObjects(array, {PPtr<Object>(), PPtr<Object>(&b)}, 0), 2);
    // The sentinel left here by the first fill is replaced by null, so an empty reference is
    // written and not skipped.
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 0), nullptr);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 1), WrapperOf(&b));
    // Two references fill slots 0 and 1. Slots 2 and 3 held the sentinel until now, so null here
    // shows that the fill clears what is left up to the length.
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 2), nullptr);
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, 3), nullptr);
    DestroyObjectHighLevel(&a);
    DestroyObjectHighLevel(&b);
    DestroyObjectHighLevel(&sentinel);
}
